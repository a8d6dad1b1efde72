// Attributes hold data, so whatever they inherit must be referential; an
// occurrence is at most one individual, and an individual occurrence usage is
// typed by an individual definition.

#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <utility>
#include <vector>

namespace radude::sysml::rules {

namespace {

bool is_attribute_kind(const Element& element) noexcept {
    return is_any<AttributeUsage, AttributeDefinition>(element);
}

// Expressions, the calculations and constraints of the systems language
// (requirements and cases among them) included.
bool is_expression_kind(const Element& element) {
    static const RuleKinds kinds = kinds_of<Expression>() | kinds_of<CalculationUsage>() | kinds_of<ConstraintUsage>();
    return kinds.test(static_cast<std::size_t>(element.type_id()));
}

// A composite feature and the index of the heritage entry it came through.
using Candidate = std::pair<const Feature*, std::uint32_t>;

// Appends the public and protected composite features that `type` owns,
// expressions apart (their results are not parts of anything).
void collect_composites(const Type& type, std::uint32_t index, boost::container::small_vector<Candidate, 16>& out) {
    const auto& owned = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        if (!is_subtype_kind(owned.relationship_types()[i], Types::FeatureMembership)) continue;
        const Element* relationship = owned.relationships()[i];
        if (relationship == nullptr || visibility(static_cast<const Relationship&>(*relationship)) == VisibilityKind::Private)
            continue;
        const auto* feature = as<Feature>(owned.elements()[i]);
        if (feature == nullptr || is_expression_kind(*feature) || !feature->is_composite()) continue;
        out.emplace_back(feature, index);
    }
}

// Calls `f(feature)` for each feature the type owns through a feature membership.
template <class F>
void for_each_owned_feature(const Type& type, F&& f) {
    const auto& owned = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        if (!is_subtype_kind(owned.relationship_types()[i], Types::FeatureMembership)) continue;
        if (const auto* feature = as<Feature>(owned.elements()[i])) f(*feature);
    }
}

// The features of the type, its own first and then those of its heritage,
// less those a feature met earlier redefines.
std::vector<const Feature*> effective_features(const Type& type) {
    std::vector<const Feature*> out;
    boost::unordered_flat_set<const Feature*> redefined;
    auto meet = [&](const Feature& feature) {
        if (redefined.contains(&feature)) return;
        out.push_back(&feature);
        const auto& heritage = feature.heritage();
        for (std::uint32_t i = 0; i < heritage.size(); ++i)
            if (heritage.relationship_types()[i] == Types::Redefinition)
                if (const auto* general = as<Feature>(heritage.elements()[i])) redefined.insert(general);
    };
    for_each_owned_feature(type, meet);
    auto stream = heritage_stream(type);
    while (auto entry = stream.next())
        if (entry->target != nullptr) for_each_owned_feature(*entry->target, meet);
    return out;
}

void check_attribute_features_referential(const Type& element, RuleContext& context, std::string_view explicit_message,
                                          std::string_view implicit_message) {
    boost::container::small_vector<Candidate, 16> candidates;
    const auto& heritage = element.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        const auto* general = as<Type>(heritage.elements()[i]);
        if (general == nullptr || is_placeholder(*general)) continue;
        if (general->type_id() == Types::Feature) general = &feature_target(static_cast<const Feature&>(*general));
        if (is_attribute_kind(*general)) continue;
        collect_composites(*general, i, candidates);
        auto stream = heritage_stream(*general);
        while (auto entry = stream.next()) {
            if (entry->target == nullptr) continue;
            if (is_attribute_kind(*entry->target)) {
                stream.prune();
                continue;
            }
            collect_composites(*entry->target, i, candidates);
        }
    }
    if (candidates.empty()) return;

    std::vector<Candidate> effective;
    for (const Feature* feature : effective_features(element)) {
        for (const Candidate& candidate : candidates) {
            if (candidate.first != feature) continue;
            effective.push_back(candidate);
            break;
        }
    }
    for (std::uint32_t j = 0; j < heritage.size(); ++j) {
        DiagnosticArgs args;
        for (const Candidate& candidate : effective)
            if (candidate.second == j)
                args.related_information.push_back(note_at(*candidate.first, "Inherited feature is composite"));
        if (args.related_information.empty()) continue;
        const auto* relationship = as<Relationship>(heritage.relationships()[j]);
        if (relationship == nullptr) continue;
        DiagnosticArgs report = at_node(*relationship);
        report.related_information = std::move(args.related_information);
        context.report(std::move(report), "{}", relationship->is_implied() ? implicit_message : explicit_message);
    }
}

