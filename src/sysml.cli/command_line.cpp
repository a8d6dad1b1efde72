#include "radude/sysml.cli/command_line.hpp"

#include <radude/core/crash_reports/crash_reports.hpp>
#include <radude/core/crash_reports/crash_state.hpp>
#include <radude/core/crash_reports/report_files.hpp>
#include <radude/core/version.hpp>

#include <fmt/chrono.h>

#include <ctime>
#include <memory_resource>
#include <unistd.h>

namespace radude::sysml::cli {

std::string notice_line() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return fmt::format("Radude, a toolkit for SysML v2 and KerML models. Copyright {}", local.tm_year + 1900);
}

std::int32_t run_command_line(const CliContext& context, const ParseAndRun& parse_and_run, bool banner) {
    std::array<std::byte, 4096> buffer;
    std::pmr::monotonic_buffer_resource memory(buffer.data(), buffer.size());
    clap::ArgumentParser parser(&memory);
    parser.output(clap::terminal_output(stdout, clap::ColourChoice::automatic, stderr, clap::ColourChoice::automatic));
    const auto triple = version_triple();
    const std::string version = fmt::format("{}.{}.{}", triple[0], triple[1], triple[2]);
    parser.version(version).version_extra(version_sha());
    if (banner) parser.after_help(notice_line());
    const auto result = parse_and_run(parser);
    if (!result) {
        context.err.println(std::string_view(result.error().text));
        return 2;
    }
    if (const auto* status = std::get_if<std::int32_t>(&*result)) return *status;
    if (const auto* help = std::get_if<clap::HelpText>(&*result)) {
        context.out.println(std::string_view(help->text));
    } else {
        context.out.println(std::string_view(std::get<clap::VersionText>(*result).text));
    }
    return 0;
}

std::int32_t run_command_line_guarded(const CliContext& context, const ParseAndRun& parse_and_run,
                                      const std::function<std::int32_t()>& on_exception, bool banner) {
    try {
        return run_command_line(context, parse_and_run, banner);
    } catch (...) {
        return on_exception();
    }
}

void report_unhandled_exception() {
    // The report describes the exception being handled; the process goes on
    // (the caller raises the exception again).
    crash_reports::ReportTextOptions text_options;
    text_options.colour = ::isatty(2) != 0;
    fmt::memory_buffer text;
    crash_reports::write_message_report(text, "An unhandled exception", text_options);
    std::fwrite(text.data(), 1, text.size(), stderr);
    crash_reports::ReportOptions options;
    options.text = std::span<const char>(text.data(), text.size());
    if (crash_reports::upload_enabled()) options.upload_url = crash_reports::crash_report_endpoint();
    const auto triple = version_triple();
    const std::string version = fmt::format("{}.{}.{}", triple[0], triple[1], triple[2]);
    options.version = version;
    options.time = static_cast<std::int64_t>(std::time(nullptr));
    (void)crash_reports::save_and_upload_report(options);
}

}  // namespace radude::sysml::cli
