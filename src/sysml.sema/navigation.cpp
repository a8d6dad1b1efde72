// Relationship-list queries, neighbouring features and the chain
// specialisations of successions through decision and merge nodes.

#include "radude/sysml.sema/navigation.hpp"

#include "radude/sysml.sema/implicit_specializations.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/connector_ends.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <initializer_list>

namespace radude::sysml {

namespace {

using T = Types;

template <class Match>
std::optional<RelatedEntry> first_entry(const GenericRelatedElements& list, Match match) {
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (match(kinds[i], list.element_at(i))) return list.entry_at(i);
    return std::nullopt;
}

bool element_is(const Element* element, Types kind) {
    return element != nullptr && is_subtype_kind(element->type_id(), kind);
}

bool is_any_of(Types kind, std::initializer_list<Types> kinds, bool below) {
    for (Types k : kinds)
        if (below ? is_subtype_kind(kind, k) : kind == k) return true;
    return false;
}

bool behaviour_like(const Element* owner) {
    return owner != nullptr && is_any_of(owner->type_id(),
                                         {T::Step, T::Behavior, T::Flow, T::Interaction, T::ActionUsage, T::FlowUsage,
                                          T::ConstraintUsage, T::ConstraintDefinition, T::ActionDefinition},
                                         true);
}

/// Features that may come before a usage: connectors and transitions do not.
bool counts_as_previous(Types kind) {
    return is_subtype_kind(kind, T::Feature) &&
           !is_any_of(kind,
                      {T::Connector, T::Flow, T::Succession, T::SuccessionFlow, T::BindingConnector,
                       T::ConnectorAsUsage, T::ConnectionUsage, T::InterfaceUsage, T::AllocationUsage,
                       T::TransitionUsage, T::BindingConnectorAsUsage, T::SuccessionAsUsage},
                      false);
}

}  // namespace

std::optional<RelatedEntry> first_feature_redefinition(const GenericRelatedElements& list) {
    return first_entry(list, [](Types k, const Element* e) { return k == T::Redefinition && element_is(e, T::Feature); });
}

std::optional<RelatedEntry> first_feature_reference_subsetting(const GenericRelatedElements& list) {
    return first_entry(list,
                       [](Types k, const Element* e) { return k == T::ReferenceSubsetting && element_is(e, T::Feature); });
}

std::optional<RelatedEntry> first_constraint_reference_subsetting(const GenericRelatedElements& list) {
    return first_entry(list, [](Types k, const Element* e) {
        return k == T::ReferenceSubsetting && element_is(e, T::ConstraintUsage);
    });
}

std::optional<RelatedEntry> first_type_featuring(const GenericRelatedElements& list) {
    return first_entry(list, [](Types k, const Element*) { return k == T::TypeFeaturing; });
}

std::optional<std::uint32_t> first_owned_feature_index(const GenericRelatedElements& list) {
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (is_subtype_kind(kinds[i], T::FeatureMembership) && element_is(list.element_at(i), T::Feature)) return i;
    return std::nullopt;
}

std::optional<RelatedEntry> first_end_feature(const GenericRelatedElements& list) {
    return first_entry(list, [](Types k, const Element* e) {
        return is_subtype_kind(k, T::FeatureMembership) && element_is(e, T::Feature) &&
               static_cast<const Feature*>(e)->is_end();
    });
}

Feature* find_previous_feature(const Feature& usage) {
    // The owner through any membership: a transition sits in its state
    // through a plain membership.
    const auto* owner = as<Type>(usage.owner_link());
    if (owner == nullptr) return nullptr;
    const bool behaviour = behaviour_like(usage.owning_type());
    const auto& list = owner->owned_relationship_list();
    auto kinds = list.relationship_types();
    Feature* previous = nullptr;
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], T::Membership)) continue;
        Element* member = list.element_at(i);
        if (member == &usage) return previous;
        if (member == nullptr || !counts_as_previous(member->type_id())) continue;
        auto* feature = static_cast<Feature*>(member);
        if (behaviour && is_subtype_kind(kinds[i], T::FeatureMembership) && feature->is_directed()) continue;
        // A flow written without ends (a message) can come before; one with
        // ends cannot. The model keeps a flow's ends in their own list.
        if (feature->type_id() == T::FlowUsage || feature->type_id() == T::SuccessionFlowUsage) {
            const bool has_content = feature->owned_relationship_list().size() + declared_ends_accessor(*feature).size() != 0;
            if (!has_content || !declared_ends_accessor(*feature).empty()) continue;
        }
        previous = feature;
    }
    return previous;
}

Feature* find_next_feature(const Feature& usage) {
    const Type* owner = usage.owning_type();
    if (owner == nullptr) return nullptr;
    const auto& list = owner->owned_relationship_list();
    auto kinds = list.relationship_types();
    bool seen = false;
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], T::FeatureMembership) || list.relationship_at(i)->is_implied()) continue;
        Element* member = list.element_at(i);
        if (!element_is(member, T::Feature)) continue;
        if (seen) return static_cast<Feature*>(member);
        seen = member == &usage;
    }
    return nullptr;
}

std::variant<ItemUsage*, ConnectionUsage*> as_item_or_connection(Element& element) {
    if (auto* item = as<ItemUsage>(&element)) return item;
    auto* self = as<ConnectionUsage>(&element);
    RADUDE_POSTCONDITION(self);
    return self;
}

bool add_implied_chain_specialization(Type& succession, Feature* node, Types kind,
                                      stdlib::ImplicitSpecializationKind role, const stdlib::Cached& cache) {
    if (node == nullptr || node->type_id() != kind) return false;
    auto* link = as<Feature>(cache.implicit_supertype_for(succession.type_id(), role));
    if (link == nullptr) return false;
    // Once is enough: a chain through the node to the same feature may
    // already be there.
    const auto& heritage = succession.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i)
        if (const auto* existing = as<Feature>(heritage.element_at(i)))
            if (existing->first_chaining_feature() == node && existing->last_chaining_feature() == link) return false;
    // The chain is a new feature owned by the new relationship, chaining the
    // node and the library feature.
    auto created = detail::RelatedElements::create_owned_element({&succession, &succession.heritage()}, T::Feature,
                                                                 T::Subsetting);
    auto& chain = cast<Feature>(*created.element);
    for (Feature* chained : {node, link})
        detail::RelatedElements::create_owned_relationship(
            {&chain, &chain.type_relationships()},
            {chained, std::nullopt, T::FeatureChaining, detail::Ownership::Referenced});
    mark_implied_by_sema(*created.relationship);
    return true;
}

void add_succession_node_chains(Type& succession, const stdlib::Cached& cache) {
    if (succession.type_id() != T::SuccessionAsUsage) return;
    auto& connector = static_cast<SuccessionAsUsage&>(succession);
    Feature* ends[2] = {nullptr, nullptr};
    std::size_t found = 0;
    const auto& list = connector.declared_ends();
    for (std::uint32_t i = 0; i < list.size() && found < 2; ++i)
        if (auto* end = as<Feature>(list.element_at(i))) ends[found++] = end->referenced_feature();
    add_implied_chain_specialization(succession, ends[0], T::DecisionNode, stdlib::ImplicitSpecializationKind::decision,
                                     cache);
    add_implied_chain_specialization(succession, ends[1], T::MergeNode, stdlib::ImplicitSpecializationKind::merge,
                                     cache);
}

}  // namespace radude::sysml
