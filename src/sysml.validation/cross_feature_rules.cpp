// Rules on cross subsettings and cross features: an end crosses, through a
// chain of two features starting at the opposite end, the feature whose
// values it must match.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/membership_walk.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <vector>

namespace radude::sysml::rules {

namespace {

const StringID& crossing_feature_code() {
    static const StringID code("cross-subsetting-crossing-feature");
    return code;
}
const StringID& cross_feature_type_code() {
    static const StringID code("feature-cross-feature-type");
    return code;
}
const StringID& crossing_specialization_code() {
    static const StringID code("feature-crossing-specialization");
    return code;
}
const StringID& end_multiplicity_code() {
    static const StringID code("feature-end-multiplicity");
    return code;
}
const StringID& owned_cross_subsetting_code() {
    static const StringID code("feature-owned-cross-subsetting");
    return code;
}

// The chaining relationships of a feature, in order.
std::vector<const Relationship*> chainings(const Feature& feature) {
    std::vector<const Relationship*> out;
    const auto& list = feature.type_relationships();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.relationship_types()[i] == Types::FeatureChaining)
            if (const auto* relationship = as<Relationship>(list.relationships()[i])) out.push_back(relationship);
    return out;
}

// The end features of a type, owned and inherited (redefined ones hidden),
// up to the third.
std::vector<const Feature*> end_features(const Type& type) {
    std::vector<const Feature*> ends;
    MembershipWalkOptions options;
    options.inherited = WalkMode::OwnThenOther;
    ReferenceContext seen;
    visit_memberships(
        type, options,
        [&](Membership&, Element& element) {
            const auto* feature = as<Feature>(&element);
            if (feature != nullptr && feature->is_end()) ends.push_back(feature);
            return ends.size() >= 3;
        },
        &seen);
    return ends;
}

bool only_implied_heritage(const Feature& feature) {
    const auto& heritage = feature.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i)
        if (const auto* relationship = as<Relationship>(heritage.relationships()[i]); relationship != nullptr &&
                                                                                     !relationship->is_implied())
            return false;
    return true;
}

// The types a feature is typed by, own and inherited, each once.
std::vector<const Type*> typed_by(const Feature& feature) {
    std::vector<const Type*> types;
    auto stream = heritage_stream(feature, HeritageOptions{true, true, true});
    while (const Type* type = first_typing(stream))
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    return types;
}

bool same_set(const std::vector<const Type*>& a, const std::vector<const Type*>& b) {
    if (a.size() != b.size()) return false;
    return std::all_of(a.begin(), a.end(), [&](const Type* t) { return std::find(b.begin(), b.end(), t) != b.end(); });
}

}  // namespace

RuleDescriptor CrossSubsettingChain::descriptor() {
    static const std::array<RuleCode, 1> extra{
        RuleCode{crossing_feature_code(), std::nullopt, documentation("cross-subsetting-crossing-feature")}};
    return make_descriptor("cross-subsetting-crossed-feature", documentation("cross-subsetting-crossed-feature"),
                           extra);
}

void CrossSubsettingChain::check(const CrossSubsetting& subsetting, RuleContext& context) const {
    const Feature* crossing = subsetting.crossing_feature();
    const Feature* crossed = subsetting.crossed_feature();
    if (crossing == nullptr || crossed == nullptr || is_placeholder(*crossed)) return;
    // A cross subsetting that analysis made for an end is built to this
    // shape; only what the model states is judged.
    if (subsetting.is_implied()) return;
    const Type* owner = crossing->is_end() ? crossing->owning_type() : nullptr;
    std::vector<const Feature*> ends;
    if (owner != nullptr) {
        ends = end_features(*owner);
        const auto chain = chainings(*crossed);
        if (chain.size() != 2) {
            context.report(at_node(subsetting), "Cross subsetting must chain exactly 2 features");
        } else if (ends.size() == 2) {
            const Feature* opposite = ends[0] != crossing ? ends[0] : ends[1];
            const Relationship* first = chain.front();
            const Element* start = first->related_element();
            // An unresolved start of the chain is reported by resolution.
            if (start != nullptr && !is_placeholder(*start) && start != opposite) {
                if (crossed->parent() == &subsetting) {
                    context.report(at_node(*first), "Cross subsetting must chain through an opposite end feature");
                } else {
                    DiagnosticArgs args = at_node(subsetting);
                    auto note = note_at(*first, "First chaining declared here");
                    note.segment = DocumentSegment::from_node_field(*first, "target", 0);
                    args.related_information.push_back(std::move(note));
                    context.report(std::move(args), "Cross subsetting must chain through an opposite end feature");
                }
            }
        }
    }
    if (owner == nullptr || ends.size() < 2)
        context.report(with_code(at_node(subsetting), crossing_feature_code()),
                       "Cross subsetting must be owned by one of two or more end features");
}

