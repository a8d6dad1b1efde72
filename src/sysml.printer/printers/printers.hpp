#pragma once
// The per-kind printers the dispatcher calls.
#include <radude/sysml.printer/bodies.hpp>
#include <radude/sysml.printer/references.hpp>

namespace radude::sysml::printers {

using pprinter::CommandRef;

// Namespaces, packages and memberships.
CommandRef<> print_namespace(ModelPrinterContext& ctx, const Namespace& ns);
CommandRef<> print_package(ModelPrinterContext& ctx, const Package& package);
CommandRef<> print_owning_membership(ModelPrinterContext& ctx, const OwningMembership& membership,
                                     const Element* previous);
CommandRef<> print_membership(ModelPrinterContext& ctx, const Membership& membership);
CommandRef<> print_element_filter_membership(ModelPrinterContext& ctx, const ElementFilterMembership& membership);

// Annotating elements.
CommandRef<> print_comment(ModelPrinterContext& ctx, const Comment& comment);
CommandRef<> print_documentation(ModelPrinterContext& ctx, const Documentation& documentation);
CommandRef<> print_textual_representation(ModelPrinterContext& ctx, const TextualRepresentation& representation);
CommandRef<> print_annotation(ModelPrinterContext& ctx, const Annotation& annotation);
// The inner notes of an element not printed yet, joined by hard lines.
std::optional<CommandRef<>> print_element_notes(const Element& element, ModelPrinterContext& ctx, bool indent);

// Imports and dependencies.
CommandRef<> print_dependency(ModelPrinterContext& ctx, const Dependency& dependency);
CommandRef<> print_namespace_import(ModelPrinterContext& ctx, std::string_view keyword, const Import& import);
CommandRef<> print_membership_import(ModelPrinterContext& ctx, std::string_view keyword, const Import& import);

// Keeps a keyword: the source's choice under preserve, else the fallback.
bool keeps_keyword(const ModelPrinterContext& ctx, const conf::FormatPreserved<conf::OptionalKw>& option,
                   const Element& element, std::string_view token);

}  // namespace radude::sysml::printers

namespace radude::sysml::printers {

// A declaration's keyword: none, static text, or text copied into the Doc.
struct KeywordText {
  std::string_view text;
  std::uint8_t kind = 0;

  static KeywordText none() { return {}; }
  static KeywordText fixed(std::string_view text) { return {text, 1}; }
  static KeywordText owned(std::string_view text) { return {text, 2}; }
};
std::optional<CommandRef<>> keyword_command(pprinter::Doc& doc, const KeywordText& keyword);

// Options of the specialization part.
struct SpecializationPartFlags {
  bool omit_first_keyword = false;
  bool no_multiplicity = false;
  conf::MultiPlacement placement_override = conf::MultiPlacement::first;
  bool has_placement_override = false;
};

// What a kind printer knows of a declaration before it is assembled.
struct FeatureDeclarationOptions {
  enum class Body : std::uint8_t { Namespace = 0, None = 1, Given = 2 };
  enum class Tail : std::uint8_t {
    None = 0,
    FeatureValue = 1,
    Space = 2,
    Line = 3,
    IndentedLine = 4,
    Alone = 5,
    Callback = 6
  };
  // Tail kind 6: appends commands after the declaration; told whether
  // anything precedes them.
  using TailCallback = std::function<void(bool something_precedes, std::vector<CommandRef<>>& out)>;

