// Rules on flows and feature values: a flow's single payload, a flow end's
// single nested feature, and feature values that override a bound value or
// initialize a feature that cannot change.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/derived_properties.hpp>

#include <boost/container/small_vector.hpp>

#include <array>
#include <algorithm>

namespace radude::sysml::rules {

namespace {

const StringID& is_initial_code() {
    static const StringID code("feature-value-is-initial");
    return code;
}

// Appends the features `feature` redefines directly that `list` lacks.
template <class List>
void add_redefined_features(List& list, const Feature& feature) {
    const auto& heritage = feature.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::Redefinition) continue;
        // A redefinition of something that is not a feature (a damaged model) is passed over.
        const auto* redefined = as<Feature>(heritage.elements()[i]);
        if (redefined == nullptr || std::find(list.begin(), list.end(), redefined) != list.end()) continue;
        list.push_back(redefined);
    }
}

}  // namespace

RuleDescriptor FlowPayloadFeature::descriptor() {
    return make_descriptor("flow-payload-feature", documentation("flow-payload-feature"));
}

void FlowPayloadFeature::check(const Flow& flow, RuleContext& context) const {
    const Element* first = flow.payload_feature();
    const auto& list = flow.owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (list.element_types()[i] != Types::PayloadFeature) continue;
        const Element* element = list.elements()[i];
        if (element == nullptr) continue;
        if (first == nullptr) {
            first = element;
            continue;
        }
        DiagnosticArgs args = at_node(*element);
        args.related_information.push_back(note_at(*first, "First payload declared here"));
        context.report(std::move(args), "Flow may own at most one payload");
    }
}

RuleDescriptor FlowEndNestedFeature::descriptor() {
    return make_descriptor("flow-end-nested-feature", documentation("flow-end-nested-feature"));
}

void FlowEndNestedFeature::check(const FlowEnd& end, RuleContext& context) const {
    static const RuleKinds memberships = kinds_of<FeatureMembership>();
    const Element* first = report_duplicate_relationships(end.owned_relationship_list(), context,
                                                          "Flow must have a single nested feature", "nested feature",
                                                          memberships);
    if (first == nullptr) context.report(at_node(end), "Flow must have a single nested feature");
}

RuleDescriptor FeatureValueOverriding::descriptor() {
    static const std::array<RuleCode, 1> extra{
        RuleCode{is_initial_code(), std::nullopt, documentation("feature-value-is-initial")}};
    return make_descriptor("feature-value-overriding", documentation("feature-value-overriding"), extra);
}

void FeatureValueOverriding::check(const FeatureValue& value, RuleContext& context) const {
    const Feature* feature = feature_with_value(value);
    if (feature == nullptr) return;
    // An argument of an invocation redefines a parameter of the invoked
    // function; the invocation rules check that redefinition.
    if (is<InvocationExpression>(feature->owning_type())) return;

    boost::container::small_vector<const Feature*, 32> redefined;
    add_redefined_features(redefined, *feature);
    for (std::size_t i = 0; i < redefined.size(); ++i) add_redefined_features(redefined, *redefined[i]);

    DiagnosticArgs args = at_node(value);
    for (const Feature* general : redefined) {
        const Relationship* bound = general->feature_value_member();
        if (bound == nullptr || bound->get_header(header::is_default) != 0) continue;
        args.related_information.push_back(note_at(*bound, "Redefined binding feature value here"));
    }
    if (!args.related_information.empty()) context.report(std::move(args), "Cannot override a binding feature value");

    if (value.get_header(header::is_initial) != 0 && !is_variable_feature(*feature))
        context.report(with_code(at_field(value, "is_initial"), is_initial_code()),
                       "Non-`variable` features cannot be initialized");
}

}  // namespace radude::sysml::rules
