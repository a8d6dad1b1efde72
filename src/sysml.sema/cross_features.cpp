// Cross features of end features.

#include "radude/sysml.sema/cross_features.hpp"

#include "radude/sysml.sema/featuring_types.hpp"

#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/featuring_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <array>
#include <vector>

namespace radude::sysml {

namespace {

/// A new feature owned by `owner` through a new implied relationship of
/// `kind`; both are complete at once, so analysis never schedules them.
Feature& create_owned_feature(Feature& owner, Types kind) {
    auto created = detail::RelatedElements::create_owned_element({&owner, &owner.owned_relationship_list()},
                                                                 Types::Feature, kind);
    created.relationship->set_is_implied(true);
    created.relationship->set_sema_state(SemaState::PostTransformed);
    created.element->set_sema_state(SemaState::PostTransformed);
    return cast<Feature>(*created.element);
}

/// The cross feature the end owns: the one written on it, else the member
/// of its first plain owning membership that is an ordinary feature (one
/// that analysis created does not count).
Feature* owned_cross(const Feature& feature) {
    if (Feature* owned = feature.owned_cross_feature()) return owned;
    const auto& body = feature.owned_relationship_list();
    auto kinds = body.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::OwningMembership || body.relationship_at(i)->is_implied() ||
            !is_owned_feature_kind(body.element_types()[i]))
            continue;
        return as<Feature>(body.element_at(i));
    }
    return nullptr;
}

/// The types of the feature's typings, explicit and implied.
std::vector<Type*> typings(const Feature& feature) {
    std::vector<Type*> out;
    const auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::FeatureTyping && kinds[i] != Types::ConjugatedPortTyping) continue;
        auto* type = as<Type>(list.element_at(i));
        if (type != nullptr && !is_placeholder(*type)) out.push_back(type);
    }
    return out;
}

std::vector<Type*> featurings(const Feature& feature) {
    std::vector<Type*> out;
    auto stream = featuring_types(feature);
    while (auto featuring = stream.next())
        if (featuring->type != nullptr && !is_placeholder(*featuring->type)) out.push_back(featuring->type);
    return out;
}

bool has_type_featuring(const Feature& feature) {
    for (Types kind : feature.type_relationships().relationship_types())
        if (kind == Types::TypeFeaturing) return true;
    return false;
}

/// The end features of a type in member order: its declared ends, then the
/// members of its other memberships that are ends.
std::vector<Feature*> end_features(Type& type) {
    std::vector<Feature*> out;
    auto visit = [&](const GenericRelatedElements& list) {
        auto kinds = list.relationship_types();
        for (std::uint32_t i = 0; i < kinds.size(); ++i) {
            if (!is_subtype_kind(kinds[i], Types::Membership)) continue;
            auto* member = as<Feature>(list.element_at(i));
            if (member != nullptr && member->is_end()) out.push_back(member);
        }
    };
    if (auto* connector = as<Connector>(&type)) visit(connector->declared_ends());
    if (auto* usage = as<ConnectorAsUsage>(&type)) visit(usage->declared_ends());
    visit(type.owned_relationship_list());
    return out;
}

/// Types the cross feature by the other ends and returns the cartesian
/// feature standing for them when there are more than one (none otherwise).
Feature* resolve_cross_cartesian_feature(Feature& end, Feature& cross, bool subsetted, bool featured,
                                         const SemaDiagnostic& report) {
    Type* owning = end.owning_type();
    if (owning == nullptr) return nullptr;
    Type* opposite = nullptr;
    Feature* cartesian = nullptr;
    std::size_t count = 0;
    for (Feature* other : end_features(*owning)) {
        if (other == &end) continue;
        ++count;
        if (opposite == nullptr) {
            opposite = other;
            continue;
        }
        if (count == 2) {
            if (!featured) {
                cartesian = &create_owned_feature(end, Types::OwningMembership);
                create_by_analysis(*cartesian, cartesian->type_relationships(), *opposite, Types::TypeFeaturing);
            }
            if (!subsetted) {
                // One feature of the owner stands for the other ends together.
                Feature& product = create_owned_feature(end, Types::FeatureMembership);
                create_by_analysis(product, product.type_relationships(), *owning, Types::TypeFeaturing);
                opposite = &product;
            }
        }
        if (!featured) {
            if (count >= 3) {
                Feature& next = create_owned_feature(end, Types::OwningMembership);
                create_by_analysis(next, next.type_relationships(), *cartesian, Types::TypeFeaturing);
                cartesian = &next;
            }
            create_by_analysis(*cartesian, cartesian->heritage(), *other, Types::FeatureTyping);
        }
    }
    if (opposite == nullptr) {
        report(cross, "feature-crossing-specialization", "Invalid cross-feature - no opposite owned end feature found.",
               {});
        return nullptr;
    }
    auto* opposite_feature = as<Feature>(opposite);
    if (!subsetted && opposite_feature != nullptr) {
        std::array<Feature*, 2> chain{opposite_feature, &cross};
        auto created = detail::RelatedElements::push_back_chain({&end, &end.heritage()}, Types::CrossSubsetting, chain);
        mark_created_by_analysis(*created.relationship);
        if (created.element != nullptr) created.element->set_sema_state(SemaState::Scoped);
        if (cartesian != nullptr) create_by_analysis(*opposite_feature, opposite_feature->heritage(), *cartesian, Types::FeatureTyping);
    }
    if (cartesian != nullptr) {
        if (opposite_feature != nullptr)
            for (Type* type : featurings(cross)) create_by_analysis(*opposite_feature, opposite_feature->heritage(), *type, Types::FeatureTyping);
        create_by_analysis(cross, cross.type_relationships(), *cartesian, Types::TypeFeaturing);
    } else if (opposite_feature != nullptr) {
        for (Type* type : typings(*opposite_feature)) create_by_analysis(cross, cross.type_relationships(), *type, Types::TypeFeaturing);
    }
    return cartesian;
}

}  // namespace

void complete_cross_feature(Feature& feature, const SemaDiagnostic& report) {
    if (!feature.is_end() || feature.owning_type() == nullptr) return;
    Feature* cross = owned_cross(feature);
    if (cross == nullptr) return;
    for (Type* type : typings(feature)) create_by_analysis(*cross, cross->heritage(), *type, Types::FeatureTyping);
    const bool subsetted = owned_cross_subsetting(feature) != nullptr;
    const bool featured = has_type_featuring(*cross);
    Feature* cartesian = nullptr;
    if (!subsetted || !featured) cartesian = resolve_cross_cartesian_feature(feature, *cross, subsetted, featured, report);
    // The cross features of redefined ends are specialised.
    std::vector<Feature*> redefined;
    const auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (auto* general = as<Feature>(list.element_at(i));
            kinds[i] == Types::Redefinition && general != nullptr && !is_placeholder(*general) && general->is_end())
            redefined.push_back(general);
    for (Feature* general : redefined) {
        Feature* general_cross = owned_cross(*general);
        if (general_cross == nullptr) general_cross = cross_feature(*general);
        if (general_cross == nullptr || general_cross == cross) continue;
        create_by_analysis(*cross, cross->heritage(), *general_cross, Types::Subsetting);
        if (cartesian != nullptr)
            for (Type* type : featurings(*general_cross))
                if (is<Feature>(*type)) create_by_analysis(*cartesian, cartesian->heritage(), *type, Types::Subsetting);
    }
}

}  // namespace radude::sysml
