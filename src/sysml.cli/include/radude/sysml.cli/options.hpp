#pragma once
// The option records of the subcommands and the option groups that several
// of them share ("Common options", "Telemetry options", "Debugging
// options"), with the typed values those options take.

#include "radude/sysml.cli/context.hpp"

#include <radude/clap/argument_parser.hpp>
#include <radude/clap/value_parsers.hpp>
#include <radude/core/fs/glob.hpp>
#include <radude/sysml.conf/config.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace radude::sysml::cli {

enum class Diagnose : std::uint8_t { all = 0, external = 1, project = 2, none = 3 };
enum class Colour : std::uint8_t { no = 0, yes = 1, auto_ = 2 };
enum class OutputFormat : std::uint8_t { text = 0, json = 1 };
/// Selects every rule.
struct All {};

inline constexpr std::array<std::string_view, 4> kDiagnoseNames{"all", "external", "project", "none"};
inline constexpr std::array<std::string_view, 3> kColourNames{"no", "yes", "auto"};
inline constexpr std::array<std::string_view, 2> kOutputFormatNames{"text", "json"};

using PatternList = std::vector<fs::PathPattern>;

/// "Common options".
struct ParseOptions {
    PatternList files;
    PatternList exclude;
    std::optional<std::filesystem::path> config;
    std::uint32_t threads;
};

/// The common options with the sources of libraries (check and server).
struct SourceOptions {
    ParseOptions parse;
    PatternList include;
    std::optional<std::filesystem::path> std;
    std::optional<std::filesystem::path> pelmar_dir;
};

struct TelemetryOptions {
    std::optional<conf::CrashTelemAction> crash_reports;
};

struct Debug {
    std::optional<std::uint64_t> seed;
};

/// The ceiling of half the processors, at least 1.
std::uint32_t default_thread_count() noexcept;
/// The number of processors, at least 1.
std::uint32_t processor_count() noexcept;

/// A path when the text names an existing file or directory (made
/// canonical), else a compiled glob; the compiler's message on failure.
radude::expected<fs::PathPattern, std::string> parse_pattern_argument(std::string_view text);

/// Reads a decimal integer of the given maximum with the command line's
/// texts: no sign, no prefix, no blanks.
radude::expected<std::uint64_t, std::string> parse_decimal(std::string_view text, std::uint64_t maximum);

/// Opens the "Common options" group and returns it, so that callers can add further shared options to it.
clap::GroupContext add_common_options(bool config_short, bool with_files, ParseOptions& options,
                                      clap::CommandContext& context);
void add_source_options(bool config_short, bool with_files, SourceOptions& options, clap::CommandContext& context);
void add_telemetry_options(TelemetryOptions& options, clap::CommandContext& context);
void add_debugging_options(Debug& options, clap::CommandContext& context);

}  // namespace radude::sysml::cli

template <>
inline constexpr std::span<const std::string_view> radude::clap::enum_value_names<radude::sysml::cli::Diagnose> =
    radude::sysml::cli::kDiagnoseNames;
template <>
inline constexpr std::span<const std::string_view> radude::clap::enum_value_names<radude::sysml::cli::Colour> =
    radude::sysml::cli::kColourNames;
template <>
inline constexpr std::span<const std::string_view> radude::clap::enum_value_names<radude::sysml::cli::OutputFormat> =
    radude::sysml::cli::kOutputFormatNames;
template <>
inline constexpr std::span<const std::string_view>
    radude::clap::enum_value_names<radude::sysml::conf::CrashTelemAction> =
        radude::sysml::conf::EnumSpellings<radude::sysml::conf::CrashTelemAction>::names;
template <>
inline constexpr std::span<const std::string_view> radude::clap::enum_value_names<radude::sysml::conf::LineEnding> =
    radude::sysml::conf::EnumSpellings<radude::sysml::conf::LineEnding>::names;
