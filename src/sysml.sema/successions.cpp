// Succession ends and transition sources from the order of declaration.

#include "radude/sysml.sema/successions.hpp"

#include "radude/sysml.sema/featuring_types.hpp"
#include "radude/sysml.sema/navigation.hpp"

#include <radude/sysml.model/connector_ends.hpp>
#include <radude/sysml.model/related_elements.hpp>

namespace radude::sysml {

namespace {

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

}  // namespace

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
    add_implied_chain_specialization(*succession, source, Types::DecisionNode, stdlib::ImplicitSpecializationKind::decision, cache);
    Feature* target = ends.size() >= 2 ? end_node(ends[1]) : find_next_feature(*succession);
    add_implied_chain_specialization(*succession, target, Types::MergeNode, stdlib::ImplicitSpecializationKind::merge, cache);
}

}  // namespace radude::sysml
