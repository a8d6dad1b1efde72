// The argument views of instantiation expressions and appending arguments.

#include "radude/sysml.model/arguments_accessor.hpp"

#include "radude/sysml.model/document.hpp"

namespace radude::sysml {

namespace {

/// The member of a constructor expression's first return parameter membership.
Element* constructor_result(const InstantiationExpression& expression) noexcept {
    if (expression.type_id() != Types::ConstructorExpression) return nullptr;
    const auto& body = expression.owned_relationship_list();
    auto kinds = body.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::ReturnParameterMembership) return body.element_at(i);
    return nullptr;
}

}  // namespace

Element* filters::InputValue::operator()(Relationship&, Element& e) const noexcept {
    auto* feature = as<Feature>(&e);
    if (feature == nullptr || !feature->is_directed_as(FeatureDirectionKind::In)) return nullptr;
    return feature->value_expression();
}

ArgumentsView argument(const InstantiationExpression& expression) {
    if (Element* result = constructor_result(expression)) return ArgumentsView(cast<Type>(*result), 0x2);
    return ArgumentsView(expression, 0x2);
}

ArgumentsAccessor argument_mut(InstantiationExpression& expression) {
    if (expression.type_id() != Types::ConstructorExpression) return ArgumentsAccessor(expression);
    Element* result = constructor_result(expression);
    if (result == nullptr)
        result = detail::RelatedElements::create_owned_element(
                     {&expression, &expression.owned_relationship_list()}, Types::Feature,
                     Types::ReturnParameterMembership)
                     .element;
    return ArgumentsAccessor(cast<Type>(*result));
}

detail::related_element_t ArgumentsAccessor::append(Expression& expression) {
    auto& owner = cast<Type>(*static_cast<Element*>(owner_));
    RADUDE_PRECONDITION(&expression.document_ref() == &owner.document_ref(),
                         "Cannot take ownership of an element from another document!");
    RADUDE_PRECONDITION(expression.parent() == nullptr && expression.owner_link() == nullptr,
                         "Cannot steal ownership of an element!");
    auto parameter = detail::RelatedElements::create_owned_element({&owner, &owner.owned_relationship_list()},
                                                                   Types::Feature, Types::ParameterMembership);
    auto& feature = cast<Feature>(*parameter.element);
    return feature.feature_value_member_accessor().set_member_element(expression);
}

detail::related_element_t ArgumentsAccessor::append(Types kind) {
    auto& owner = cast<Type>(*static_cast<Element*>(owner_));
    auto& expression = cast<Expression>(owner.document_ref().make_element(kind));
    return append(expression);
}

}  // namespace radude::sysml
