// Rules on expressions: an instantiation expression names what it
// instantiates, an element filter's condition is boolean.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <array>
#include <string_view>

namespace radude::sysml::rules {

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

}  // namespace radude::sysml::rules
