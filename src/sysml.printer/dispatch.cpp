// The per-kind dispatcher and the printers of the literals that print a
// fixed token.
#include <radude/sysml.printer/element_printing.hpp>

#include <radude/core/contracts.hpp>

#include <fmt/format.h>

#include <exception>

namespace radude::sysml {

namespace {

using pprinter::CommandRef;

CommandRef<> print_literal_boolean(ModelPrinterContext& ctx, const LiteralBoolean& literal) {
  return literal.value() ? ctx.doc().keyword_true() : ctx.doc().keyword_false();
}

CommandRef<> print_literal_infinity(ModelPrinterContext& ctx) { return ctx.doc().ascii('*'); }

}  // namespace

CommandRef<> print_element(const Element& element, ModelPrinterContext& ctx, const Element* previous) {
  return print_by_kind(ctx, previous, element);
}

CommandRef<> print_by_kind(ModelPrinterContext& ctx, const Element* /*previous*/, const Element& element) {
  const Types kind = element.type_id();
  RADUDE_POSTCONDITION(!is_abstract_kind(kind), "Abstract kind {} reached the printer", kind_name(kind));
  switch (kind) {
    // Printed only inside the text of their owners.
    case Types::FeatureChaining:
    case Types::ReferenceSubsetting:
    case Types::Intersecting:
    case Types::Unioning:
    case Types::Differencing:
    case Types::EndFeatureMembership:
    case Types::ParameterMembership:
    case Types::ConjugatedPortDefinition:
    case Types::PortConjugation:
    case Types::ConjugatedPortTyping:
    case Types::TransitionFeatureMembership:
    case Types::CrossSubsetting:
      throw_cannot_print_directly(element);
    case Types::LiteralBoolean:
      return print_literal_boolean(ctx, static_cast<const LiteralBoolean&>(element));
    case Types::LiteralInfinity:
      return print_literal_infinity(ctx);
    default:
      throw_print_error(element.cst_node(), fmt::format("Printing {} is not supported yet", kind_name(kind)));
  }
}

const Relationship* result_expression_membership_of(const Element& element) noexcept {
  const Types kind = element.type_id();
  if (!is_subtype_kind(kind, Types::Expression) && !is_subtype_kind(kind, Types::Function)) return nullptr;
  const auto* holder = as<ResultExpressionMixin>(&element);
  return holder ? holder->result_expression_member() : nullptr;
}

}  // namespace radude::sysml
