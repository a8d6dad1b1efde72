// Flow ends, transitions and for loops.

#include "radude/sysml.sema/flow_ends.hpp"

#include "radude/sysml.sema/featuring_types.hpp"
#include "radude/sysml.sema/implied_redefinitions.hpp"

#include <radude/sysml.model/connector_ends.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <array>

namespace radude::sysml {

using Role = stdlib::ImplicitSpecializationKind;

namespace {

/// The member of the feature's first owned feature membership whose member
/// is a feature.
Feature* first_owned_feature(const Feature& feature) {
    const auto& list = feature.owned_relationship_list();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        if (auto* member = as<Feature>(list.element_at(i))) return member;
    }
    return nullptr;
}

bool has_heritage_of(const Feature& feature, std::initializer_list<Types> kinds) {
    for (Types kind : feature.heritage().relationship_types())
        for (Types wanted : kinds)
            if (kind == wanted) return true;
    return false;
}

/// The flow end's feature points out of the first end and into the others;
/// an end that subsets nothing yet subsets the feature owning what its
/// feature redefines.
void complete_flow_end(Feature& end, std::uint32_t index) {
    Feature* feature = first_owned_feature(end);
    if (feature == nullptr) return;
    feature->set_header(header::effective_direction,
                        static_cast<unsigned>(index == 0 ? FeatureDirectionKind::Out : FeatureDirectionKind::In));
    if (has_heritage_of(end, {Types::Subsetting, Types::Redefinition, Types::ReferenceSubsetting, Types::CrossSubsetting}))
        return;
    const auto& list = feature->heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::Redefinition) continue;
        auto* redefined = as<Feature>(list.element_at(i));
        if (redefined == nullptr || is_placeholder(*redefined)) continue;
        if (auto* owner = as<Feature>(redefined->owning_type())) {
            create_by_analysis(end, end.heritage(), *owner, Types::Subsetting);
            return;
        }
    }
}

}  // namespace

void redefine_library_feature(Feature& feature, Role role, const stdlib::Cached& cache, const SemaDiagnostic& report) {
    if (auto* library = as<Feature>(cache.implicit_supertype_for(feature.type_id(), role))) {
        // A feature that reaches the library feature already (through what
        // it redefines) needs no second way there.
        if (library != &feature && !specializes(feature, *library)) add_implied_redefinition(feature, *library);
        return;
    }
    // Missing or of the wrong metaclass: the general insertion reports it.
    const GeneralType request{role, Types::Redefinition};
    add_implicit_supertypes(feature, std::span(&request, 1), cache, report);
}

void add_transition_specializations(TransitionUsage& transition, const stdlib::Cached& cache,
                                    const SemaDiagnostic& report) {
    AcceptActionUsage* trigger = transition.trigger_action();
    if (trigger != nullptr) redefine_library_feature(*trigger, Role::trigger, cache, report);
    if (ActionUsage* effect = transition.effect_action()) redefine_library_feature(*effect, Role::effect, cache, report);
    ReferenceUsage* payload = transition.payload();
    ReferenceUsage* accepted = trigger != nullptr ? trigger->payload_parameter() : nullptr;
    if (payload != nullptr && accepted != nullptr) {
        std::array<Feature*, 2> chain{trigger, accepted};
        auto created = detail::RelatedElements::push_back_chain({payload, &payload->heritage()}, Types::Subsetting, chain);
        mark_created_by_analysis(*created.relationship);
        if (created.element != nullptr) created.element->set_sema_state(SemaState::Scoped);
    }
    if (ReferenceUsage* link = transition.transition_link())
        redefine_library_feature(*link, Role::transition_link, cache, report);
}

void complete_loop_variable(ForLoopActionUsage& loop, const stdlib::Cached& cache, const SemaDiagnostic& report) {
    ReferenceUsage* variable = loop.loop_variable();
    if (variable == nullptr) return;
    if (Element* membership = variable->parent(); membership != nullptr && is<FeatureMembership>(*membership))
        membership->set_header(header::visibility, static_cast<unsigned>(VisibilityKind::Protected));
    redefine_library_feature(*variable, Role::loop_variable, cache, report);
    if (ReferenceUsage* sequence = loop.seq_parameter()) create_by_analysis(*variable, variable->heritage(), *sequence, Types::Subsetting);
}

void complete_flow_ends(Type& flow, const stdlib::Cached& cache, const SemaDiagnostic& report) {
    auto ends = declared_ends_accessor(flow);
    // In a feature, the first end's own feature that redefines nothing
    // stands for that feature.
    if (auto* owner = as<Feature>(flow.owner_link())) {
        Feature* first = nullptr;
        if (!ends.empty()) {
            first = as<Feature>(ends.elements()[0]);
        } else {
            const auto& list = flow.owned_relationship_list();
            for (std::uint32_t i = 0; i < list.size() && first == nullptr; ++i)
                if (is_subtype_kind(list.relationship_types()[i], Types::FeatureMembership))
                    if (auto* member = as<Feature>(list.element_at(i)); member != nullptr && member->is_end()) first = member;
        }
        Feature* feature = first != nullptr ? first_owned_feature(*first) : nullptr;
        if (feature != nullptr && !has_heritage_of(*feature, {Types::Redefinition}) && feature != owner)
            add_implied_redefinition(*feature, *owner);
    }
    std::uint32_t index = 0;
    for (Element* element : ends.elements()) {
        auto* end = as<Feature>(element);
        if (end == nullptr || end->type_id() != Types::FlowEnd) continue;
        complete_flow_end(*end, index);
        if (index == 0) redefine_library_feature(*end, Role::source_output, cache, report);
        else if (index == 1) redefine_library_feature(*end, Role::target_input, cache, report);
        ++index;
    }
}

}  // namespace radude::sysml
