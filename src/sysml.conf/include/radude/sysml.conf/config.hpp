#pragma once
// The configuration of the language engine as read from radude.toml and
// radude.user.toml: plain copyable records, filled key by key from TOML
// tables. A TOML key in lower case with hyphens fills the field of the same
// name with underscores. Unset optionals mean "not configured": whoever reads
// the field applies its own default.

#include <radude/sysml.conf/format_options.hpp>

#include <cstdint>
#include <memory_resource>
#include <optional>
#include <string>
#include <vector>

namespace radude::sysml::conf {

RADUDE_CONF_ENUM(DiagnosticSeverity, (error, warning, information, hint, off),
                 ("error", "warning", "information", "hint", "off"));
RADUDE_CONF_ENUM(MultiplicityBoundType, (integer, natural), ("integer", "natural"));
RADUDE_CONF_ENUM(RedefinitionEndConformance, (standard, all), ("standard", "all"));
RADUDE_CONF_ENUM(Edit, (all, external, project), ("all", "external", "project"));
RADUDE_CONF_ENUM(PathResolution, (off, relative), ("off", "relative"));
RADUDE_CONF_ENUM(Toggle, (on, off, explicit_), ("on", "off", "explicit"));
RADUDE_CONF_ENUM(NameHintPreference, (both, prefer_regular, prefer_short, shortest, longest, off),
                 ("both", "prefer-regular", "prefer-short", "shortest", "longest", "off"));
RADUDE_CONF_ENUM(CrashTelemAction, (ignore, upload), ("ignore", "upload"));
RADUDE_CONF_ENUM(LineEnding, (lf, crlf, auto_, native), ("lf", "crlf", "auto", "native"));

using Text = std::pmr::string;
using TextList = std::pmr::vector<std::pmr::string>;
using OptionalText = std::optional<Text>;
using OptionalTextList = std::optional<TextList>;

/// Severities of the configurable validation rules (`off` leaves a rule out).
struct Lint {
  std::optional<DiagnosticSeverity> global_namespace_distinguishability;
  std::optional<DiagnosticSeverity> standard_library_package;
  std::optional<DiagnosticSeverity> quantity_operator_expression;
  std::optional<DiagnosticSeverity> type_error;
  std::optional<DiagnosticSeverity> usage_feature_typing;
  std::optional<DiagnosticSeverity> related_feature_conformance;
  std::optional<DiagnosticSeverity> invocation_expression_missing_arguments;
  std::optional<MultiplicityBoundType> multiplicity_range_bound_result_types;
  RedefinitionEndConformance redefinition_end_conformance = RedefinitionEndConformance::standard;
  std::optional<DiagnosticSeverity> type_specialization_not_self;
};

struct Hover {
  PathResolution path_resolution = PathResolution::off;
  OptionalTextList path_extensions;
  bool force_root_to_workspace = false;
};

struct EffectiveNameHints {
  Toggle toggle = Toggle::on;
  NameHintPreference features = NameHintPreference::both;
  NameHintPreference parameters = NameHintPreference::both;
};

struct RefHint {
  Toggle toggle = Toggle::on;
};

struct ConstantHint {
  Toggle toggle = Toggle::on;
};

struct ImpliedRedefinitionHints {
  Toggle toggle = Toggle::on;
  bool end = true;
  bool argument = true;
};

struct ImpliedHeritageHints {
  Toggle toggle = Toggle::on;
  bool standard_library = true;
  bool cross_subsettings = true;
  bool anonymous = true;
  ImpliedRedefinitionHints redefinitions;
};

struct SuccessionSourceHints {
  Toggle toggle = Toggle::on;
  bool successions = true;
  bool transitions = true;
};

struct InlayHints {
  Toggle toggle = Toggle::on;
  bool expose_visibility = true;
  bool membership_import_names = true;
  EffectiveNameHints effective_names;
  RefHint ref;
  ConstantHint constant;
  ImpliedHeritageHints implicit_specializations;
  SuccessionSourceHints succession_sources;
};

struct Lsp {
  /// 0 means no limit.
  std::uint64_t completion_limit = 256;
  Edit edit = Edit::project;
  InlayHints inlay_hints;
  Hover hover;
};

struct Telemetry {
  /// Upload is honoured only from sources the user controls (see loading.hpp).
  std::optional<CrashTelemAction> crash_reports;
};

/// The "format" section: layout keys, then the printer's options.
struct Format : FormatOptions {
  std::uint64_t line_width = 100;
  /// Never 0 once read: a zero tab width is rejected.
  std::optional<std::uint64_t> tab_width;
  std::optional<bool> tabs;
  std::optional<LineEnding> line_ending;
};

struct Config {
  /// Path of a standard library to use instead of the bundled one.
  OptionalText std;
  /// The package manager's environment directory.
  OptionalText pelmar_dir;
  /// Extra files, directories or glob patterns; a later file replaces it.
  OptionalTextList include;
  /// Files, directories or glob patterns left out; later files append.
  OptionalTextList exclude;
  Lint lint;
  Lsp lsp;
  Telemetry telemetry;
  Format format;
};

/// How a later file's string list combines with the one already read.
enum class ListMode : unsigned char { replace, append };

/// Reads an array of strings into `list`: sets it when unset, then appends
/// every element; in replace mode the earlier entries are then dropped. A
/// non-string element is a type error and leaves the earlier entries as they
/// were.
toml::Status read_string_list(const ::toml::node& node, OptionalTextList& list, ListMode mode);

// Section readers: `table` holds the section under `key`. An absent key is
// success and changes nothing; a value that is not a table is a type error.
toml::Status read_lint(const ::toml::table& table, std::string_view key, Lint& lint);
toml::Status read_lsp(const ::toml::table& table, std::string_view key, Lsp& lsp);
toml::Status read_hover(const ::toml::table& table, std::string_view key, Hover& hover);
toml::Status read_inlay_hints(const ::toml::table& table, std::string_view key, InlayHints& hints);
toml::Status read_telemetry(const ::toml::table& table, std::string_view key, Telemetry& telemetry);
toml::Status read_format(const ::toml::table& table, std::string_view key, Format& format);

// Readers of a record from its own table, keys in field order.
toml::Status read_fields(const ::toml::table& table, Lint& record);
toml::Status read_fields(const ::toml::table& table, Lsp& record);
toml::Status read_fields(const ::toml::table& table, Hover& record);
toml::Status read_fields(const ::toml::table& table, InlayHints& record);
toml::Status read_fields(const ::toml::table& table, EffectiveNameHints& record);
toml::Status read_fields(const ::toml::table& table, RefHint& record);
toml::Status read_fields(const ::toml::table& table, ConstantHint& record);
toml::Status read_fields(const ::toml::table& table, ImpliedHeritageHints& record);
toml::Status read_fields(const ::toml::table& table, ImpliedRedefinitionHints& record);
toml::Status read_fields(const ::toml::table& table, SuccessionSourceHints& record);
toml::Status read_fields(const ::toml::table& table, Telemetry& record);
toml::Status read_fields(const ::toml::table& table, Format& record);

/// The root reader: "std", "pelmar-dir", "include" (replace), "exclude"
/// (append), "lint", "lsp", "telemetry", "format", in that order; unknown
/// keys are ignored; the first error ends the read, earlier values stay.
toml::Status read_config(Config& config, const ::toml::node& root);

}  // namespace radude::sysml::conf
