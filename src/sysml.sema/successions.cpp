// Succession ends and transition sources from the order of declaration.

#include "radude/sysml.sema/successions.hpp"

#include "radude/sysml.sema/featuring_types.hpp"

#include <radude/sysml.model/connector_ends.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <array>

namespace radude::sysml {

namespace {

bool is_connector_kind(Types kind) {
    switch (kind) {
    case Types::Connector:
    case Types::Flow:
    case Types::Succession:
    case Types::SuccessionFlow:
    case Types::BindingConnector:
    case Types::ConnectorAsUsage:
    case Types::ConnectionUsage:
    case Types::InterfaceUsage:
    case Types::AllocationUsage:
    case Types::TransitionUsage:
    case Types::BindingConnectorAsUsage:
    case Types::SuccessionAsUsage: return true;
    default: return false;
    }
}

bool is_behaviour_like(const Element* element) {
    return element != nullptr && (is_metamodel_subtype_kind(element->type_id(), Types::Behavior) ||
                                  is_metamodel_subtype_kind(element->type_id(), Types::Step));
}

/// A flow usage written without ends (a message) can be a source; one with
/// ends cannot.
bool is_flow_without_ends(Feature& flow) {
    return flow.owned_relationship_list().size() + declared_ends_accessor(flow).size() != 0 &&
           declared_ends_accessor(flow).empty();
}

/// The end features of a succession usage, in order.
std::span<Element* const> ends_of(Type& succession) { return declared_ends_accessor(succession).elements(); }

void mark(Relationship& relationship) {
    relationship.set_is_implied(true);
    relationship.set_sema_state(SemaState::Scoped);
}

void add_reference_subsetting(Feature& end, Feature& target) {
    auto created = detail::RelatedElements::create_owned_relationship(
        {&end, &end.heritage()}, {&target, std::nullopt, Types::ReferenceSubsetting, detail::Ownership::Referenced});
    mark_created_by_analysis(*created.relationship);
}

void complete_transition_usage(TransitionUsage& transition) {
    if (!transition.transition_link_source_member_accessor().has_value())
        mark(*transition.transition_link_source_member_accessor().add_member_element().relationship);
    if (!transition.transition_link_member_accessor().has_value() && transition.succession() != nullptr)
        mark(*transition.transition_link_member_accessor().add_member_element().relationship);
    if (!transition.source_member_accessor().has_value())
        if (Feature* previous = find_previous_feature(transition))
            mark(*transition.source_member_accessor().set_member_element(*previous).relationship);
}

void add_succession_ends(SuccessionAsUsage& succession) {
    auto ends = declared_ends_accessor(succession);
    const std::uint32_t count = ends.size();
    if (count >= 2) return;
    if (count == 0 && succession.owned_relationship_list().size() != 0) return;
    if (auto made = ends.emplace(0)) made->relationship->set_is_implied(true);
    if (count == 0)
        if (auto made = ends.emplace_back()) made->relationship->set_is_implied(true);
}

void reference_succession_ends(SuccessionAsUsage& succession) {
    auto ends = ends_of(succession);
    if (!ends.empty())
        if (auto* end = as<Feature>(ends[0]); end != nullptr && end->owned_reference_subsetting() == nullptr)
            if (Feature* source = succession_source(succession)) add_reference_subsetting(*end, *source);
    if (ends.size() >= 2)
        if (auto* end = as<Feature>(ends[1]); end != nullptr && end->owned_reference_subsetting() == nullptr)
            if (Feature* next = find_next_feature(succession)) add_reference_subsetting(*end, *next);
}

/// The feature an end stands for: the one it references, else itself.
Feature* end_node(Element* end) {
    auto* feature = as<Feature>(end);
    if (feature == nullptr) return nullptr;
    Feature* referenced = feature->referenced_feature();
    return referenced != nullptr ? referenced : feature;
}

void specialize_node_link(SuccessionAsUsage& succession, Feature* node, Types node_kind,
                          stdlib::ImplicitSpecializationKind role, const stdlib::Cached& cache) {
    if (node == nullptr || node->type_id() != node_kind) return;
    auto* link = as<Feature>(cache.implicit_supertype_for(succession.type_id(), role));
    if (link == nullptr) return;
    std::array<Feature*, 2> chain{node, link};
    auto created =
        detail::RelatedElements::push_back_chain({&succession, &succession.heritage()}, Types::Specialization, chain);
    mark_created_by_analysis(*created.relationship);
    if (created.element != nullptr) created.element->set_sema_state(SemaState::Scoped);
}

}  // namespace

Feature* find_previous_feature(const Feature& usage) {
    const auto* owner = as<Type>(usage.owner_link());
    if (owner == nullptr) return nullptr;
    const bool in_behaviour = is_behaviour_like(usage.owning_type());
    Feature* candidate = nullptr;
    const auto& list = owner->owned_relationship_list();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::Membership)) continue;
        Element* member = list.element_at(i);
        if (member == &usage) return candidate;
        auto* feature = as<Feature>(member);
        if (feature == nullptr || is_connector_kind(feature->type_id())) continue;
        if (in_behaviour && is_subtype_kind(kinds[i], Types::FeatureMembership) && feature->is_directed()) continue;
        if (feature->type_id() == Types::FlowUsage || feature->type_id() == Types::SuccessionFlowUsage) {
            if (is_flow_without_ends(*feature)) candidate = feature;
            continue;
        }
        candidate = feature;
    }
    return candidate;
}

Feature* find_next_feature(const Feature& usage) {
    const Type* owner = usage.owning_type();
    if (owner == nullptr) return nullptr;
    bool seen = false;
    const auto& list = owner->owned_relationship_list();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        auto* feature = as<Feature>(list.element_at(i));
        if (feature == nullptr) continue;
        if (seen) return feature;
        seen = feature == &usage;
    }
    return nullptr;
}

Feature* succession_source(const Feature& feature) {
    if (const auto* transition = as<TransitionUsage>(feature.owner_link());
        transition != nullptr && transition->succession() == &feature)
        return transition->source_member() != nullptr ? as<Feature>(transition->source_member()->related_element())
                                                      : nullptr;
    return find_previous_feature(feature);
}

void complete_connection_ends(Type& type) {
    if (auto* transition = as<TransitionUsage>(&type)) complete_transition_usage(*transition);
    if (auto* succession = as<SuccessionAsUsage>(&type)) {
        add_succession_ends(*succession);
        reference_succession_ends(*succession);
    }
}

void add_control_node_specializations(Type& type, const stdlib::Cached& cache) {
    auto* succession = as<SuccessionAsUsage>(&type);
    if (succession == nullptr) return;
    auto ends = ends_of(*succession);
    Feature* source = !ends.empty() ? end_node(ends[0]) : succession_source(*succession);
    specialize_node_link(*succession, source, Types::DecisionNode, stdlib::ImplicitSpecializationKind::decision, cache);
    Feature* target = ends.size() >= 2 ? end_node(ends[1]) : find_next_feature(*succession);
    specialize_node_link(*succession, target, Types::MergeNode, stdlib::ImplicitSpecializationKind::merge, cache);
}

}  // namespace radude::sysml