// The individual occurrence definitions that type the usage, directly or
// through the features it specializes, in walk order. `unresolved` is set
// when a typing names nothing known yet.
boost::container::small_vector<const OccurrenceDefinition*, 32> individual_definitions(const Feature& usage,
                                                                                     bool* unresolved = nullptr) {
    boost::container::small_vector<const OccurrenceDefinition*, 32> out;
    auto stream = heritage_stream(usage);
    while (auto entry = stream.next()) {
        if (entry->relationship_kind == Types::CrossSubsetting) {
            stream.prune();
            continue;
        }
        if (entry->relationship_kind != Types::FeatureTyping && entry->relationship_kind != Types::ConjugatedPortTyping)
            continue;
        if (unresolved != nullptr && entry->target != nullptr && is_placeholder(*entry->target)) *unresolved = true;
        const auto* definition = as<OccurrenceDefinition>(entry->target);
        if (definition != nullptr && definition->is_individual()) out.push_back(definition);
    }
    return out;
}

}  // namespace

RuleDescriptor AttributeDefinitionFeatures::descriptor() {
    return make_descriptor("attribute-definition-features", documentation("attribute-definition-features"));
}
void AttributeDefinitionFeatures::check(const AttributeDefinition& element, RuleContext& context) const {
    check_attribute_features_referential(element, context,
                                         "Features inherited by an attribute definition must be referential",
                                         "Features implicitly inherited by an attribute definition must be referential");
}

RuleDescriptor AttributeUsageFeatures::descriptor() {
    return make_descriptor("attribute-usage-features", documentation("attribute-usage-features"));
}
void AttributeUsageFeatures::check(const AttributeUsage& element, RuleContext& context) const {
    check_attribute_features_referential(element, context, "Features inherited by an attribute usage must be referential",
                                         "Features implicitly inherited by an attribute usage must be referential");
}

RuleDescriptor OccurrenceUsageIndividualDefinition::descriptor() {
    return make_descriptor("occurrence-usage-individual-definition",
                           documentation("occurrence-usage-individual-definition"));
}
void OccurrenceUsageIndividualDefinition::check(const OccurrenceUsage& element, RuleContext& context) const {
    auto definitions = individual_definitions(element);
    if (definitions.size() < 2) return;
    // Only the most specific definitions count: one that another specializes adds nothing.
    boost::container::small_vector<const OccurrenceDefinition*, 32> specific;
    for (const OccurrenceDefinition* d : definitions) {
        bool general = false;
        for (const OccurrenceDefinition* other : definitions)
            if (other != d && specializes(*other, *d)) general = true;
        if (!general) specific.push_back(d);
    }
    if (specific.size() < 2) return;
    DiagnosticArgs args = at_node(element);
    for (const OccurrenceDefinition* d : specific) args.related_information.push_back(note_at_name(*d, "Individual definition here"));
    context.report(std::move(args), "Occurrence definition may have at most one individual occurrence definition");
}

RuleDescriptor OccurrenceUsageIndividualUsage::descriptor() {
    return make_descriptor("occurrence-usage-individual-usage", documentation("occurrence-usage-individual-usage"));
}
void OccurrenceUsageIndividualUsage::check(const OccurrenceUsage& element, RuleContext& context) const {
    if (!element.is_individual()) return;
    // A typing that does not resolve is reported by name resolution.
    bool unresolved = false;
    if (!individual_definitions(element, &unresolved).empty() || unresolved) return;
    context.report(at_node(element), "Individual occurrence usage must have an individual definition");
}

}  // namespace radude::sysml::rules
