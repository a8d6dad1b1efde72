// The per-kind dispatcher and the printers of the literals that print a
// fixed token.
#include "printers/printers.hpp"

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

CommandRef<> print_by_kind(ModelPrinterContext& ctx, const Element* previous, const Element& element) {
  using namespace printers;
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
    case Types::Comment:
      return print_comment(ctx, static_cast<const Comment&>(element));
    case Types::Documentation:
      return print_documentation(ctx, static_cast<const Documentation&>(element));
    case Types::Annotation:
      return print_annotation(ctx, static_cast<const Annotation&>(element));
    case Types::TextualRepresentation:
      return print_textual_representation(ctx, static_cast<const TextualRepresentation&>(element));
    case Types::MetadataFeature:
    case Types::MetadataUsage:
      return print_metadata(ctx, static_cast<const Feature&>(element));
    case Types::Dependency:
      return print_dependency(ctx, static_cast<const Dependency&>(element));
    case Types::NamespaceImport: {
      const auto& import = static_cast<const Import&>(element);
      return print_namespace_import(ctx, import.is_import_all() ? "import all" : "import", import);
    }
    case Types::MembershipImport: {
      const auto& import = static_cast<const Import&>(element);
      return print_membership_import(ctx, import.is_import_all() ? "import all" : "import", import);
    }
    case Types::Membership:
      return print_membership(ctx, static_cast<const Membership&>(element));
    case Types::OwningMembership:
      return print_owning_membership(ctx, static_cast<const OwningMembership&>(element), previous);
    case Types::Namespace:
      return print_namespace(ctx, static_cast<const Namespace&>(element));
    case Types::Package:
    case Types::LibraryPackage:
      return print_package(ctx, static_cast<const Package&>(element));
    case Types::ElementFilterMembership:
      return print_element_filter_membership(ctx, static_cast<const ElementFilterMembership&>(element));
    case Types::Type:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "type");
    case Types::Classifier:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "classifier");
    case Types::Class:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "class");
    case Types::Structure:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "struct");
    case Types::DataType:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "datatype");
    case Types::Behavior:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "behavior");
    case Types::Function:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "function");
    case Types::Predicate:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "predicate");
    case Types::Association:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "assoc");
    case Types::AssociationStructure:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "assoc struct");
    case Types::Metaclass:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "metaclass");
    case Types::Interaction:
      return print_kerml_type(ctx, static_cast<const Type&>(element), "interaction");
    case Types::Feature:
      return print_feature(ctx, static_cast<const Feature&>(element));
    case Types::Step:
      return print_step(ctx, static_cast<const Feature&>(element), "step");
    case Types::Expression: {
      const Relationship* owning = element.owning_relationship();
      const Element* owner = element.owner_link();
      if (owning && is<FeatureMembership>(owning) && owner && owner->type_id() == Types::FeatureReferenceExpression)
        return print_body_expression(element, ctx);
      return print_step(ctx, static_cast<const Feature&>(element), "expr");
    }
    case Types::BooleanExpression:
      require_mode(ctx, element, PrintMode::KerML);
      return print_step(ctx, static_cast<const Feature&>(element), "bool");
    case Types::Invariant:
      return print_invariant(ctx, static_cast<const Feature&>(element));
    case Types::FeatureMembership:
    case Types::ResultExpressionMembership:
      return print_feature_membership(ctx, static_cast<const OwningMembership&>(element), previous);
    case Types::FeatureValue:
      return print_feature_value(ctx, static_cast<const FeatureValue&>(element));
    case Types::Multiplicity:
      return print_multiplicity(ctx, static_cast<const Multiplicity&>(element));
    case Types::MultiplicityRange:
      return print_multiplicity_range(ctx, static_cast<const MultiplicityRange&>(element));
    case Types::OperatorExpression:
    case Types::SelectExpression:
    case Types::CollectExpression:
    case Types::FeatureChainExpression:
    case Types::IndexExpression:
      return print_operator_expression(ctx, element);
    case Types::InvocationExpression:
      return print_invocation_expression(ctx, element);
    case Types::ConstructorExpression:
      return print_constructor_expression(ctx, element);
    case Types::NullExpression:
      return print_null_expression(ctx, element);
    case Types::MetadataAccessExpression:
      return print_metadata_access_expression(ctx, static_cast<const MetadataAccessExpression&>(element));
    case Types::FeatureReferenceExpression:
      return print_feature_reference_expression(ctx, element);
    case Types::LiteralString:
      return print_literal_string(ctx, static_cast<const LiteralString&>(element));
    case Types::LiteralRational:
      return print_literal_rational(ctx, static_cast<const LiteralRational&>(element));
    case Types::LiteralInteger:
      return print_literal_integer(ctx, static_cast<const LiteralInteger&>(element));
    case Types::LiteralBoolean:
      return print_literal_boolean(ctx, static_cast<const LiteralBoolean&>(element));
    case Types::LiteralInfinity:
      return print_literal_infinity(ctx);
    default:
      if (auto printed = print_definition_or_usage(ctx, element)) return *printed;
      if (auto printed = print_keyword_membership(ctx, element, previous)) return *printed;
      if (auto printed = print_connector_like(ctx, element)) return *printed;
      if (auto printed = print_standalone_relationship(ctx, element)) return *printed;
      if (kind == Types::SuccessionAsUsage) return print_succession_as_usage(ctx, element, previous);
      if (kind == Types::PerformActionUsage) {
        require_mode(ctx, element, PrintMode::SysML);
        return print_perform_action(ctx, cast<Usage>(element));
      }
      if (kind == Types::SendActionUsage) return print_send_action(ctx, element, false);
      if (kind == Types::AssignmentActionUsage) return print_assignment_action(ctx, element, false);
      if (kind == Types::TerminateActionUsage) return print_terminate_action(ctx, element, false);
      if (kind == Types::IfActionUsage) return print_if_action(ctx, element);
      if (kind == Types::WhileLoopActionUsage) return print_while_loop(ctx, element);
      if (kind == Types::ForLoopActionUsage) return print_for_loop_action(ctx, element);
      if (kind == Types::TriggerInvocationExpression) return print_trigger_invocation_expression(ctx, element);
      if (kind == Types::TransitionUsage) return print_transition_usage(ctx, element, previous);
      if (kind == Types::AcceptActionUsage) return print_accept_action(ctx, element, false);
      if (kind == Types::StateDefinition) return print_state_definition(ctx, cast<Definition>(element));
      if (kind == Types::StateUsage) return print_state_usage(ctx, cast<Usage>(element));
      if (kind == Types::ExhibitStateUsage) return print_exhibit_state(ctx, cast<Usage>(element));
      if (kind == Types::StateSubactionMembership) return print_state_subaction_membership(ctx, element);
      if (kind == Types::JoinNode) return print_control_node(ctx, cast<Usage>(element), "join");
      if (kind == Types::ForkNode) return print_control_node(ctx, cast<Usage>(element), "fork");
      if (kind == Types::MergeNode) return print_control_node(ctx, cast<Usage>(element), "merge");
      if (kind == Types::DecisionNode) return print_control_node(ctx, cast<Usage>(element), "decide");
      if (kind == Types::EventOccurrenceUsage) {
        require_mode(ctx, element, PrintMode::SysML);
        return print_event_occurrence_usage(ctx, cast<Usage>(element));
      }
      throw_print_error(element.cst_node(), fmt::format("Printing {} is not supported yet", kind_name(kind)));
  }
}

const Relationship* result_expression_membership_of(const Element& element) noexcept {
  // Expressions, functions and the SysML kinds that share their result slot.
  const auto* holder = as<ResultExpressionMixin>(&element);
  return holder ? holder->result_expression_member() : nullptr;
}

}  // namespace radude::sysml