  std::vector<CommandRef<>> prefix;
  KeywordText keyword;
  Body body = Body::Namespace;
  std::optional<CommandRef<>> body_command;
  bool body_attached = false;
  std::optional<CommandRef<>> cross_feature;
  SpecializationPartFlags specialization_flags;
  Tail tail = Tail::FeatureValue;
  std::optional<CommandRef<>> tail_command;
  TailCallback tail_callback;
  bool omit_ref = false;
};

CommandRef<> print_declaration_and_body(ModelPrinterContext& ctx, const Element& element,
                                        FeatureDeclarationOptions& options, bool with_tail = true);
CommandRef<> print_declaration(ModelPrinterContext& ctx, std::optional<std::vector<CommandRef<>>> prefix,
                               KeywordText keyword, std::optional<CommandRef<>> cross_feature,
                               const Element& element, FeatureDeclarationOptions options);
CommandRef<> print_type_declaration(ModelPrinterContext& ctx, std::optional<std::vector<CommandRef<>>> prefix,
                                    std::string_view keyword, const Type& type, FeatureDeclarationOptions options);
CommandRef<> print_feature_declaration(ModelPrinterContext& ctx, std::string_view keyword, const Feature& feature,
                                       FeatureDeclarationOptions options);
std::vector<CommandRef<>> print_feature_prefixes(ModelPrinterContext& ctx, const Feature& feature);
std::vector<CommandRef<>> print_connector_prefix(ModelPrinterContext& ctx, const Feature& feature);
std::optional<CommandRef<>> print_cross_feature(ModelPrinterContext& ctx, const Feature& feature,
                                                const std::vector<CommandRef<>>& prefix);
CommandRef<> print_prefix_metadata(ModelPrinterContext& ctx, const Element& element);
CommandRef<> print_keyword_member(ModelPrinterContext& ctx, std::optional<std::string_view> keyword,
                                  const Element& membership, const CommandRef<>& member);

std::optional<CommandRef<>> print_declaration_relationships(std::span<Element* const> relationships,
                                                            ModelPrinterContext& ctx, bool omit_first_keyword);
CommandRef<> print_multiplicity_brackets(const Element& bounds, ModelPrinterContext& ctx);
std::optional<CommandRef<>> print_multiplicity_part(const Element& element, ModelPrinterContext& ctx,
                                                    const Element* bounds = nullptr);
std::optional<CommandRef<>> print_specialization_part(ModelPrinterContext& ctx, const Type& type,
                                                      SpecializationPartFlags flags);
// The value of an assignment-like construct after its operator.
CommandRef<> print_assignment_expr(ModelPrinterContext& ctx, std::optional<CommandRef<>> op, const Element* value,
                                   std::optional<CommandRef<>> printed = std::nullopt,
                                   std::optional<StringID> label = std::nullopt);

// Type and feature printers of KerML.
CommandRef<> print_kerml_type(ModelPrinterContext& ctx, const Type& type, std::string_view keyword);
CommandRef<> print_feature(ModelPrinterContext& ctx, const Feature& feature);
CommandRef<> print_step(ModelPrinterContext& ctx, const Feature& step, std::string_view keyword);
CommandRef<> print_invariant(ModelPrinterContext& ctx, const Feature& invariant);

// Feature memberships, values and multiplicities.
CommandRef<> print_feature_membership(ModelPrinterContext& ctx, const OwningMembership& membership,
                                      const Element* previous);
CommandRef<> print_feature_value(ModelPrinterContext& ctx, const FeatureValue& value);
CommandRef<> print_multiplicity(ModelPrinterContext& ctx, const Multiplicity& multiplicity);
CommandRef<> print_multiplicity_range(ModelPrinterContext& ctx, const MultiplicityRange& range);

}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
CommandRef<> print_literal_string(ModelPrinterContext& ctx, const LiteralString& literal);
CommandRef<> print_literal_rational(ModelPrinterContext& ctx, const LiteralRational& literal);
CommandRef<> print_literal_integer(ModelPrinterContext& ctx, const LiteralInteger& literal);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
// The definitions and usages that print through the shared usage and
// definition entries; none for other kinds.
std::optional<CommandRef<>> print_definition_or_usage(ModelPrinterContext& ctx, const Element& element);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
std::optional<int> expression_operator(const Element& expression);
int expression_precedence(const Element& expression);
CommandRef<> parenthesize(pprinter::Doc& doc, const CommandRef<>& command, bool parentheses);
CommandRef<> print_operator_expression(ModelPrinterContext& ctx, const Element& expression);
CommandRef<> print_null_expression(ModelPrinterContext& ctx, const Element& expression);
CommandRef<> print_metadata_access_expression(ModelPrinterContext& ctx, const MetadataAccessExpression& expression);
CommandRef<> print_feature_reference_expression(ModelPrinterContext& ctx, const Element& expression);
CommandRef<> print_body_expression(const Element& expression, ModelPrinterContext& ctx);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
using Prefix = std::vector<CommandRef<>>;
using PrefixBuilder = Prefix (*)(const Usage&, ModelPrinterContext&, bool);

// Whether an option keeps a token: the source under preserve, else the fallback.
bool keeps_token(const ModelPrinterContext& ctx, const conf::FormatPreserved<conf::AlwaysNever>& option,
                 const Element& element, std::string_view token);
bool keeps_token(const ModelPrinterContext& ctx, const conf::FormatPreserved<conf::OptionalKw>& option,
                 const Element& element, std::string_view token);
Prefix print_occurrence_prefix(const Usage& usage, ModelPrinterContext& ctx, bool omit);
CommandRef<> print_usage(ModelPrinterContext& ctx, const Usage& usage, std::optional<Prefix> prefix,
                         KeywordText keyword, FeatureDeclarationOptions options, PrefixBuilder builder);
bool has_feature_declaration(const Feature& feature);

// Memberships and usages written with a keyword of their own.
std::optional<CommandRef<>> print_keyword_membership(ModelPrinterContext& ctx, const Element& element,
                                                     const Element* previous);
