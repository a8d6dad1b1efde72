// Where parameter, result-expression and return-parameter memberships may be
// owned, and how many result expressions and return parameters a function
// or an expression may have.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>

#include <vector>

namespace radude::sysml::rules {

namespace {

const RuleKinds& function_or_expression_kinds() {
    static const RuleKinds kinds = kinds_of<Function>() | kinds_of<Expression>() | kinds_of<CalculationUsage>() |
                                   kinds_of<ConstraintUsage>() | kinds_of<CalculationDefinition>() |
                                   kinds_of<ConstraintDefinition>();
    return kinds;
}

const Element* result_expression_member(const Element& element) {
    const auto* mixin = dynamic_cast<const ResultExpressionMixin*>(&element);
    return mixin != nullptr ? mixin->result_expression_member() : nullptr;
}

// One result expression in all, own or inherited.
void check_result_expression_membership(const Type& element, RuleContext& context, std::string_view message) {
    const Element* first = result_expression_member(element);
    bool first_is_own = first != nullptr;
    std::vector<DiagnosticRelatedInformation> related;
    auto stream = heritage_stream(element, HeritageOptions{true, true, true});
    while (auto entry = stream.next()) {
        if (entry->target == nullptr || entry->target == &element) continue;
        if (!function_or_expression_kinds().test(static_cast<std::size_t>(entry->target->type_id()))) continue;
        const Element* member = result_expression_member(*entry->target);
        if (member == nullptr) continue;
        if (first == nullptr) {
            first = member;
            first_is_own = false;
            continue;
        }
        if (!first_is_own && related.empty())
            related.push_back(note_at(*first, "First inherited result expression here"));
        related.push_back(note_at(*member, "Inherited result expression here"));
    }
    if (related.empty()) return;
    DiagnosticArgs args = at_node(first_is_own ? *first : element);
    args.related_information = std::move(related);
    context.report(std::move(args), "{}", message);
}

void check_return_parameters(const Type& element, RuleContext& context, std::string_view message) {
    report_duplicate_relationships(element.owned_relationship_list(), context, message, "return parameter",
                                   exactly<ReturnParameterMembership>());
}

}  // namespace

RuleDescriptor ParameterMembershipOwningType::descriptor() {
    return make_descriptor("parameter-membership-owning-type", documentation("parameter-membership-owning-type"));
}

RuleKinds ParameterMembershipOwningType::kinds() {
    return kinds_of<ParameterMembership>() & ~exactly<ReturnParameterMembership>();
}

void ParameterMembershipOwningType::check(const ParameterMembership& membership, RuleContext& context) const {
    static const RuleKinds behaviors_and_steps = kinds_of<Behavior>() | kinds_of<Step>() | kinds_of<ActionUsage>() |
                                                 kinds_of<ActionDefinition>() | kinds_of<ConstraintUsage>() |
                                                 kinds_of<ConstraintDefinition>() | kinds_of<FlowUsage>() |
                                                 kinds_of<FlowDefinition>();
    const Element* owner = owner_of(membership);
    if (owner != nullptr) {
        if (behaviors_and_steps.test(static_cast<std::size_t>(owner->type_id()))) return;
        // The result parameter of a constructor expression.
        if (is<Feature>(*owner) && is<ConstructorExpression>(owner_of(*owner)) &&
            is<ReturnParameterMembership>(owner->parent()))
            return;
    }
    context.report(at_node(membership),
                   "A parameter may only be owned by a behavior, step, or constructor expression return parameter");
}

RuleDescriptor ExpressionResultExpressionMembership::descriptor() {
    return make_descriptor("expression-result-expression-membership",
                           documentation("expression-result-expression-membership"));
}

RuleKinds ExpressionResultExpressionMembership::kinds() {
    return kinds_of<Expression>() | kinds_of<CalculationUsage>() | kinds_of<ConstraintUsage>();
}

void ExpressionResultExpressionMembership::check(const Type& element, RuleContext& context) const {
    check_result_expression_membership(element, context, "An expression may own or inherit at most one result expression");
}

RuleDescriptor ExpressionReturnParameterMembership::descriptor() {
    return make_descriptor("expression-return-parameter-membership",
                           documentation("expression-return-parameter-membership"));
}

void ExpressionReturnParameterMembership::check(const Type& element, RuleContext& context) const {
    check_return_parameters(element, context, "An expression may own at most one return parameter");
}

RuleDescriptor FunctionResultExpressionMembership::descriptor() {
    return make_descriptor("function-result-expression-membership",
                           documentation("function-result-expression-membership"));
}

RuleKinds FunctionResultExpressionMembership::kinds() {
    return kinds_of<Function>() | kinds_of<CalculationDefinition>() | kinds_of<ConstraintDefinition>();
}

void FunctionResultExpressionMembership::check(const Type& element, RuleContext& context) const {
    check_result_expression_membership(element, context, "A function may own or inherit at most one result expression");
}

RuleDescriptor FunctionReturnParameterMembership::descriptor() {
    return make_descriptor("function-return-parameter-membership",
                           documentation("function-return-parameter-membership"));
}

void FunctionReturnParameterMembership::check(const Type& element, RuleContext& context) const {
    check_return_parameters(element, context, "A function may own at most one return parameter");
}

RuleDescriptor ResultExpressionMembershipOwningType::descriptor() {
    return make_descriptor("result-expression-membership-owning-type",
                           documentation("result-expression-membership-owning-type"));
}

void ResultExpressionMembershipOwningType::check(const ResultExpressionMembership& membership,
                                                 RuleContext& context) const {
    check_owning_type(membership, function_or_expression_kinds(), context,
                      "A result expression may only be owned by a function or an expression");
}

RuleDescriptor ReturnParameterMembershipOwningType::descriptor() {
    return make_descriptor("return-parameter-membership-owning-type",
                           documentation("return-parameter-membership-owning-type"));
}

void ReturnParameterMembershipOwningType::check(const ReturnParameterMembership& membership,
                                                RuleContext& context) const {
    check_owning_type(membership, function_or_expression_kinds(), context,
                      "A return parameter may only be owned by a function or an expression");
}

}  // namespace radude::sysml::rules
