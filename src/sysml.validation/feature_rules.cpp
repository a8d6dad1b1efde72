// Rules on features: their chainings, their reference subsettings and the
// featuring types of multiplicities.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/featuring_stream.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>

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
    report_duplicate_heritage(feature, context, Types::ReferenceSubsetting, "reference subsetting", std::nullopt);
}

RuleDescriptor ClassifierMultiplicityDomain::descriptor() {
    return make_descriptor("classifier-multiplicity-domain", documentation("classifier-multiplicity-domain"));
}

void ClassifierMultiplicityDomain::check(const Classifier& classifier, RuleContext& context) const {
    const Multiplicity* multiplicity = classifier.multiplicity();
    if (multiplicity == nullptr) return;
    auto stream = featuring_types(*multiplicity);
    if (!stream.next()) return;
    context.report(at_node(*multiplicity), "Multiplicity owned by a classifier must not have a featuring type");
}

RuleDescriptor FeatureChainingFeatureConformance::descriptor() {
    return make_descriptor("feature-chaining-feature-conformance",
                           documentation("feature-chaining-feature-conformance"));
}

void FeatureChainingFeatureConformance::check(const Feature& feature, RuleContext& context) const {
    const auto& list = feature.type_relationships();
    const Element* previous = nullptr;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (list.relationship_types()[i] != Types::FeatureChaining) continue;
        const Element* current = list.relationships()[i];
        if (current == nullptr) continue;
        const Element* before = std::exchange(previous, current);
        if (before == nullptr) continue;
        const auto* p = as<Feature>(static_cast<const Relationship*>(before)->related_element());
        const auto* c = as<Feature>(static_cast<const Relationship*>(current)->related_element());
        // An unresolved chaining feature has nothing to compare.
        if (p == nullptr || c == nullptr || is_placeholder(*p) || is_placeholder(*c)) continue;
        DiagnosticArgs args = at_node(*current);
        auto stream = featuring_types(*c);
        while (auto featuring = stream.next()) {
            const Type* t = featuring->type;
            if (t == nullptr || specializes(*p, *t)) continue;
            if (args.related_information.empty()) {
                auto target = note_at(*before, "Previous chained feature here");
                target.segment = DocumentSegment::from_node_field(*before, "target", 0);
                args.related_information.push_back(std::move(target));
                args.related_information.push_back(note_at_name(*p, "Previous chained feature declared here"));
            }
            args.related_information.push_back(note_at_name(
                *t, fmt::format("Because previous chained feature does not conform to featuring type {}",
                                qualified_name(*t))));
        }
        if (!args.related_information.empty())
            context.report(std::move(args), "Chained feature must be featured by the previous chained feature");
    }
}

RuleDescriptor FeatureMultiplicityDomain::descriptor() {
    return make_descriptor("feature-multiplicity-domain", documentation("feature-multiplicity-domain"));
}

void FeatureMultiplicityDomain::check(const Feature& feature, RuleContext& context) const {
    const Multiplicity* multiplicity = feature.multiplicity();
    if (multiplicity == nullptr) return;
    // Only a type featuring written on the multiplicity is compared. Resolution
    // gives a multiplicity its feature's featuring types by implied type
    // featurings; before it has run (a model validated without resolution)
    // the multiplicity has none yet, which is not a fault of the model.
    const Relationship* featuring = first_relationship_of(multiplicity->type_relationships(), Types::TypeFeaturing);
    if (featuring == nullptr || featuring->is_implied()) return;
    if (featuring_types_equal(feature, *multiplicity, false).equal) return;
    context.report(at_node(*multiplicity), "Multiplicity must have same featuring types as its owning feature");
}

}  // namespace radude::sysml::rules
