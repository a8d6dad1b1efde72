// Variation points: a variation owns only its variants, does not specialize
// another variation, and a variant membership belongs to a variation.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/type_operations.hpp>

namespace radude::sysml::rules {

namespace {

bool is_variation_element(const Element& element) {
    if (const auto* definition = as<Definition>(&element)) return is_variation(*definition);
    if (const auto* usage = as<Usage>(&element)) return is_variation(*usage);
    return false;
}

bool is_variant(const Element& element) { return is<VariantMembership>(element.parent()); }

void check_variation_owned_features(const Type& element, RuleContext& context) {
    if (!is_variation_element(element)) return;
    static const RuleKinds allowed = kinds_of<ParameterMembership>() | kinds_of<ObjectiveMembership>();
    const auto& owned = element.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const auto* membership = as<FeatureMembership>(owned.relationships()[i]);
        if (membership == nullptr || !is<Feature>(membership->member_element())) continue;
        if (allowed.test(static_cast<std::size_t>(membership->type_id()))) continue;
        context.report(at_node(*membership), "Owned features are not allowed in `variations`, did you forget `variant`?");
    }
}

void check_variation_specialization(const Type& element, RuleContext& context) {
    if (!is_variation_element(element)) return;
    if (is_variant(element)) {
        context.report(at_field(element, "is_variation"), "A `variant` cannot itself be a `variation`");
        return;
    }
    const auto& heritage = element.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        const auto* specialization = as<Specialization>(heritage.relationships()[i]);
        const Element* general = heritage.elements()[i];
        if (specialization == nullptr || general == nullptr) continue;
        if (!is<Definition>(*general) && !is<Usage>(*general)) continue;
        if (!is_variation_element(*general)) continue;
        context.report(at_node(*specialization), "A `variation` must not specialize another `variation`");
    }
}

}  // namespace

RuleDescriptor DefinitionVariationOwnedFeatureMembership::descriptor() {
    return make_descriptor("definition-variation-owned-feature-membership",
                           documentation("definition-variation-owned-feature-membership"));
}
void DefinitionVariationOwnedFeatureMembership::check(const Definition& element, RuleContext& context) const {
    check_variation_owned_features(element, context);
}

RuleDescriptor DefinitionVariationSpecialization::descriptor() {
    return make_descriptor("definition-variation-specialization", documentation("definition-variation-specialization"));
}
void DefinitionVariationSpecialization::check(const Definition& element, RuleContext& context) const {
    check_variation_specialization(element, context);
}

RuleDescriptor UsageVariationOwnedFeatureMembership::descriptor() {
    return make_descriptor("usage-variation-owned-feature-membership",
                           documentation("usage-variation-owned-feature-membership"));
}
void UsageVariationOwnedFeatureMembership::check(const Usage& element, RuleContext& context) const {
    check_variation_owned_features(element, context);
}

RuleDescriptor UsageVariationSpecialization::descriptor() {
    return make_descriptor("usage-variation-specialization", documentation("usage-variation-specialization"));
}
void UsageVariationSpecialization::check(const Usage& element, RuleContext& context) const {
    check_variation_specialization(element, context);
}

RuleDescriptor VariantMembershipOwningNamespace::descriptor() {
    return make_descriptor("variant-membership-owning-namespace", documentation("variant-membership-owning-namespace"));
}
void VariantMembershipOwningNamespace::check(const VariantMembership& membership, RuleContext& context) const {
    const Element* owner = membership.parent();
    if (owner == nullptr || is_variation_element(*owner)) return;
    context.report(at_node(membership), "A variant must be an owned member of a variation");
}

}  // namespace radude::sysml::rules
