#include "radude/sysml.model/slot_accessors.hpp"

#include "radude/sysml.model/document.hpp"

namespace radude::sysml {

ReferenceUsage* ParameterAccessor::parameter() const {
    if (!has_value()) return nullptr;
    ReferenceUsage* usage = member_element();
    if (usage == nullptr || usage->type_id() != Types::ReferenceUsage) [[unlikely]]
        ::radude::contract_failure_with_message("Postcondition failed: self", std::source_location::current(), "A parameter slot must hold a reference usage");
    return usage;
}

Expression* ParameterAccessor::argument() const {
    ReferenceUsage* usage = parameter();
    return usage != nullptr ? usage->value_expression() : nullptr;
}

std::optional<detail::related_element_t> ParameterAccessor::set_argument(Expression* expression) {
    if (!has_value()) {
        if (expression == nullptr) return std::nullopt;
        set_member_element(Types::ReferenceUsage);
    }
    return parameter()->feature_value_member_accessor().assign_member_element(expression);
}

detail::related_element_t ParameterAccessor::set_argument(Types kind) {
    Element& made = owner().document_ref().make_element(kind);
    return *set_argument(&cast<Expression>(made));
}

void ParameterAccessor::remove_argument() {
    if (ReferenceUsage* usage = parameter()) usage->feature_value_member_accessor().remove_member_element();
}

Expression* ParameterAccessor::extract_argument() {
    ReferenceUsage* usage = parameter();
    return usage != nullptr ? usage->feature_value_member_accessor().extract_member_element() : nullptr;
}

Expression* ParameterAccessor::extract_argument(bool extract) {
    if (extract) return extract_argument();
    remove_argument();
    return nullptr;
}

detail::related_element_t ChainedMemberAccessor::set_member_element_chain(std::span<Feature* const> features,
                                                                          std::uint8_t name_id) {
    Relationship* membership = has_value() ? static_cast<Relationship*>(slot()) : nullptr;
    Element* held = membership != nullptr ? membership->related_element() : nullptr;
    Feature* chain = nullptr;
    if (membership != nullptr && membership->type_id() == Types::OwningMembership && held != nullptr &&
        held->type_id() == Types::Feature && held->parent() == membership) {
        chain = unchecked_as<Feature>(held);
        detail::RelatedElements::clear(*chain, chain->type_relationships());
    } else {
        chain = &owner().document_ref().make<Feature>();
        membership = detail::SlotOperations::set(owner(), slot(), Types::OwningMembership, *chain, 1, std::nullopt,
                                                 Types::Feature)
                         .relationship;
    }
    for (Feature* feature : features)
        detail::RelatedElements::create_owned_relationship(
            {chain, &chain->type_relationships()},
            {feature, std::nullopt, Types::FeatureChaining, detail::Ownership::Auto, name_id});
    return {Types::OwningMembership, Types::Feature, membership, chain};
}

detail::related_element_t ChainedMemberAccessor::set_owned_member_element(Feature& feature, std::uint8_t name_id,
                                                                          ReferenceInfo reference) {
    return detail::SlotOperations::set(owner(), slot(), Types::OwningMembership, feature, name_id, reference,
                                       Types::Feature);
}

}  // namespace radude::sysml
