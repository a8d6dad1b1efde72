#include "radude/sysml.model/derived_properties.hpp"

#include "radude/sysml.model/detail/contract.hpp"
#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/members.hpp"
#include "radude/sysml.model/type_operations.hpp"

namespace radude::sysml {
namespace {

/// A filter written in the filter package of an import or expose is private.
void make_private_in_filter_package(ElementFilterMembership& filter, Element* parent) noexcept {
    if (parent == nullptr || parent->type_id() != Types::Package) return;
    Element* holder = parent->parent();
    if (holder == nullptr ||
        (holder->type_id() != Types::NamespaceImport && holder->type_id() != Types::NamespaceExpose))
        return;
    try_set_visibility(filter, VisibilityKind::Private);
}

bool is_parameter_membership(Types kind) noexcept {
    return is_subtype_kind(kind, Types::ParameterMembership) || kind == Types::SubjectMembership ||
           kind == Types::ActorMembership || kind == Types::StakeholderMembership ||
           kind == Types::ReturnParameterMembership;
}

Feature* first_non_parameter_feature(const Namespace& expression) {
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::Membership) || is_parameter_membership(kinds[i])) continue;
        Element* element = children.element_at(i);
        RADUDE_MODEL_EXPECTS(element != nullptr, "{}", "A membership of the expression has no element");
        if (auto* feature = as<Feature>(element)) return feature;
    }
    return nullptr;
}

}  // namespace

bool is_message_connection(const ConnectorAsUsage& usage) noexcept {
    const auto& ends = usage.declared_ends();
    return ends.size() != 0 && ends.relationship_types()[0] != Types::EndFeatureMembership;
}

PortConjugation* owned_port_conjugator(const Type& definition) noexcept {
    Relationship* conjugator = owned_conjugator(definition);
    return conjugator != nullptr && conjugator->type_id() == Types::PortConjugation
               ? unchecked_as<PortConjugation>(conjugator)
               : nullptr;
}

PortDefinition* original_port_definition(const ConjugatedPortDefinition& definition) noexcept {
    Element* owner = definition.owner_link();
    return owner != nullptr && is<PortDefinition>(*owner) ? unchecked_as<PortDefinition>(owner) : nullptr;
}

StateUsage* exhibited_state(const ExhibitStateUsage& usage) noexcept {
    const Feature* result = &usage;
    if (Feature* referenced = usage.referenced_feature()) result = &feature_target(*referenced);
    if (result->type_id() != Types::StateUsage && result->type_id() != Types::ExhibitStateUsage) return nullptr;
    return unchecked_as<StateUsage>(const_cast<Feature*>(result));
}

Feature* target_feature(const FeatureChainExpression& expression) { return first_non_parameter_feature(expression); }
Feature* referent(const FeatureReferenceExpression& expression) { return first_non_parameter_feature(expression); }

bool is_variation(const Definition& definition) noexcept { return definition.get_header(header::is_variation) != 0; }

bool set_variation(Definition& definition, bool value) noexcept {
    if (definition.type_id() == Types::EnumerationDefinition) return false;
    definition.set_header(header::is_variation, value ? 1 : 0);
    return true;
}

Feature* feature_chained(const FeatureChaining& chaining) noexcept { return as<Feature>(chaining.parent()); }

Feature* feature_with_value(const FeatureValue& value) noexcept { return as<Feature>(value.owner_link()); }

ConcernUsage* owned_concern(const FramedConcernMembership& membership) noexcept {
    Element* member = membership.member_element();
    return member != nullptr && member->type_id() == Types::ConcernUsage ? unchecked_as<ConcernUsage>(member)
                                                                          : nullptr;
}

ConcernUsage* referenced_concern(const FramedConcernMembership& membership) noexcept {
    ConcernUsage* concern = owned_concern(membership);
    Feature* referenced = concern != nullptr ? concern->referenced_feature() : nullptr;
    return referenced != nullptr && referenced->type_id() == Types::ConcernUsage
               ? unchecked_as<ConcernUsage>(referenced)
               : nullptr;
}

void ElementFilterMembership::on_parent_changed(Element* old_parent, Element* new_parent) {
    OwningMembership::on_parent_changed(old_parent, new_parent);
    make_private_in_filter_package(*this, new_parent);
}

void ElementFilterMembership::on_owner_changed(Element* old_parent, Element* new_parent, Element* old_owner,
                                               Element* new_owner) {
    OwningMembership::on_owner_changed(old_parent, new_parent, old_owner, new_owner);
    make_private_in_filter_package(*this, new_parent);
}

}  // namespace radude::sysml
