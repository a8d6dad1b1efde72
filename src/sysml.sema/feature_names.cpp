// Naming features after the features they stand for.

#include "radude/sysml.sema/feature_names.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/redefinition_map.hpp>

namespace radude::sysml {

namespace {

/// The target of the first heritage entry of `kind` whose target is a
/// feature; none when that target is a placeholder.
Feature* first_target(const Feature& feature, Types kind) {
    const auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != kind) continue;
        auto* target = as<Feature>(list.element_at(i));
        if (target == nullptr) continue;
        return is_placeholder(*target) ? nullptr : target;
    }
    return nullptr;
}

bool owned_through(const Element& element, Types kind) {
    const Element* parent = element.parent();
    return parent != nullptr && parent->type_id() == kind;
}

Feature* performed(const Feature& feature) {
    Feature* target = first_target(feature, Types::ReferenceSubsetting);
    if (target == nullptr) return nullptr;
    auto* end = const_cast<Feature*>(&feature_target(*target));
    bool fits = false;
    switch (feature.type_id()) {
    case Types::PerformActionUsage: fits = is<ActionUsage>(*end); break;
    case Types::ExhibitStateUsage: fits = is_any<StateUsage, ExhibitStateUsage>(*end); break;
    case Types::IncludeUseCaseUsage: fits = is_any<UseCaseUsage, IncludeUseCaseUsage>(*end); break;
    default: break;
    }
    return fits && end != &feature ? end : nullptr;
}

}  // namespace

Feature* naming_feature(const Feature& feature) {
    if (!is<Usage>(feature)) return first_target(feature, Types::Redefinition);
    // The payload parameter of a transition is named after the payload of
    // its trigger.
    if (const auto* transition = as<TransitionUsage>(feature.owner_link());
        transition != nullptr && feature.type_id() == Types::ReferenceUsage &&
        transition->payload_member() == feature.parent()) {
        const AcceptActionUsage* trigger = transition->trigger_action();
        ReferenceUsage* payload = trigger != nullptr ? trigger->payload_parameter() : nullptr;
        return payload != nullptr && !is_placeholder(*payload) ? payload : nullptr;
    }
    if (Feature* source = performed(feature)) return source;
    // A constraint required, assumed, verified or framed by reference, and
    // a rendering rendered by reference, are named after the feature at the
    // end of the reference.
    const bool by_reference =
        (is<ConstraintUsage>(feature) &&
         (owned_through(feature, Types::RequirementConstraintMembership) ||
          owned_through(feature, Types::RequirementVerificationMembership) ||
          owned_through(feature, Types::FramedConcernMembership))) ||
        (feature.type_id() == Types::RenderingUsage && owned_through(feature, Types::ViewRenderingMembership));
    if (by_reference)
        if (Feature* target = first_target(feature, Types::ReferenceSubsetting))
            return const_cast<Feature*>(&feature_target(*target));
    if (owned_through(feature, Types::VariantMembership))
        if (Feature* source = first_target(feature, Types::ReferenceSubsetting)) return source;
    return first_target(feature, Types::Redefinition);
}

void name_from_naming_source(Feature& feature) {
    if (feature.declared_name() || feature.declared_short_name()) return;
    Feature* source = naming_feature(feature);
    if (source == nullptr || source == &feature) return;
    feature.set_name(source->name());
    feature.set_short_name(source->short_name());
}

void register_redefinition(Relationship& redefinition) {
    auto* redefining = as<Feature>(redefinition.parent());
    const auto targets = redefinition.target();
    auto* redefined = targets.empty() ? nullptr : as<Feature>(targets[0]);
    if (redefining == nullptr || redefined == nullptr || is_placeholder(*redefined)) return;
    if (redefined->parent() == &redefinition) redefined = const_cast<Feature*>(&feature_target(*redefined));
    Type* owner = redefining->owning_type();
    Type* general = redefined->owning_type();
    if (owner == nullptr || general == nullptr) return;
    if (auto name = redefined->name()) owner->redefinition_map().insert(*name, general);
    if (auto short_name = redefined->short_name()) owner->redefinition_map().insert(*short_name, general);
}

}  // namespace radude::sysml
