// Where the references of relationships are looked up.

#include "model_fixture.hpp"

#include "radude/sysml.model/placeholders.hpp"
#include "radude/sysml.model/reference_scope.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

class ScopeTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");
    Type& d = m.own<Type>(p, Types::PartDefinition, "D");

    static ReferenceScope lexical(Element& e) { return {&e, 0}; }
    static ReferenceScope members_of(Element& e) { return {&e, ReferenceScope::member_lookup_flag}; }
};

TEST_F(ScopeTest, ChainSegmentsAreLookedUpAmongTheMembersOfTheSegmentBefore) {
    auto& a = m.own<Feature>(d, Types::PartUsage, "a", Types::FeatureMembership);
    auto& b = m.own<Feature>(a, Types::PartUsage, "b", Types::FeatureMembership);
    auto& c = m.own<Feature>(b, Types::PartUsage, "c", Types::FeatureMembership);
    auto& chain = m.own<Feature>(p, Types::Feature, "chain");
    std::vector<Relationship*> links;
    for (Feature* f : {&a, &b, &c})
        links.push_back(RelatedElements::create_owned_relationship(
                            {&chain, &chain.type_relationships()},
                            {f, std::nullopt, Types::FeatureChaining, Ownership::Referenced})
                            .relationship);
    EXPECT_EQ(reference_scope(*links[0]), lexical(p));
    EXPECT_EQ(reference_scope(*links[1]), members_of(a));
    EXPECT_EQ(reference_scope(*links[2]), members_of(b));
}

TEST_F(ScopeTest, TransitionSourcesResolveAroundTheTransition) {
    auto& action = m.own<Type>(p, Types::ActionDefinition, "Act");
    auto& transition = m.own<TransitionUsage>(action, Types::TransitionUsage, "t", Types::FeatureMembership);
    auto& start = m.own<Feature>(action, Types::ActionUsage, "start", Types::FeatureMembership);
    auto source = transition.source_member_accessor().set_member_element(start);
    EXPECT_EQ(reference_scope(*source.relationship), lexical(action));
}

TEST_F(ScopeTest, ConnectorEndsResolveFromTheConnectorsOwner) {
    auto& connector = m.own<Type>(d, Types::Connector, "c", Types::FeatureMembership);
    auto& end = m.own<Feature>(connector, Types::Feature, {}, Types::EndFeatureMembership);
    auto& target = m.own<Feature>(d, Types::PartUsage, "x", Types::FeatureMembership);
    auto& subsetting = m.specialize(end, target, Types::ReferenceSubsetting);
    EXPECT_EQ(reference_scope(subsetting), lexical(d));

    // Not an end: the namespace above the subsetting feature.
    auto& plain = m.own<Feature>(connector, Types::Feature, "plain", Types::FeatureMembership);
    EXPECT_EQ(reference_scope(m.specialize(plain, target, Types::ReferenceSubsetting)), lexical(connector));
}

TEST_F(ScopeTest, ImportsAnnotationsAndTypingsResolveLexically) {
    auto& import = m.import(p, m.root());
    EXPECT_EQ(reference_scope(import), lexical(p));
    auto& usage = m.own<Feature>(d, Types::PartUsage, "u", Types::FeatureMembership);
    EXPECT_EQ(reference_scope(m.specialize(usage, d, Types::FeatureTyping)), lexical(d));
    EXPECT_EQ(reference_scope(m.specialize(d, d, Types::Subclassification)), lexical(p));
    EXPECT_EQ(reference_scope(d), lexical(d));
    EXPECT_EQ(owning_namespace_of(usage), &d);
    EXPECT_EQ(owning_namespace_of(m.root()), nullptr);
}

}  // namespace

namespace {

TEST(ResultTyping, TagAndTypeTravelInOneWord) {
    Model m;
    auto& a = m.own<Type>(m.root(), Types::PartDefinition, "A");
    auto& b = m.own<Type>(m.root(), Types::PartDefinition, "B");
    auto tagged = ResultTyping::make(&a, 1);
    EXPECT_EQ(tagged.unpack(), (std::pair<Type*, unsigned>{&a, 1u}));
    auto combined = ResultTyping::combine(tagged, ResultTyping::make(&b));
    EXPECT_EQ(combined.get(), &b);
    EXPECT_EQ(combined.tag(), 1u);
    combined.clear();
    EXPECT_EQ(combined.get(), nullptr);
    EXPECT_EQ(combined.tag(), 0u);
}

}  // namespace

namespace {

TEST(ValueScopes, AFeatureValueIsResolvedAroundItsFeature) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& d = m.own<Type>(p, Types::PartDefinition, "D");
    auto& a = m.own<Feature>(d, Types::AttributeUsage, "a", Types::FeatureMembership);
    auto& value = static_cast<Namespace&>(
        *a.feature_value_member_accessor().set_member_element(Types::FeatureReferenceExpression).element);
    auto& name = m.alias(value, placeholder_feature_reference());
    // The name in `a = name` is looked up from D, not among a's own members.
    EXPECT_EQ(reference_scope(name), (ReferenceScope{&d, 0}));
}

}  // namespace
