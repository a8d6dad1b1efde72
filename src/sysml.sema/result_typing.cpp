// Result typings of expressions from their declarations.

#include "radude/sysml.sema/result_typing.hpp"

#include "radude/sysml.sema/operator_typing.hpp"

#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>

#include <vector>

namespace radude::sysml {

namespace {

/// The member of the expression's first return parameter membership.
Type* return_parameter(const Expression& expression) {
    for (Element* r : expression.owned_relationship_list().relationships()) {
        if (r == nullptr || r->type_id() != Types::ReturnParameterMembership) continue;
        return as<Type>(static_cast<Membership*>(r)->member_element());
    }
    return nullptr;
}

/// The value expression of the expression's first argument feature.
Expression* first_argument(const Expression& expression) {
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::ParameterMembership)) continue;
        if (kinds[i] == Types::ReturnParameterMembership) continue;
        if (auto* feature = as<Feature>(children.element_at(i))) return feature->value_expression();
        return nullptr;
    }
    return nullptr;
}

/// The function an invocation invokes: the first function its own typings
/// name (the implied typings its general features bring come after).
const Type* invoked_function(const Expression& invocation) {
    const auto& heritage = invocation.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::FeatureTyping) continue;
        const auto* type = as<Type>(heritage.element_at(i));
        if (type != nullptr && !is_placeholder(*type) && is_function_kind(type->type_id())) return type;
    }
    return function_of_feature(invocation);
}

}  // namespace

bool type_expression(Expression& expression, const stdlib::Cached* cache, bool operators) {
    if (expression.result_typing() != 0) return false;
    if (Type* type = return_parameter(expression)) {
        expression.set_result_typing(ResultTyping::make(type).word);
        return true;
    }
    if (cache != nullptr) {
        ResultTyping typing = literal_result_typing(expression, *cache);
        if (typing.word == 0 && operators) typing = operator_result_typing(expression, *cache);
        if (typing.word == 0 && operators && expression.type_id() == Types::InvocationExpression)
            if (const Type* function = invoked_function(expression))
                typing = library_function_result_typing(expression, *function, *cache);
        // A plain expression, Boolean expression or invariant is typed by
        // the result of the function that types it, once everything else
        // is settled; one with a result expression waits for that
        // expression's typing.
        const Types kind = expression.type_id();
        const Expression* result = expression.result_expression();
        if (typing.word == 0 && operators && (result == nullptr || result->result_typing() != 0) &&
            (kind == Types::Expression || kind == Types::BooleanExpression || kind == Types::Invariant))
            typing = declared_result_typing(expression);
        if (typing.word != 0) {
            expression.set_result_typing(typing.word);
            return true;
        }
    }
    if (expression.type_id() == Types::IndexExpression) {
        Expression* sequence = first_argument(expression);
        if (sequence == nullptr || sequence->result_typing() == 0) return false;
        const ResultTyping typing{sequence->result_typing()};
        if (typing.get() == nullptr || is_placeholder(*typing.get())) return false;
        expression.set_result_typing(ResultTyping::make(typing.get()).word);
        return true;
    }
    return false;
}

std::size_t type_document_expressions(GeneratedDocument& document, const stdlib::Cached* cache, bool operators) {
    std::vector<Expression*> expressions;
    document.for_each_of_subtype(Types::Expression, [&](Element& e) { expressions.push_back(static_cast<Expression*>(&e)); });
    std::size_t typed = 0;
    for (Expression* e : expressions) typed += type_expression(*e, cache, operators) ? 1 : 0;
    return typed;
}

}  // namespace radude::sysml
