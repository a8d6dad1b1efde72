// Readers of the printer's options from the TOML table "format".
#include "table_reader.hpp"

namespace radude::sysml::conf {

using detail::TableReader;

toml::Status read_format_options(const ::toml::table& table, FormatOptions& o) {
  return TableReader(table)
      .field("strip-unnecessary-quotes", o.strip_unnecessary_quotes)
      .field("trailing-comma", o.trailing_comma)
      .field("keywords", o.keywords)
      .field("binary", o.binary)
      .field("decl", o.decl)
      .field("parentheses", o.parentheses)
      .field("breaks", o.breaks)
      .field("synth", o.synth)
      .field("markdown", o.markdown)
      .field("empty-brackets", o.empty_brackets)
      .field("package-closing-note", o.package_closing_note)
      .result();
}

toml::Status read_fields(const ::toml::table& table, CommaOptions& r) {
  return TableReader(table).field("sequence-expression", r.sequence_expression).result();
}

toml::Status read_fields(const ::toml::table& table, BinaryEndsFormat& r) {
  return TableReader(table)
      .field("allocation", r.allocation)
      .field("connector", r.connector)
      .field("succession", r.succession)
      .field("connection", r.connection)
      .field("interface", r.interface)
      .result();
}

toml::Status read_fields(const ::toml::table& table, DeclFormat& r) {
  return TableReader(table)
      .field("multiplicity-placement", r.multiplicity_placement)
      .field("ordered-nonunique", r.ordered_nonunique)
      .field("merge", r.merge)
      .result();
}

toml::Status read_fields(const ::toml::table& table, MergeOptions& r) {
  return TableReader(table)
      .field("disjoining", r.disjoining)
      .field("unioning", r.unioning)
      .field("intersecting", r.intersecting)
      .field("differencing", r.differencing)
      .field("feature-chaining", r.feature_chaining)
      .field("type-featuring", r.type_featuring)
      .result();
}

toml::Status read_fields(const ::toml::table& table, ParenthesesFormat& r) {
  return TableReader(table)
      .field("while-loop", r.while_loop)
      .field("if", r.if_)
      .field("transition-guard", r.transition_guard)
      .field("filter", r.filter)
      .result();
}

toml::Status read_fields(const ::toml::table& table, WhileLoopParentheses& r) {
  return TableReader(table).field("condition", r.condition).field("until", r.until).result();
}

toml::Status read_fields(const ::toml::table& table, BreakOptions& r) {
  return TableReader(table)
      .field("language", r.language)
      .field("about", r.about)
      .field("operator", r.operator_)
      .field("force-bodies", r.force_bodies)
      .result();
}

toml::Status read_fields(const ::toml::table& table, SynthOptions& r) {
  return TableReader(table).field("literal-real", r.literal_real).result();
}

toml::Status read_keyword_options(const ::toml::table& table, KeywordOptions& r) { return read_fields(table, r); }

toml::Status read_fields(const ::toml::table& table, KeywordOptions& r) {
  return TableReader(table)
      .field("comment", r.comment)
      .field("rep", r.rep)
      .field("specialization", r.specialization)
      .field("feature", r.feature)
      .field("public", r.public_)
      .field("conjugation", r.conjugation)
      .field("disjoining", r.disjoining)
      .field("inverting", r.inverting)
      .field("from", r.from_)
      .field("true", r.true_)
      .field("metadata", r.metadata)
      .field("ref", r.ref)
      .field("of", r.of)
      .field("first", r.first)
      .field("enum", r.enum_)
      .field("occurrence", r.occurrence)
      .field("binding", r.binding)
      .field("succession", r.succession)
      .field("constraint", r.constraint)
      .field("state", r.state)
      .field("use-case", r.use_case)
      .field("action", r.action)
      .field("requirement", r.requirement)
      .field("assert", r.assert_)
      .field("allocation", r.allocation)
      .field("connection", r.connection)
      .field("connect", r.connect)
      .field("transition", r.transition)
      .field("concern", r.concern)
      .field("port", r.port)
      .field("null", r.null)
      .field("specializes", r.specializes)
      .field("conjugates", r.conjugates)
      .field("subsets", r.subsets)
      .field("redefines", r.redefines)
      .field("references", r.references)
      .field("crosses", r.crosses)
      .field("typed-by", r.typed_by)
      .field("defined-by", r.defined_by)
      .field("equals", r.equals)
      .result();
}

toml::Status read_fields(const ::toml::table& table, SpecializationKeyword& r) {
  return TableReader(table)
      .field("specialization", r.specialization)
      .field("subclassification", r.subclassification)
      .field("feature-typing", r.feature_typing)
      .field("subsetting", r.subsetting)
      .field("redefinition", r.redefinition)
      .result();
}

toml::Status read_fields(const ::toml::table& table, FeatureKeyword& r) {
  return TableReader(table).field("feature", r.feature).field("metadata", r.metadata).result();
}

toml::Status read_fields(const ::toml::table& table, FromKeyword& r) {
  return TableReader(table)
      .field("dependency", r.dependency)
      .field("flow", r.flow)
      .field("succession-flow", r.succession_flow)
      .field("flow-usage", r.flow_usage)
      .field("succession-flow-usage", r.succession_flow_usage)
      .field("connector", r.connector)
      .result();
}

toml::Status read_fields(const ::toml::table& table, RefKeyword& r) {
  return TableReader(table)
      .field("metadata", r.metadata)
      .field("reference", r.reference)
      .field("attribute", r.attribute)
      .field("event-occurrence", r.event_occurrence)
      .field("port", r.port)
      .field("connection", r.connection)
      .field("connector", r.connector)
      .field("exhibit-state", r.exhibit_state)
      .field("include-use-case", r.include_use_case)
      .field("perform-action", r.perform_action)
      .result();
}

toml::Status read_fields(const ::toml::table& table, OfKeyword& r) {
  return TableReader(table).field("binding-connector", r.binding_connector).field("type-featuring", r.type_featuring).result();
}

toml::Status read_fields(const ::toml::table& table, FirstKeyword& r) {
  return TableReader(table).field("succession", r.succession).field("transition", r.transition).result();
}

toml::Status read_fields(const ::toml::table& table, OccurrenceKeyword& r) {
  return TableReader(table).field("occurrence", r.occurrence).field("event-occurrence", r.event_occurrence).result();
}

toml::Status read_fields(const ::toml::table& table, ActionKeyword& r) {
  return TableReader(table).field("perform-action", r.perform_action).field("action-node", r.action_node).result();
}

toml::Status read_fields(const ::toml::table& table, RedefinesKeyword& r) {
  return TableReader(table).field("feature", r.feature).field("metadata-body", r.metadata_body).result();
}

}  // namespace radude::sysml::conf
