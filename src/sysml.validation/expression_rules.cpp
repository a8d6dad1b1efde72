// Rules on expressions: an instantiation expression names what it
// instantiates.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/placeholders.hpp>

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

}  // namespace radude::sysml::rules
