// Rules on features: their chainings and their reference subsettings.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <fmt/format.h>

namespace radude::sysml::rules {

RuleDescriptor FeatureChainingFeatureNotOne::descriptor() {
    return make_descriptor("feature-chaining-feature-not-one", documentation("feature-chaining-feature-not-one"));
}

void FeatureChainingFeatureNotOne::check(const Feature& feature, RuleContext& context) const {
    const auto& list = feature.type_relationships();
    const Element* last = nullptr;
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (list.relationship_types()[i] != Types::FeatureChaining) continue;
        last = list.relationships()[i];
        ++count;
    }
    if (count == 1 && last != nullptr) context.report(at_node(*last), "Feature cannot have only one feature chaining");
}

RuleDescriptor FeatureChainingFeaturesNotSelf::descriptor() {
    return make_descriptor("feature-chaining-features-not-self", documentation("feature-chaining-features-not-self"));
}

void FeatureChainingFeaturesNotSelf::check(const Feature& feature, RuleContext& context) const {
    const auto& list = feature.type_relationships();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (list.relationship_types()[i] != Types::FeatureChaining || list.elements()[i] != &feature) continue;
        if (const Element* chaining = list.relationships()[i]) context.report(at_node(*chaining), "Feature cannot chain itself");
    }
}

RuleDescriptor FeatureOwnedReferenceSubsetting::descriptor() {
    return make_descriptor("feature-owned-reference-subsetting", documentation("feature-owned-reference-subsetting"));
}

void FeatureOwnedReferenceSubsetting::check(const Feature& feature, RuleContext& context) const {
    const auto& heritage = feature.heritage();
    const Element* first = nullptr;
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::ReferenceSubsetting) continue;
        const Element* relationship = heritage.relationships()[i];
        if (relationship == nullptr) continue;
        if (first == nullptr) {
            first = relationship;
            continue;
        }
        DiagnosticArgs args = at_node(*relationship);
        args.related_information.push_back(note_at(*first, "Previous reference subsetting here"));
        context.report(std::move(args), "At most one {} is allowed", "reference subsetting");
    }
}

}  // namespace radude::sysml::rules