CommandRef<> print_event_occurrence_usage(ModelPrinterContext& ctx, const Usage& usage);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
CommandRef<> print_argument(const Feature& argument, ModelPrinterContext& ctx);
CommandRef<> print_arguments(const Element& owner, ModelPrinterContext& ctx, std::size_t start);
CommandRef<> print_argument_list(const Element& owner, ModelPrinterContext& ctx);
CommandRef<> print_invocation_expression(ModelPrinterContext& ctx, const Element& expression);
CommandRef<> print_constructor_expression(ModelPrinterContext& ctx, const Element& expression);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
CommandRef<> print_metadata(ModelPrinterContext& ctx, const Feature& metadata);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
Prefix print_basic_usage_prefix(const Usage& usage, ModelPrinterContext& ctx, bool omit);
std::optional<CommandRef<>> print_usage_cross_feature(const Usage& usage, ModelPrinterContext& ctx);
BodyResult body_of(ModelPrinterContext& ctx, const Namespace& ns);
bool omit_ref(const conf::FormatPreserved<conf::AlwaysNever>& option, const Element& element);
// The keyword when the source wrote it or the element has a declaration of its own.
std::optional<std::string_view> select_optional_keyword(const Element& element, std::string_view keyword,
                                                        const conf::FormatPreserved<conf::OptionalKw>& option,
                                                        ModelPrinterContext& ctx);
// Connectors, flows and bindings.
std::optional<CommandRef<>> print_connector_like(ModelPrinterContext& ctx, const Element& element);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
CommandRef<> print_connector_end_of(ModelPrinterContext& ctx, const Element& relationship);
CommandRef<> print_full_succession(ModelPrinterContext& ctx, const Element& succession);
// The textual form of a succession usage: 0 "then b", 1 a bare "then", 2 "first a then b", 3 "then b;" after entry.
int succession_as_usage_form(const Element& succession, const Element* previous);
CommandRef<> print_succession_as_usage(ModelPrinterContext& ctx, const Element& succession, const Element* previous);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
Prefix print_occurrence_usage_prefix(const Usage& usage, ModelPrinterContext& ctx, bool omit);
CommandRef<> print_perform_action(ModelPrinterContext& ctx, const Usage& perform, bool nested = false);
CommandRef<> print_control_node(ModelPrinterContext& ctx, const Usage& node, std::string_view keyword);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
Prefix print_definition_prefix(const Definition& definition, ModelPrinterContext& ctx);
CommandRef<> print_referencing_usage(ModelPrinterContext& ctx, std::string_view full_keyword,
                                     std::optional<std::string_view> short_keyword, const Usage& usage,
                                     FeatureDeclarationOptions::Tail tail, std::optional<CommandRef<>> tail_command,
                                     const conf::FormatPreserved<conf::OptionalKw>& keyword_option, bool omit,
                                     bool nested = false);
CommandRef<> print_state_definition(ModelPrinterContext& ctx, const Definition& definition);
CommandRef<> print_state_usage(ModelPrinterContext& ctx, const Usage& state);
CommandRef<> print_exhibit_state(ModelPrinterContext& ctx, const Usage& state);
CommandRef<> print_state_subaction_membership(ModelPrinterContext& ctx, const Element& membership);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
std::optional<CommandRef<>> print_inline_action(ModelPrinterContext& ctx, const Element& action, bool terminated);
CommandRef<> print_condition(ModelPrinterContext& ctx, const CommandRef<>& keyword, const Element& condition,
                             conf::OptionalToken parentheses);
CommandRef<> print_accept_payload(ModelPrinterContext& ctx, const Element& accept);
CommandRef<> print_action_node(ModelPrinterContext& ctx, const Element& action, std::optional<CommandRef<>> parts,
                               std::string_view verb, bool inline_form);
CommandRef<> print_accept_action(ModelPrinterContext& ctx, const Element& accept, bool inline_form);
CommandRef<> print_transition_usage(ModelPrinterContext& ctx, const Element& transition, const Element* previous);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
CommandRef<> print_send_action(ModelPrinterContext& ctx, const Element& element, bool inline_form);
CommandRef<> print_assignment_action(ModelPrinterContext& ctx, const Element& element, bool inline_form);
CommandRef<> print_terminate_action(ModelPrinterContext& ctx, const Element& element, bool inline_form);
CommandRef<> print_if_action(ModelPrinterContext& ctx, const Element& element);
CommandRef<> print_while_loop(ModelPrinterContext& ctx, const Element& element);
CommandRef<> print_for_loop_action(ModelPrinterContext& ctx, const Element& element);
CommandRef<> print_trigger_invocation_expression(ModelPrinterContext& ctx, const Element& element);
}  // namespace radude::sysml::printers

namespace radude::sysml::printers {
std::optional<CommandRef<>> print_standalone_relationship(ModelPrinterContext& ctx, const Element& element);
}  // namespace radude::sysml::printers
