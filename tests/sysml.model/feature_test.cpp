#include "radude/sysml.model/derived_properties.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using detail::RelatedElements;

namespace {

/// Makes `kind` owned by `owner` through a relationship of `via`.
Feature& owned_feature(Type& owner, Types kind, Types via) {
    auto r = RelatedElements::create_owned_element({&owner, &owner.owned_relationship_list()}, kind, via);
    return cast<Feature>(*r.element);
}

}  // namespace

TEST(Feature, OwnershipSetsItsFlags) {
    auto doc = make_document({});
    auto& owner = doc->make<PartDefinition>();
    struct Case {
        Types via;
        bool owning_type;
        bool end;
        std::optional<FeatureDirectionKind> direction;
    };
    const Case cases[] = {
        {Types::FeatureMembership, true, false, std::nullopt},
        {Types::OwningMembership, false, false, std::nullopt},
        {Types::EndFeatureMembership, true, true, std::nullopt},
        {Types::ParameterMembership, true, false, FeatureDirectionKind::In},
        {Types::ReturnParameterMembership, true, false, FeatureDirectionKind::Out},
    };
    for (const Case& c : cases) {
        Feature& f = owned_feature(owner, Types::ReferenceUsage, c.via);
        SCOPED_TRACE(kind_name(c.via));
        EXPECT_EQ(f.owning_type() != nullptr, c.owning_type);
        EXPECT_EQ(f.is_end(), c.end);
        EXPECT_EQ(f.end_owning_type() != nullptr, c.end);
        EXPECT_EQ(f.direction(), c.direction);
        EXPECT_EQ(f.declared_direction(), std::nullopt);
    }
    EXPECT_TRUE(doc->make<FlowEnd>().is_end());
}

TEST(Feature, PayloadParameterOfAnAcceptActionIsInout) {
    auto doc = make_document({});
    auto& accept = doc->make<AcceptActionUsage>();
    accept.payload_member_accessor().add_member_element();
    EXPECT_EQ(accept.payload_parameter()->direction(), FeatureDirectionKind::Inout);
    accept.receiver_member_accessor().add_member_element();
    EXPECT_EQ(accept.receiver_parameter()->direction(), FeatureDirectionKind::In);
}

TEST(Feature, CompositenessOfUsages) {
    auto doc = make_document({});
    auto& part_def = doc->make<PartDefinition>();
    auto& attribute_def = doc->make<AttributeDefinition>();
    EXPECT_TRUE(owned_feature(part_def, Types::PartUsage, Types::FeatureMembership).is_composite());
    EXPECT_FALSE(owned_feature(part_def, Types::ReferenceUsage, Types::FeatureMembership).is_composite());
    EXPECT_FALSE(owned_feature(attribute_def, Types::PartUsage, Types::FeatureMembership).is_composite());
    EXPECT_FALSE(owned_feature(part_def, Types::PartUsage, Types::ParameterMembership).is_composite())
        << "a directed usage is not composite";
    EXPECT_FALSE(owned_feature(part_def, Types::PortUsage, Types::FeatureMembership).is_composite());
    auto& port_def = doc->make<PortDefinition>();
    EXPECT_TRUE(owned_feature(port_def, Types::PortUsage, Types::FeatureMembership).is_composite());
    auto& plain = doc->make<Feature>();
    EXPECT_FALSE(plain.is_composite());
    plain.set_is_composite(true);
    EXPECT_TRUE(plain.is_composite());
}

TEST(Feature, DerivedFlags) {
    auto doc = make_document({});
    auto& f = doc->make<Feature>();
    EXPECT_TRUE(f.is_unique());
    f.set_is_unique(false);
    EXPECT_TRUE(f.is_nonunique());
    f.set_is_constant(true);
    EXPECT_TRUE(f.is_variable()) << "a constant feature is variable";
    auto& usage = doc->make<PartUsage>();
    EXPECT_FALSE(usage.set_is_variable(true));
    EXPECT_FALSE(usage.is_variable());
    usage.set_portion_kind(PortionKind::Snapshot);
    EXPECT_TRUE(usage.is_portion());
    f.set_direction(FeatureDirectionKind::Inout);
    EXPECT_TRUE(f.is_directed_as(FeatureDirectionKind::In));
    EXPECT_TRUE(f.is_directed_as(FeatureDirectionKind::Out));
    f.set_direction(std::nullopt);
    EXPECT_FALSE(f.is_directed());
}

