// Metaclass accessors generated from the metamodel description.

#include "model_fixture.hpp"

#include "radude/sysml.model/generated/accessors.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;
namespace acc = radude::sysml::accessors;

namespace {

TEST(Accessors, NamespaceViews) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::PartDefinition, "A");
    auto& alias = m.alias(p, a, "Alias");
    auto& q = m.own<Namespace>(m.root(), Types::Package, "Q");
    auto& b = m.own(q, Types::PartDefinition, "B");
    auto& import = m.import(p, q);

    EXPECT_EQ(acc::owned_membership(p).to_vector(), (std::vector<Membership*>{static_cast<Membership*>(a.parent()), &alias}));
    EXPECT_EQ(acc::owned_member(p).to_vector(), (std::vector<Element*>{&a}));
    EXPECT_EQ(acc::owned_import(p).size(), 1u);
    EXPECT_EQ(acc::owned_import(p).first(), &import);
    EXPECT_EQ(acc::imported_membership(p).to_vector(), (std::vector<Membership*>{static_cast<Membership*>(b.parent())}));
}

TEST(Accessors, AssociationEndsAndTheirTypes) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& t1 = m.own<Type>(p, Types::Classifier, "T1");
    auto& t2 = m.own<Type>(p, Types::Classifier, "T2");
    auto& assoc = m.own<Namespace>(p, Types::Association, "Assoc");
    auto& one = m.own<Type>(assoc, Types::Feature, "one", Types::EndFeatureMembership);
    m.own(assoc, Types::Feature, "plain", Types::FeatureMembership);
    EXPECT_EQ(acc::source_type(assoc), nullptr);
    m.specialize(one, t1, Types::FeatureTyping);

    // With one end the views after the first are empty.
    EXPECT_EQ(acc::target_types(assoc).size(), 0u);
    EXPECT_TRUE(acc::association_targets(assoc).empty());
    EXPECT_EQ(acc::source_type(assoc), &t1);

    auto& two = m.own<Type>(assoc, Types::Feature, "two", Types::EndFeatureMembership);
    m.specialize(two, t2, Types::FeatureTyping);
    EXPECT_EQ(acc::related_types(assoc).to_vector(), (std::vector<Type*>{&t1, &t2}));
    EXPECT_EQ(acc::target_types(assoc).to_vector(), (std::vector<Type*>{&t2}));
    EXPECT_EQ(acc::association_end(assoc).size(), 2u);
    EXPECT_EQ(acc::association_source(assoc), &one);
    EXPECT_EQ(acc::association_targets(assoc).at(0), &two);
    EXPECT_EQ(acc::association_targets(assoc).at(1), nullptr);

    // Inherited ends count for the derived association.
    auto& derived = m.own<Type>(p, Types::Association, "Derived");
    m.specialize(derived, static_cast<Type&>(static_cast<Element&>(assoc)));
    EXPECT_EQ(acc::association_end(derived).size(), 2u);
    EXPECT_EQ(acc::owned_related_elements(derived).size(), 0u);
}

TEST(Accessors, ConnectorFeaturesSkipEndsWithoutReference) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& x = m.own<Feature>(p, Types::PartUsage, "x");
    auto& y = m.own<Feature>(p, Types::PartUsage, "y");
    auto& connector = m.own<Namespace>(p, Types::Connector, "c");
    m.own(connector, Types::Feature, {}, Types::EndFeatureMembership);
    auto& e1 = m.own<Type>(connector, Types::Feature, {}, Types::EndFeatureMembership);
    auto& e2 = m.own<Type>(connector, Types::Feature, {}, Types::EndFeatureMembership);
    m.specialize(e1, x, Types::ReferenceSubsetting);
    m.specialize(e2, y, Types::ReferenceSubsetting);
    EXPECT_EQ(acc::connector_end(connector).size(), 3u);
    EXPECT_EQ(acc::source_feature(connector), &x);
    EXPECT_EQ(acc::target_feature(connector).to_vector(), (std::vector<Feature*>{&y}));
    EXPECT_EQ(acc::related_feature(connector).to_vector(), (std::vector<Feature*>{&x, &y}));
}

TEST(Accessors, BehaviourStepsAndParameters) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& action = m.own<Namespace>(p, Types::ActionDefinition, "Act");
    auto& step = m.own<Feature>(action, Types::ActionUsage, "s", Types::FeatureMembership);
    auto& in = m.own<Feature>(action, Types::ReferenceUsage, "in", Types::FeatureMembership);
    in.set_header(header::declared_direction, 0);
    EXPECT_EQ(acc::action(action).to_vector(), (std::vector<Element*>{&step}));
    EXPECT_EQ(acc::step(action).to_vector(), (std::vector<Element*>{&step}));
    EXPECT_EQ(acc::parameter(action).to_vector(), (std::vector<Feature*>{&in}));
}

TEST(Accessors, OwnAndInheritedFeatureViews) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    auto& end = m.own<Feature>(base, Types::PartUsage, "e", Types::EndFeatureMembership);
    auto& derived = m.own<Type>(p, Types::PartDefinition, "Derived");
    auto& own = m.own<Feature>(derived, Types::PartUsage, "own", Types::FeatureMembership);
    m.specialize(derived, base);
    EXPECT_EQ(acc::feature(derived).to_vector(), (std::vector<Feature*>{&own, &end}));
    EXPECT_EQ(acc::end_feature(derived).to_vector(), (std::vector<Feature*>{&end}));
    EXPECT_TRUE(acc::owned_end_feature(derived).empty());

    auto& connector = m.own<Namespace>(p, Types::Connector, "c");
    m.own(connector, Types::Feature, {}, Types::EndFeatureMembership);
    EXPECT_TRUE(acc::owned_related_element(connector).empty());
}

TEST(Accessors, RequirementParametersAndViewConditions) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& general = m.own<Type>(p, Types::RequirementDefinition, "General");
    auto& holder = m.own(general, Types::PartUsage, "holder", Types::StakeholderMembership);
    auto& requirement = m.own<Type>(p, Types::RequirementUsage, "r");
    auto& concern = m.own(requirement, Types::ConcernUsage, "c", Types::FramedConcernMembership);
    m.specialize(requirement, general, Types::FeatureTyping);
    EXPECT_EQ(acc::stakeholder_parameter(requirement).to_vector(), (std::vector<PartUsage*>{static_cast<PartUsage*>(&holder)}));
    EXPECT_EQ(acc::framed_concern(requirement).to_vector(), (std::vector<ConcernUsage*>{static_cast<ConcernUsage*>(&concern)}));
    EXPECT_TRUE(acc::framed_concern(general).empty());

    auto& view_def = m.own<Type>(p, Types::ViewDefinition, "VD");
    auto& inherited = m.own(view_def, Types::Expression, {}, Types::ElementFilterMembership);
    auto& view = m.own<Type>(p, Types::ViewUsage, "v");
    auto& own = m.own(view, Types::Expression, {}, Types::ElementFilterMembership);
    m.specialize(view, view_def, Types::FeatureTyping);
    EXPECT_EQ(acc::owned_view_conditions(view).to_vector(), (std::vector<Expression*>{static_cast<Expression*>(&own)}));
    EXPECT_EQ(acc::view_condition(view).to_vector(),
              (std::vector<Expression*>{static_cast<Expression*>(&own), static_cast<Expression*>(&inherited)}));
}

}  // namespace
