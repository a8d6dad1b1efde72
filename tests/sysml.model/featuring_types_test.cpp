// The featuring-types stream of features and the default featuring type of
// connectors built on it.

#include "model_fixture.hpp"

#include "radude/sysml.model/connector_ends.hpp"
#include "radude/sysml.model/feature_walks.hpp"
#include "radude/sysml.model/featuring_stream.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

class FeaturingTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");

    Relationship& feature_by(Feature& feature, Type& type, bool implied = false) {
        auto made = RelatedElements::create_owned_relationship(
            {&feature, &feature.type_relationships()},
            {&type, std::nullopt, Types::TypeFeaturing, Ownership::Referenced});
        made.relationship->set_is_implied(implied);
        return *made.relationship;
    }
    static std::vector<Type*> all(const Feature& feature, FeaturingOptions options = {}) {
        std::vector<Type*> out;
        auto stream = featuring_types(feature, options);
        while (auto t = stream.next()) out.push_back(t->type);
        EXPECT_FALSE(stream.next().has_value());  // stays exhausted
        return out;
    }
    /// An end of `connector` written in its body, referencing `target` (none: no reference).
    Feature& end(Namespace& connector, Feature* target) {
        auto& e = m.own<Feature>(connector, Types::Feature, {}, Types::EndFeatureMembership);
        if (target != nullptr) m.specialize(e, *target, Types::ReferenceSubsetting);
        return e;
    }
};

TEST_F(FeaturingTest, OwnFeaturingsThenOwningTypeEachOnce) {
    auto& a = m.own<Type>(p, Types::PartDefinition, "A");
    auto& b = m.own<Type>(p, Types::PartDefinition, "B");
    auto& f = m.own<Feature>(a, Types::PartUsage, "f", Types::FeatureMembership);
    EXPECT_EQ(all(f), (std::vector<Type*>{&a}));

    feature_by(f, b);
    feature_by(f, a);
    EXPECT_EQ(all(f), (std::vector<Type*>{&b, &a}));

    auto& loose = m.own<Feature>(p, Types::Feature, "loose");  // owned by an owning membership only
    EXPECT_TRUE(all(loose).empty());
}

TEST_F(FeaturingTest, ImpliedFeaturingsFollowTheOption) {
    auto& b = m.own<Type>(p, Types::Classifier, "B");
    auto& f = m.own<Feature>(p, Types::Feature, "f");
    feature_by(f, b, true);
    EXPECT_EQ(all(f), (std::vector<Type*>{&b}));
    EXPECT_TRUE(all(f, {false, false}).empty());
}

TEST_F(FeaturingTest, ChainsTakeTheFirstChainingFeatureAndVariantsTheirVariation) {
    auto& a = m.own<Type>(p, Types::PartDefinition, "A");
    auto& b = m.own<Type>(p, Types::PartDefinition, "B");
    auto& first = m.own<Feature>(a, Types::PartUsage, "first", Types::FeatureMembership);
    auto& last = m.own<Feature>(b, Types::PartUsage, "last", Types::FeatureMembership);
    std::array<Feature*, 2> chained{&first, &last};
    auto& chain = RelatedElements::make_feature_chain(p, chained);
    EXPECT_EQ(all(chain), (std::vector<Type*>{&a}));

    auto& variation = m.own<Feature>(b, Types::PartUsage, "variation", Types::FeatureMembership);
    variation.set_header(header::is_variation, 1);
    auto& variant = m.own<Feature>(variation, Types::PartUsage, "variant", Types::VariantMembership);
    EXPECT_EQ(all(variant), (std::vector<Type*>{&b}));
    variation.set_header(header::is_variation, 0);
    EXPECT_TRUE(all(variant).empty());
}

TEST_F(FeaturingTest, ExpandFollowsFeaturingFeaturesAndEndsOnCycles) {
    auto& a = m.own<Type>(p, Types::PartDefinition, "A");
    auto& g = m.own<Feature>(a, Types::PartUsage, "g", Types::FeatureMembership);
    auto& f = m.own<Feature>(p, Types::Feature, "f");
    feature_by(f, g);
    feature_by(g, f);  // a cycle
    EXPECT_EQ(all(f), (std::vector<Type*>{&g}));
    EXPECT_EQ(all(f, {true, true}), (std::vector<Type*>{&g, &f, &a}));
}

TEST_F(FeaturingTest, DefaultFeaturingTypeIsTheInnermostCommonContext) {
    auto& a = m.own<Type>(p, Types::PartDefinition, "A");
    auto& b = m.own<Type>(p, Types::PartDefinition, "B");
    auto& c = m.own<Type>(p, Types::PartDefinition, "C");
    m.specialize(b, a);
    auto& x = m.own<Feature>(a, Types::PartUsage, "x", Types::FeatureMembership);
    auto& y = m.own<Feature>(b, Types::PartUsage, "y", Types::FeatureMembership);
    auto& z = m.own<Feature>(c, Types::PartUsage, "z", Types::FeatureMembership);

    auto& connector = m.own<Namespace>(p, Types::Connector, "narrows");
    EXPECT_EQ(default_featuring_type(connector), nullptr);
    end(connector, nullptr);                                      // no reference: nothing
    m.own(connector, Types::Feature, "plain", Types::FeatureMembership);  // no end: nothing
    end(connector, &x);
    EXPECT_EQ(default_featuring_type(connector), &a);
    end(connector, &y);  // B specializes A: the candidate A narrows to B
    EXPECT_EQ(default_featuring_type(connector), &b);

    auto& unrelated = m.own<Namespace>(p, Types::ConnectionUsage, "unrelated");
    end(unrelated, &x);
    end(unrelated, &z);  // A and C share nothing: no candidate left
    EXPECT_EQ(default_featuring_type(unrelated), nullptr);
    end(unrelated, &y);  // a later end starts afresh
    EXPECT_EQ(default_featuring_type(unrelated), &b);

    // Ends inherited from a general connector count too; other kinds have none.
    auto& derived = m.own<Type>(p, Types::Connector, "derived");
    m.specialize(derived, static_cast<Type&>(static_cast<Element&>(connector)), Types::Subsetting);
    EXPECT_EQ(default_featuring_type(derived), &b);
    EXPECT_EQ(default_featuring_type(x), nullptr);

    // Ends declared ahead of the body count like those written in it.
    auto& declared = m.own(p, Types::BindingConnector, "declared");
    auto ends = declared_ends_accessor(declared);
    for (Feature* target : {&y, &x}) {
        auto made = ends.emplace_back();
        m.specialize(static_cast<Feature&>(*made->element), *target, Types::ReferenceSubsetting);
    }
    EXPECT_EQ(default_featuring_type(declared), &b);
}

}  // namespace