RuleDescriptor CrossFeatureSemantics::descriptor() {
    static const std::array<RuleCode, 4> extra{
        RuleCode{cross_feature_type_code(), std::nullopt, documentation("feature-cross-feature-type")},
        RuleCode{crossing_specialization_code(), std::nullopt, documentation("feature-crossing-specialization")},
        RuleCode{end_multiplicity_code(), std::nullopt, documentation("feature-end-multiplicity")},
        RuleCode{owned_cross_subsetting_code(), std::nullopt, documentation("feature-owned-cross-subsetting")}};
    return make_descriptor("feature-cross-feature-specialization",
                           documentation("feature-cross-feature-specialization"), extra);
}

void CrossFeatureSemantics::check(const Feature& feature, RuleContext& context) const {
    report_duplicate_heritage(feature, context, Types::CrossSubsetting, "cross subsetting",
                              owned_cross_subsetting_code());

    if (feature.is_end()) {
        const MultiplicityRange* range = declared_multiplicity(feature);
        if (range != nullptr && range->has_cached_bounds()) {
            const auto upper = range->cached_upper_bound();
            if (!(range->cached_lower_bound() == 1 && upper && *upper == 2)) {
                const Element* bounds = range->bounds_expression();
                context.report(with_code(at_node(bounds != nullptr ? *bounds : static_cast<const Element&>(*range)),
                                         end_multiplicity_code()),
                               "End feature must have a multiplicity of [1..1], not {}",
                               format_range(range->cached_bounds()));
            }
        }
    }

    const Feature* crossing = cross_feature(feature);
    if (crossing == nullptr || is_placeholder(*crossing)) return;
    const Feature* owned = cross_feature_or_member(feature);
    const CrossSubsetting* own_subsetting = owned_cross_subsetting(feature);
    // Where a finding about the cross feature goes.
    const auto cross_location = [&] {
        if (own_subsetting != nullptr && !own_subsetting->is_implied()) return at_field(*own_subsetting, "target");
        return at_node(owned != nullptr ? static_cast<const Element&>(*owned) : static_cast<const Element&>(feature));
    };

    if (crossing != owned) {
        DiagnosticArgs args = cross_location();
        const auto& heritage = feature.heritage();
        for (std::uint32_t i = 0; i < heritage.size(); ++i) {
            if (heritage.relationship_types()[i] != Types::Redefinition) continue;
            const auto* relationship = as<Relationship>(heritage.relationships()[i]);
            const auto* redefined = as<Feature>(heritage.elements()[i]);
            if (relationship == nullptr || redefined == nullptr || is_placeholder(*redefined)) continue;
            const Feature* general = cross_feature(*redefined);
            if (general == nullptr || is_placeholder(*general) || specializes(*crossing, *general)) continue;
            args.related_information.push_back(
                note_at(*general, fmt::format("Does not conform to {}", qualified_name(*general))));
            auto redefined_note =
                relationship->is_implied()
                    ? note_at_name(*redefined, fmt::format("{} is implicitly redefined", qualified_name(*redefined)))
                    : note_at(*relationship, fmt::format("{} is redefined here", qualified_name(*redefined)));
            if (!relationship->is_implied())
                redefined_note.segment = DocumentSegment::from_node_field(*relationship, "target", 0);
            redefined_note.depth = 1;
            args.related_information.push_back(std::move(redefined_note));
        }
        if (!args.related_information.empty())
            context.report(std::move(args), "Cross feature must specialize redefined end cross features");
    }

    if (!(crossing == owned && only_implied_heritage(*owned))) {
        auto own_types = typed_by(feature);
        auto cross_types = typed_by(*crossing);
        if (!same_set(own_types, cross_types) &&
            !same_set(most_specific_types(own_types), most_specific_types(cross_types)))
            context.report(with_code(cross_location(), cross_feature_type_code()),
                           "Cross feature must have same types as its feature");
    }
    if (feature.is_end() && owned != nullptr && owned != crossing) {
        if (const CrossSubsetting* subsetting = owned_cross_subsetting(feature)) {
            DiagnosticArgs args = with_code(at_node(*subsetting), crossing_specialization_code());
            args.related_information.push_back(note_at(*owned, "Owned cross feature declared here"));
            context.report(std::move(args), "Must cross the owned cross feature");
        }
    }
}

}  // namespace radude::sysml::rules