TEST(Feature, ChainsAndReferenceSubsetting) {
    auto doc = make_document({});
    auto& f = doc->make<Feature>();
    EXPECT_EQ(&f.feature_target(), &f);
    Feature* chain[] = {&doc->make<Feature>(), &doc->make<Feature>()};
    auto r = RelatedElements::push_back_chain({&f, &f.heritage()}, Types::ReferenceSubsetting, chain);
    auto& chained = cast<Feature>(*r.element);
    EXPECT_EQ(chained.first_chaining_feature(), chain[0]);
    EXPECT_EQ(&chained.feature_target(), chain[1]);
    EXPECT_EQ(f.owned_reference_subsetting(), r.relationship);
    EXPECT_EQ(f.referenced_feature(), &chained);
}

TEST(Feature, CrossFeaturesTypingsAndRelationshipViews) {
    auto doc = make_document({});
    auto heritage = [](Feature& f, Element& target, Types kind) {
        return RelatedElements::create_owned_relationship({&f, &f.heritage()}, {&target, std::nullopt, kind});
    };

    // The cross feature is the second feature of the crossed chain.
    auto& end = doc->make<Feature>();
    Feature* two[] = {&doc->make<Feature>(), &doc->make<Feature>()};
    auto crossing = RelatedElements::push_back_chain({&end, &end.heritage()}, Types::CrossSubsetting, two);
    EXPECT_EQ(owned_cross_subsetting(end), crossing.relationship);
    EXPECT_EQ(cross_feature(end), two[1]);
    auto& short_end = doc->make<Feature>();
    Feature* one[] = {&doc->make<Feature>()};
    RelatedElements::push_back_chain({&short_end, &short_end.heritage()}, Types::CrossSubsetting, one);
    EXPECT_EQ(cross_feature(short_end), nullptr) << "a chain of one feature has no second";
    EXPECT_EQ(cross_feature(doc->make<Feature>()), nullptr);

    // The cross feature or member: the owned slot first, else the first owning
    // membership of a feature that can cross.
    auto& member_end = doc->make<Feature>();
    owned_feature(member_end, Types::Multiplicity, Types::OwningMembership);
    EXPECT_EQ(cross_feature_or_member(member_end), nullptr);
    Feature& crosser = owned_feature(member_end, Types::Feature, Types::OwningMembership);
    EXPECT_EQ(cross_feature_or_member(member_end), &crosser);
    auto slot = member_end.owned_cross_feature_member_accessor().add_member_element();
    EXPECT_EQ(cross_feature_or_member(member_end), slot.element);

    // The first typing is found through redefinitions, not through cross subsettings.
    auto& typed = doc->make<Feature>();
    auto& type = doc->make<Classifier>();
    heritage(typed, type, Types::FeatureTyping);
    auto& redefining = doc->make<Feature>();
    heritage(redefining, *two[0], Types::CrossSubsetting);
    auto redefinition = heritage(redefining, typed, Types::Redefinition);
    EXPECT_EQ(first_typing(redefining), &type);
    EXPECT_EQ(first_typing(doc->make<Feature>()), nullptr);
    auto& crossed_only = doc->make<Feature>();
    heritage(crossed_only, typed, Types::CrossSubsetting);
    EXPECT_EQ(first_typing(crossed_only), nullptr);

    // The relationship views keep their kind: a redefinition is a subsetting.
    EXPECT_EQ(accessors::owned_redefinition(redefining).to_vector(),
              std::vector<Redefinition*>{&cast<Redefinition>(*redefinition.relationship)});
    EXPECT_EQ(accessors::owned_subsetting(redefining).size(), 2u);
    EXPECT_EQ(accessors::owned_typing(typed).size(), 1u);
    EXPECT_EQ(accessors::chaining_feature(cast<Feature>(*crossing.element)).to_vector(),
              (std::vector<Feature*>{two[0], two[1]}));
    EXPECT_EQ(accessors::owned_feature_chaining(cast<Feature>(*crossing.element)).size(), 2u);
}

TEST(Feature, ValuesBoundToParameterRows) {
    auto doc = make_document({});
    auto& invocation = doc->make<InvocationExpression>();
    Feature& parameter = owned_feature(invocation, Types::Feature, Types::ParameterMembership);
    Feature& plain = owned_feature(invocation, Types::Feature, Types::FeatureMembership);
    EXPECT_EQ(value_expression_opt(parameter), std::nullopt);
    auto value = parameter.feature_value_member_accessor().add_member_element();
    plain.feature_value_member_accessor().add_member_element();
    EXPECT_EQ(value_expression_opt(parameter), value.element);
    const auto& body = invocation.owned_relationship_list();
    EXPECT_EQ(parameter_row_argument(*body.entry_at(0)), value.element);
    EXPECT_EQ(parameter_row_argument(*body.entry_at(1)), std::nullopt) << "only parameter rows bind arguments";
}
