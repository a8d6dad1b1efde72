// Readers of the configuration record's sections and of the root table.
#include "table_reader.hpp"

#include <bit>

namespace radude::sysml::conf {

using detail::TableReader;

namespace {

// The printer divides by the tab width, so 0 is refused where it is read.
constexpr std::string_view zero_tab_width = "invalid tab width 0, expected a positive value";

toml::Status read_tab_width(const ::toml::node& node, std::optional<std::uint64_t>& tab_width) {
  std::uint64_t width = 0;
  if (auto status = toml::read(node, width); !status) return status;
  if (width == 0) return unexpected(toml::message_error(zero_tab_width, node));
  tab_width = width;
  return {};
}

}  // namespace

toml::Status read_string_list(const ::toml::node& node, OptionalTextList& list, ListMode mode) {
  const auto* array = node.as_array();
  if (array == nullptr) return unexpected(toml::type_error(::toml::node_type::array, node.type(), node));
  TextList& entries = list ? *list : list.emplace();
  const std::size_t earlier = entries.size();
  entries.reserve(std::bit_ceil(earlier + array->size()));
  for (const ::toml::node& element : *array) {
    Text text(entries.get_allocator());
    if (auto status = toml::read(element, text); !status) {
      entries.resize(earlier);
      return status;
    }
    entries.push_back(std::move(text));
  }
  if (mode == ListMode::replace) entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(earlier));
  return {};
}

toml::Status read_lint(const ::toml::table& table, std::string_view key, Lint& lint) {
  return TableReader(table).field(key, lint).result();
}
toml::Status read_lsp(const ::toml::table& table, std::string_view key, Lsp& lsp) {
  return TableReader(table).field(key, lsp).result();
}
toml::Status read_hover(const ::toml::table& table, std::string_view key, Hover& hover) {
  return TableReader(table).field(key, hover).result();
}
toml::Status read_inlay_hints(const ::toml::table& table, std::string_view key, InlayHints& hints) {
  return TableReader(table).field(key, hints).result();
}
toml::Status read_telemetry(const ::toml::table& table, std::string_view key, Telemetry& telemetry) {
  return TableReader(table).field(key, telemetry).result();
}
toml::Status read_format(const ::toml::table& table, std::string_view key, Format& format) {
  return TableReader(table).field(key, format).result();
}

toml::Status read_fields(const ::toml::table& table, Lint& r) {
  return TableReader(table)
      .field("global-namespace-distinguishability", r.global_namespace_distinguishability)
      .field("standard-library-package", r.standard_library_package)
      .field("quantity-operator-expression", r.quantity_operator_expression)
      .field("type-error", r.type_error)
      .field("usage-feature-typing", r.usage_feature_typing)
      .field("related-feature-conformance", r.related_feature_conformance)
      .field("invocation-expression-missing-arguments", r.invocation_expression_missing_arguments)
      .field("multiplicity-range-bound-result-types", r.multiplicity_range_bound_result_types)
      .field("redefinition-end-conformance", r.redefinition_end_conformance)
      .field("type-specialization-not-self", r.type_specialization_not_self)
      .result();
}

toml::Status read_fields(const ::toml::table& table, Lsp& r) {
  return TableReader(table)
      .field("completion-limit", r.completion_limit)
      .field("edit", r.edit)
      .field("inlay-hints", r.inlay_hints)
      .field("hover", r.hover)
      .result();
}

toml::Status read_fields(const ::toml::table& table, Hover& r) {
  return TableReader(table)
      .field("path-resolution", r.path_resolution)
      .list("path-extensions", r.path_extensions, ListMode::replace)
      .field("force-root-to-workspace", r.force_root_to_workspace)
      .result();
}

toml::Status read_fields(const ::toml::table& table, InlayHints& r) {
  return TableReader(table)
      .field("toggle", r.toggle)
      .field("expose-visibility", r.expose_visibility)
      .field("membership-import-names", r.membership_import_names)
      .field("effective-names", r.effective_names)
      .field("ref", r.ref)
      .field("constant", r.constant)
      .field("implicit-specializations", r.implicit_specializations)
      .field("succession-sources", r.succession_sources)
      .result();
}

toml::Status read_fields(const ::toml::table& table, EffectiveNameHints& r) {
  return TableReader(table).field("toggle", r.toggle).field("features", r.features).field("parameters", r.parameters).result();
}

toml::Status read_fields(const ::toml::table& table, RefHint& r) {
  return TableReader(table).field("toggle", r.toggle).result();
}

toml::Status read_fields(const ::toml::table& table, ConstantHint& r) {
  return TableReader(table).field("toggle", r.toggle).result();
}

toml::Status read_fields(const ::toml::table& table, ImpliedHeritageHints& r) {
  return TableReader(table)
      .field("toggle", r.toggle)
      .field("standard-library", r.standard_library)
      .field("cross-subsettings", r.cross_subsettings)
      .field("anonymous", r.anonymous)
      .field("redefinitions", r.redefinitions)
      .result();
}

toml::Status read_fields(const ::toml::table& table, ImpliedRedefinitionHints& r) {
  return TableReader(table).field("toggle", r.toggle).field("end", r.end).field("argument", r.argument).result();
}

toml::Status read_fields(const ::toml::table& table, SuccessionSourceHints& r) {
  return TableReader(table)
      .field("toggle", r.toggle)
      .field("successions", r.successions)
      .field("transitions", r.transitions)
      .result();
}

toml::Status read_fields(const ::toml::table& table, Telemetry& r) {
  return TableReader(table).field("crash-reports", r.crash_reports).result();
}

toml::Status read_fields(const ::toml::table& table, Format& r) {
  auto status = TableReader(table)
                    .field("line-width", r.line_width)
                    .custom("tab-width", ::toml::node_type::integer,
                            [&](const ::toml::node& node) { return read_tab_width(node, r.tab_width); })
                    .field("tabs", r.tabs)
                    .field("line-ending", r.line_ending)
                    .result();
  if (!status) return status;
  return read_format_options(table, r);
}

toml::Status read_config(Config& config, const ::toml::node& root) {
  const auto* table = root.as_table();
  if (table == nullptr) return unexpected(toml::type_error(::toml::node_type::table, root.type(), root));
  return TableReader(*table)
      .field("std", config.std)
      .field("pelmar-dir", config.pelmar_dir)
      .list("include", config.include, ListMode::replace)
      .list("exclude", config.exclude, ListMode::append)
      .field("lint", config.lint)
      .field("lsp", config.lsp)
      .field("telemetry", config.telemetry)
      .field("format", config.format)
      .result();
}

}  // namespace radude::sysml::conf
