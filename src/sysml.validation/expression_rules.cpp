// Rules on expressions: an instantiation expression names what it
// instantiates, an element filter's condition is boolean, the target of a
// feature chain expression is a feature of what its source yields.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/derived_properties.hpp>

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/featuring_stream.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace radude::sysml::rules {

namespace {

bool is_input(const Feature& feature) {
    const auto direction = feature.direction();
    return direction && (*direction == FeatureDirectionKind::In || *direction == FeatureDirectionKind::Inout);
}

}  // namespace

RuleDescriptor FeatureChainExpressionConformance::descriptor() {
    return make_descriptor("feature-chain-expression-conformance",
                           documentation("feature-chain-expression-conformance"));
}

void FeatureChainExpressionConformance::check(const FeatureChainExpression& expression, RuleContext& context) const {
    static const RuleKinds members = kinds_of<Membership>() & ~kinds_of<ParameterMembership>();
    static const RuleKinds feature_members = kinds_of<FeatureMembership>();
    const auto& list = expression.owned_relationship_list();
    const Relationship* target = nullptr;
    const Expression* argument = nullptr;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const auto kind = static_cast<std::size_t>(list.relationship_types()[i]);
        const auto* feature = as<Feature>(list.elements()[i]);
        if (feature == nullptr) continue;
        if (target == nullptr && members.test(kind)) target = as<Relationship>(list.relationships()[i]);
        if (argument == nullptr && feature_members.test(kind) && is_input(*feature))
            argument = feature->value_expression();
    }
    if (target == nullptr || argument == nullptr) return;
    const Type* previous = ResultTyping{argument->result_typing()}.get();
    const auto* feature = as<Feature>(target->related_element());
    if (previous == nullptr || feature == nullptr || is_placeholder(*previous) || is_placeholder(*feature)) return;
    const Element* step = argument->parent();
    if (step == nullptr) return;

    DiagnosticArgs args = at_node(*target);
    auto stream = featuring_types(*feature);
    while (auto featuring = stream.next()) {
        const Type* t = featuring->type;
        if (t == nullptr || specializes(*previous, *t)) continue;
        if (args.related_information.empty()) {
            auto here = note_at(*step, "Previous chained feature here");
            here.segment = DocumentSegment::from_node_field(*step, "target", 0);
            args.related_information.push_back(std::move(here));
            auto declared = note_at_name(*previous, "Previous chained feature declared here");
            declared.depth = 1;
            args.related_information.push_back(std::move(declared));
        }
        args.related_information.push_back(note_at_name(
            *t, fmt::format("Because previous chained feature does not conform to featuring type {}", qualified_name(*t))));
    }
    if (!args.related_information.empty()) context.report(std::move(args), "Feature chain target feature must be valid");
}

RuleDescriptor InstantiationExpressionInstantiatedType::descriptor() {
    return make_descriptor("instantiation-expression-instantiated-type",
                           documentation("instantiation-expression-instantiated-type"));
}

RuleKinds InstantiationExpressionInstantiatedType::kinds() {
    return kinds_of<InstantiationExpression>() & ~kinds_of<OperatorExpression>() &
           ~kinds_of<TriggerInvocationExpression>();
}

void InstantiationExpressionInstantiatedType::check(const InstantiationExpression& expression,
                                                    RuleContext& context) const {
    // Operators and invoked functions are found by resolution.
    if (expression.sema_state() < SemaState::Resolved) return;
    if (instantiated_type(expression) != nullptr) return;
    // A name that does not resolve is reported by resolution.
    if (const Membership* membership = instantiated_type_membership(expression)) {
        const Element* element = membership->member_element();
        if (element == nullptr || is_placeholder(*element)) return;
    }
    context.report(at_node(expression), "Instantiation expression must have an instantiated type");
}

RuleDescriptor ElementFilterMembershipConditionIsBoolean::descriptor() {
    return make_descriptor("element-filter-membership-condition-is-boolean",
                           documentation("element-filter-membership-condition-is-boolean"));
}

void ElementFilterMembershipConditionIsBoolean::check(const ElementFilterMembership& membership,
                                                      RuleContext& context) const {
    const auto* condition = as<Expression>(membership.member_element());
    if (condition == nullptr) {
        context.report(at_node(membership), "Element filter condition must be boolean evaluable");
        return;
    }
    // Result types come with resolution.
    if (condition->sema_state() < SemaState::Resolved) return;
    const ResultTyping typing{condition->result_typing()};
    // A classification test (`@M`) holds a type whose instances it tests: its
    // values are Booleans.
    if (typing.tag() == 1) return;
    const Type* type = typing.get();
    // A condition whose type resolution could not tell is not judged.
    if (type == nullptr || is_placeholder(*type)) return;
    const auto data = context.erased_data();
    const stdlib::Cached* lib = data.holds<ValidationData>() ? data.get<ValidationData>().lib : nullptr;
    static constexpr std::array<std::string_view, 2> boolean_name{"ScalarValues", "Boolean"};
    const bool boolean = lib != nullptr && lib->boolean() != nullptr
                             ? specializes(*type, *lib->boolean())
                             : specializes(*type, std::span<const std::string_view>(boolean_name));
    if (!boolean) context.report(at_node(*condition), "Element filter condition must be boolean evaluable");
}

RuleDescriptor ElementFilterMembershipConditionIsModelLevelEvaluable::descriptor() {
    return make_descriptor("element-filter-membership-condition-is-model-level-evaluable",
                           documentation("element-filter-membership-condition-is-model-level-evaluable"));
}

void ElementFilterMembershipConditionIsModelLevelEvaluable::check(const ElementFilterMembership& membership,
                                                                  RuleContext& context) const {
    const auto* condition = as<Expression>(membership.member_element());
    if (condition == nullptr) {
        context.report(at_node(membership), "Element filter condition must be model-level evaluable");
        return;
    }
    // Analysis decides evaluability; before it nothing is known.
    if (condition->sema_state() < SemaState::Resolved) return;
    if (!is_model_level_evaluable(*condition))
        context.report(at_node(*condition), "Element filter condition must be model-level evaluable");
}

}  // namespace radude::sysml::rules
