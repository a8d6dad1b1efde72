// The format subcommand: parses the project's files (no libraries), prints
// each back through the model printer with the configured layout, and
// rewrites the files that change or, with --check, only lists them. A file
// is replaced by renaming a fully written temporary file over it, so a failed
// write never loses the original.

#include "radude/sysml.cli/commands.hpp"
#include "radude/sysml.cli/workspace.hpp"

#include <radude/core/crash_reports/crash_state.hpp>
#include <radude/pprinter/print.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.printer/element_printing.hpp>
#include <radude/sysml.printer/model_printer.hpp>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <mutex>
#include <unistd.h>

namespace radude::sysml::cli {
namespace {

std::string plural_files(std::uint64_t count) { return fmt::format("{} file{}", count, count == 1 ? "" : "s"); }

// Writes `text` beside `path` and renames it over `path`; the original stays
// as it was when anything fails.
std::error_code replace_file(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::path temporary = path;
    temporary += fmt::format(".radude-format-{}.tmp", ::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return std::make_error_code(std::errc::permission_denied);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return std::make_error_code(std::errc::io_error);
        }
    }
    std::error_code error;
    // Keep the original's permissions.
    const auto permissions = std::filesystem::status(path, error).permissions();
    if (!error) std::filesystem::permissions(temporary, permissions, error);
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    return error;
}

pprinter::LineEnd line_end_of(conf::LineEnding ending, std::string_view source) {
    switch (ending) {
    case conf::LineEnding::crlf:
        return pprinter::LineEnd::CRLF;
    case conf::LineEnding::auto_: {
        const auto first = source.find('\n');
        return first != std::string_view::npos && first > 0 && source[first - 1] == '\r' ? pprinter::LineEnd::CRLF
                                                                                          : pprinter::LineEnd::LF;
    }
    case conf::LineEnding::lf:
    case conf::LineEnding::native:
        break;
    }
    return pprinter::LineEnd::LF;
}

}  // namespace

int format(Format& options) {
    CliContext& context = *options.context;
    conf::FormatOptions printer_options;
    pprinter::PrinterConfig layout;
    conf::LineEnding line_ending = conf::LineEnding::auto_;
    auto step = [&](const conf::Result* config) {
        if (config) printer_options = config->config.format;
        std::uint64_t width = 100;
        if (options.layout.line_width) {
            width = *options.layout.line_width;
        } else if (config) {
            width = std::min<std::uint64_t>(config->config.format.line_width, std::numeric_limits<std::uint32_t>::max());
        }
        layout.line_width = width == 0 ? 100 : static_cast<std::uint32_t>(width);
        std::uint64_t tab_width = 4;
        if (options.layout.tab_width) {
            tab_width = *options.layout.tab_width;
        } else if (config && config->config.format.tab_width) {
            tab_width = std::min<std::uint64_t>(*config->config.format.tab_width, 65535);
        }
        // The printer divides by the tab width.
        layout.tab_width = static_cast<std::uint16_t>(tab_width == 0 ? 4 : tab_width);
        bool tabs = false;
        if (options.layout.tabs) {
            tabs = *options.layout.tabs;
        } else if (config && config->config.format.tabs) {
            tabs = *config->config.format.tabs;
        }
        layout.use_spaces = !tabs;
        layout.add_final_newline = true;
        if (options.layout.line_ending) {
            line_ending = *options.layout.line_ending;
        } else if (config && config->config.format.line_ending) {
            line_ending = *config->config.format.line_ending;
        }
        auto crash = options.crash_reports.crash_reports;
        if (!crash && config) crash = config->config.telemetry.crash_reports;
        if (crash) crash_reports::set_upload_enabled(*crash == conf::CrashTelemAction::upload);
        return build_parse_resources(options.parse, config, nullptr);
    };
    auto loaded = initialize_cli_workspace(step, options.parse, context);
    if (!loaded) return loaded.error();
    CliWorkspace& workspace = *loaded;
    if (workspace.documents.empty()) {
        if (!options.quiet) context.err.println("Warning: No files found under the given path(s)");
        return 0;
    }

    ScheduleOptions schedule_options;
    schedule_options.cutoff = BuildState::Parsed;
    schedule_options.attach_comments = true;
    auto scheduled = workspace.pipeline->schedule({workspace.documents}, std::move(schedule_options));
    if (auto* error = std::get_if<ScheduleError>(&scheduled)) {
        context.err.println("Could not schedule build: {}", error->message);
        return 1;
    }

    LockedWriter writer(context.out, workspace.executor.num_workers());
    std::atomic<std::uint64_t> reformatted{0}, unchanged{0};
    auto slot = [&](const Ref<BasicDocument>& handle, std::span<const Diagnostic> diagnostics) {
        Ref<BasicDocument> keep = handle;
        auto& document = static_cast<GeneratedDocument&>(*keep);
        const std::string path = document_path(document);
        const bool errors = std::any_of(diagnostics.begin(), diagnostics.end(),
                                        [](const Diagnostic& d) { return d.severity == DiagnosticSeverity::Error; });
        if (errors) {
            if (options.quiet) return;
            DiagnosticFormatOptions style;
            style.draw_tree = TreeDrawing::No;
            fmt::memory_buffer buffer;
            print_document_diagnostics(buffer, document, diagnostics, {}, style);
            {
                const std::lock_guard guard(writer);
                writer.out().print("{}", std::string_view(buffer.data(), buffer.size()));
            }
            return;
        }
        const auto text_document = document.text_document();
        const std::string source(text_document ? text_document->document().text() : std::string_view());
        ModelPrinterConfig config{false, {}, printer_options};
        ModelPrinter printer = document.language() == "sysml" ? ModelPrinter::sysml(std::move(config))
                                                              : ModelPrinter::kerml(std::move(config));
        ModelPrinterContext ctx = printer.bind(pprinter::Doc(), source);
        auto root = print_element(*document.root(), ctx);
        pprinter::PrinterConfig document_layout = layout;
        document_layout.line_end = line_end_of(line_ending, source);
        auto engine = pprinter::Printer::create();
        const std::string printed = pprinter::Printer::print(engine, root, document_layout).str();
        if (printed == source) {
            ++unchanged;
            return;
        }
        if (options.check) {
            ++reformatted;
            {
                const std::lock_guard guard(writer);
                writer.out().println("{}: would be formatted", path);
            }
            return;
        }
        if (auto error = replace_file(path, printed)) {
            {
                const std::lock_guard guard(writer);
                context.err.println("error: could not write {}: {}", path, error.message());
            }
            return;
        }
        ++reformatted;
        if (options.quiet) return;
        {
            const std::lock_guard guard(writer);
            writer.out().println("{}: formatted", path);
        }
    };
    auto connection = workspace.pipeline->on_document_parsed().connect(slot);
    auto result = run_schedule(workspace.executor, std::get<Schedule>(std::move(scheduled)), {}).get();
    connection.disconnect();
    result.rethrow_exception();

    const std::uint64_t changed = reformatted.load(), same = unchanged.load();
    if (!options.quiet) {
        if (changed > 0 && options.check) {
            context.out.println("{} would be reformatted, {} already formatted", plural_files(changed),
                                plural_files(same));
        } else if (changed > 0) {
            context.out.println("{} reformatted, {} left unchanged", plural_files(changed), plural_files(same));
        } else if (options.check) {
            context.out.println("{} already formatted", plural_files(same));
        } else {
            context.out.println("{} left unchanged", plural_files(same));
        }
    }
    if (changed + same != workspace.documents.size()) return 2;
    return options.check && changed > 0 ? 1 : 0;
}

}  // namespace radude::sysml::cli
