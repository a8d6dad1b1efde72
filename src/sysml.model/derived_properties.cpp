#include "radude/sysml.model/derived_properties.hpp"

#include <radude/core/contracts.hpp>
#include "radude/sysml.model/feature_walks.hpp"
#include "radude/sysml.model/generated/classes.hpp"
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
        RADUDE_PRECONDITION(element != nullptr, "A membership of the expression has no element");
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

namespace {

/// The relationship of the first row of `kind` in the list, as T.
template <class T>
T* first_relationship_of(const GenericRelatedElements& list, Types kind) {
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == kind) return &cast<T>(*list.relationships()[i]);
    return nullptr;
}
}  // namespace

Type* calculation_definition(const CalculationUsage& usage) { return function_of_feature(usage); }

CrossSubsetting* owned_cross_subsetting(const Feature& feature) {
    return first_relationship_of<CrossSubsetting>(feature.heritage(), Types::CrossSubsetting);
}

Feature* cross_feature(const Feature& feature) {
    const GenericRelatedElements& heritage = feature.heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::CrossSubsetting) continue;
        Element* crossed = heritage.elements()[i];
        if (crossed == nullptr) std::terminate();
        const GenericRelatedElements& chain = cast<Feature>(*crossed).type_relationships();
        auto chain_kinds = chain.relationship_types();
        int seen = 0;
        for (std::uint32_t j = 0; j < chain_kinds.size(); ++j) {
            if (chain_kinds[j] != Types::FeatureChaining || ++seen < 2) continue;
            Element* second = chain.elements()[j];
            if (second == nullptr) std::terminate();
            return &cast<Feature>(*second);
        }
        return nullptr;
    }
    return nullptr;
}

Feature* cross_feature_or_member(const Feature& feature) noexcept {
    if (Feature* owned = feature.owned_cross_feature()) return owned;
    const GenericRelatedElements& body = feature.owned_relationship_list();
    auto kinds = body.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::OwningMembership || !is_owned_feature_kind(body.element_types()[i])) continue;
        return unchecked_as<Feature>(body.elements()[i]);
    }
    return nullptr;
}

Feature* referenced_feature_target(const Feature& feature) noexcept {
    Feature* referenced = feature.referenced_feature();
    return referenced != nullptr ? &referenced->feature_target() : nullptr;
}

Type* first_typing(HeritageStream& stream) {
    while (auto supertype = stream.next()) {
        switch (supertype->relationship_kind) {
        case Types::FeatureTyping:
        case Types::ConjugatedPortTyping:
            stream.prune();
            return supertype->target;
        case Types::Subsetting:
        case Types::Redefinition:
        case Types::ReferenceSubsetting:
        case Types::FeatureChaining:
        case Types::Conjugation:
        case Types::PortConjugation:
            if (!is<Feature>(supertype->target)) stream.prune();
            break;
        case Types::Specialization:
            if (supertype->relationship == nullptr || !supertype->relationship->is_implied() ||
                !is<Feature>(supertype->target))
                stream.prune();
            break;
        default:
            // Cross subsettings and every other relationship are passed over.
            stream.prune();
            break;
        }
    }
    return nullptr;
}

Type* first_typing(const Feature& feature) {
    HeritageStream stream = heritage_stream(feature, HeritageOptions{true, true, true});
    return first_typing(stream);
}

std::optional<Expression*> value_expression_opt(const Feature& feature) noexcept {
    if (Expression* value = feature.value_expression()) return value;
    return std::nullopt;
}

std::optional<Expression*> parameter_row_argument(const RelatedEntry& row) noexcept {
    if (row.relationship_kind != Types::ParameterMembership) return std::nullopt;
    const auto* parameter = as<Feature>(row.element);
    return parameter != nullptr ? value_expression_opt(*parameter) : std::nullopt;
}

bool is_individual(const Element& element) noexcept { return element.get_header(header::is_individual) != 0; }

bool is_model_level_evaluable(const Element& element) noexcept {
    return element.get_header(header::model_level_evaluable) != 0;
}

std::optional<PortionKind> portion_kind(const Element& element) noexcept {
    const auto* usage = as<OccurrenceUsage>(&element);
    return usage != nullptr ? usage->portion_kind() : std::nullopt;
}

}  // namespace radude::sysml
