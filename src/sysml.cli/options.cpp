#include "radude/sysml.cli/options.hpp"

#include <fmt/format.h>

#include <limits>
#include <random>
#include <system_error>
#include <thread>

namespace radude::sysml::cli {

std::uint32_t processor_count() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

std::uint32_t default_thread_count() noexcept {
    const std::uint32_t n = std::thread::hardware_concurrency();
    return std::max<std::uint32_t>(1, (n + 1) / 2);
}

radude::expected<fs::PathPattern, std::string> parse_pattern_argument(std::string_view text) {
    const std::filesystem::path path(text);
    std::error_code error;
    if (std::filesystem::exists(path, error)) {
        auto canonical = std::filesystem::canonical(path, error);
        if (!error) return fs::PathPattern(std::move(canonical));
    }
    auto pattern = fs::parse_path_pattern(text, false);
    if (!pattern) return radude::unexpected(pattern.error());
    if (auto* glob = std::get_if<fs::GlobPattern>(&*pattern)) return fs::PathPattern(*glob);
    // A plain path that names nothing (yet): kept as the path it is.
    return fs::PathPattern(std::filesystem::path(text));
}

radude::expected<std::uint64_t, std::string> parse_decimal(std::string_view text, std::uint64_t maximum) {
    std::size_t i = 0;
    std::uint64_t value = 0;
    bool overflow = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        if (value > (maximum - digit) / 10) overflow = true;
        if (!overflow) value = value * 10 + digit;
        ++i;
    }
    const auto failure = [&](std::string_view reason) {
        return radude::unexpected(fmt::format("could not parse `{}` as base `10` integral: {}", text, reason));
    };
    if (i == 0) return failure(text.starts_with('-') ? "expected non-negative value" : "invalid value");
    if (overflow) return failure(fmt::format("value larger than maximum of {}", maximum));
    if (i != text.size()) return failure("did not consume all input");
    return value;
}

namespace {

clap::detail::ActionResult append_pattern(const clap::detail::ActionInput& input, PatternList& list) {
    auto pattern = parse_pattern_argument(input.value);
    if (!pattern) return radude::unexpected(pattern.error());
    list.push_back(std::move(*pattern));
    return {};
}

constexpr clap::ArgumentInfo kPatterns{static_cast<std::uint32_t>(-1), false, "PATTERN"};

}  // namespace

clap::GroupContext add_common_options(bool config_short, bool with_files, ParseOptions& options,
                                      clap::CommandContext& context) {
    auto group = context.add_group();
    group.title("Common options")
        .description(
            "Common options shared between different commands.\n\n"
            "`PATTERN` options additionally support glob patterns on all platforms. This primarily conflicts with "
            "backslash directory separators on Windows which applies to non-existent paths only.\n\n"
            "See the documentation of glob patterns in the user guide for the accepted syntax.");
    auto config = clap::add_argument(group, options.config);
    config.long_name("--config").value_name("FILE").help(
        "Path to the `radude.toml` file. Disables automatic config discovery and affects path resolution.\n\n"
        "This changes path resolution to be relative to the current directory, instead of relative to the config "
        "file directory.");
    if (config_short) config.short_name("-c");
    clap::add_argument(group, options.threads,
                       [](const clap::detail::ActionInput& input, std::uint32_t& threads) -> clap::detail::ActionResult {
                           auto value = parse_decimal(input.value, std::numeric_limits<std::uint32_t>::max());
                           if (!value) return radude::unexpected(value.error());
                           threads = static_cast<std::uint32_t>(
                               std::clamp<std::uint64_t>(*value, 1, processor_count()));
                           return {};
                       },
                       clap::ArgumentInfo{1, false, "INTEGER"})
        .short_name("-j")
        .value_name("THREADS")
        .help("Concurrency level [{}..{}]", 1, processor_count());
    if (with_files) {
        clap::add_argument(group, options.files, &append_pattern, kPatterns)
            .long_name("files")
            .help("SysML/KerML files or directories to check.\n\nSupports glob patterns on all platforms.");
    }
    clap::add_argument(group, options.exclude, &append_pattern, kPatterns)
        .short_name("-e")
        .long_name("--exclude")
        .help("Patterns used to omit files and/or directories from search, parsing, and analysis\n\n"
              "Supports glob patterns on all platforms.");
    return group;
}

void add_source_options(bool config_short, bool with_files, SourceOptions& options, clap::CommandContext& context) {
    // The source options belong to the same "Common options" section.
    auto group = add_common_options(config_short, with_files, options.parse, context);
    clap::add_argument(group, options.include, &append_pattern, kPatterns)
        .short_name("-i")
        .long_name("--include")
        .help("Additional patterns to include as external libraries.\n\nSupports glob patterns on all platforms.");
    clap::add_argument(group, options.pelmar_dir)
        .long_name("--pelmar-dir")
        .value_name("DIRECTORY")
        .help("Path to a `.pelmar` directory, defaults to `<root>/.pelmar`.\n\n"
              "If no project root is found, defaults to `.pelmar` at the current working directory.");
    clap::add_argument(group, options.std)
        .long_name("--std")
        .value_name("DIRECTORY")
        .help("Path to the standard `sysml.library` directory");
}

void add_telemetry_options(TelemetryOptions& options, clap::CommandContext& context) {
    auto group = context.add_group();
    group.title("Telemetry options");
    clap::add_argument(group, options.crash_reports)
        .long_name("--crash-reports")
        .value_name("ACTION")
        .help("Action taken for crash reports on crash [default: ignored]");
}

void add_debugging_options(Debug& options, clap::CommandContext& context) {
    auto group = context.add_group();
    group.title("Debugging options");
    clap::add_argument(group, options.seed,
                       [](const clap::detail::ActionInput& input,
                          std::optional<std::uint64_t>& seed) -> clap::detail::ActionResult {
                           if (input.value == "-") {
                               seed = std::random_device()();
                               return {};
                           }
                           auto value = parse_decimal(input.value, std::numeric_limits<std::uint64_t>::max());
                           if (!value) return radude::unexpected(value.error());
                           seed = *value;
                           return {};
                       },
                       clap::ArgumentInfo{1, false, "INTEGER"})
        .long_name("--x-random")
        .value_name("SEED")
        .help("Random seed to randomize the order documents are resolved in, use `-` for a random seed\n\n"
              "This is primarily used for debugging issues in semantic resolution.");
}

}  // namespace radude::sysml::cli
