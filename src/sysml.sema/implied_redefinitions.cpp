// Positional redefinition of inherited ends, parameters and results.

#include "radude/sysml.sema/implied_redefinitions.hpp"

#include "radude/sysml.sema/implicit_specializations.hpp"

#include "radude/sysml.sema/feature_names.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <boost/container/small_vector.hpp>

namespace radude::sysml {

namespace {

struct RelatedFeatures {
    boost::container::small_vector<Feature*, 8> ends;
    boost::container::small_vector<Feature*, 8> parameters;
    Feature* result = nullptr;
    Feature* objective = nullptr;
};

bool is_behaviour(const Type& type) {
    return is_any<Behavior, Step>(type) || is_any<ActionUsage, ActionDefinition>(type) ||
           is_any<ConstraintUsage, ConstraintDefinition>(type) || is_any<Invariant, Expression>(type);
}

bool is_parameter_membership(Types kind) {
    return kind == Types::ParameterMembership || kind == Types::ReturnParameterMembership ||
           kind == Types::SubjectMembership || kind == Types::ActorMembership || kind == Types::StakeholderMembership;
}

/// Adds the type's owned ends and parameters beyond the positions already
/// filled; true when its supertypes should be visited too.
bool collect(const Type& type, RelatedFeatures& record, bool ends, bool parameters) {
    const std::size_t known_ends = record.ends.size();
    const std::size_t known_parameters = record.parameters.size();
    std::size_t end_index = 0;
    std::size_t parameter_index = 0;
    const bool behaviour = is_behaviour(type);
    const auto& children = type.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        auto* feature = as<Feature>(children.element_at(i));
        if (feature == nullptr || is_placeholder(*feature)) continue;
        if (kinds[i] == Types::ObjectiveMembership) {
            if (record.objective == nullptr) record.objective = feature;
            continue;
        }
        if (ends && (kinds[i] == Types::EndFeatureMembership || feature->type_id() == Types::FlowEnd ||
                     feature->is_end())) {
            if (end_index++ >= known_ends) record.ends.push_back(feature);
            continue;
        }
        if (parameters && behaviour && (is_parameter_membership(kinds[i]) || feature->is_directed())) {
            if (kinds[i] == Types::ReturnParameterMembership) {
                if (record.result == nullptr) record.result = feature;
            } else if (parameter_index++ >= known_parameters) {
                record.parameters.push_back(feature);
            }
        }
    }
    return ends || behaviour || record.objective == nullptr;
}

/// Open: its heritage is empty or starts with an implied relationship.
bool is_open(const Feature& feature) {
    const auto& list = feature.heritage();
    return list.size() == 0 || list.relationship_at(0)->is_implied();
}

void pair_up(std::span<Feature* const> own, std::span<Feature* const> general) {
    for (std::size_t i = 0; i < own.size() && i < general.size(); ++i)
        if (is_open(*own[i]) && own[i] != general[i]) add_implied_redefinition(*own[i], *general[i]);
}

}  // namespace

bool add_implied_redefinition(Feature& feature, Feature& redefined) {
    auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::Redefinition && list.element_at(i) == &redefined) return false;
    auto created = detail::RelatedElements::create_owned_relationship(
        {&feature, &list}, {&redefined, std::nullopt, Types::Redefinition, detail::Ownership::Referenced});
    mark_implied_by_sema(*created.relationship);
    name_from_naming_source(feature);
    return true;
}

void redefine_inherited_features(Type& type) {
    RelatedFeatures own;
    collect(type, own, true, true);
    bool ends_open = false;
    for (Feature* end : own.ends) ends_open |= is_open(*end);
    bool parameters_open = own.result != nullptr;
    for (Feature* parameter : own.parameters) parameters_open |= is_open(*parameter);
    if (!ends_open && !parameters_open && own.objective == nullptr) return;

    boost::container::small_vector<Type*, 8> generals;
    const auto& list = type.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == Types::Conjugation || kinds[i] == Types::PortConjugation) {
            generals.clear();
            if (auto* general = as<Type>(list.element_at(i))) generals.push_back(general);
            break;
        }
        if (auto* general = as<Type>(list.element_at(i))) generals.push_back(general);
    }
    for (Type* general : generals) {
        if (auto* feature = as<Feature>(general)) general = const_cast<Feature*>(&feature_target(*feature));
        if (general == &type || is_placeholder(*general)) continue;
        RelatedFeatures inherited;
        if (collect(*general, inherited, ends_open, parameters_open)) {
            auto stream = heritage_stream(*general);
            while (auto supertype = stream.next()) {
                if (supertype->target == &type) continue;
                if (!collect(*supertype->target, inherited, ends_open, parameters_open)) stream.prune();
            }
        }
        if (ends_open) pair_up(own.ends, inherited.ends);
        if (parameters_open) pair_up(own.parameters, inherited.parameters);
        if (own.result != nullptr && inherited.result != nullptr && own.result != inherited.result)
            add_implied_redefinition(*own.result, *inherited.result);
        if (own.objective != nullptr && inherited.objective != nullptr && own.objective != inherited.objective)
            add_implied_redefinition(*own.objective, *inherited.objective);
    }
}

namespace {

/// The payload feature of a flow or flow usage, if it has one.
PayloadFeature* flow_payload(const Element& element) {
    if (const auto* flow = as<Flow>(&element)) return flow->payload_feature();
    if (const auto* usage = as<FlowUsage>(&element)) return usage->payload_feature();
    return nullptr;
}

}  // namespace

void redefine_flow_payload(Type& flow) {
    PayloadFeature* payload = flow_payload(flow);
    if (payload == nullptr) return;
    // The redefinitions go into the payload's heritage, so the flow's list
    // stays as it is while it is walked.
    const auto& list = flow.heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const Element* general = list.element_at(i);
        if (general == nullptr || general == &flow || is_placeholder(*general)) continue;
        if (PayloadFeature* other = flow_payload(*general); other != nullptr && other != payload)
            add_implied_redefinition(*payload, *other);
    }
}

}  // namespace radude::sysml
