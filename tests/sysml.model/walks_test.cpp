// The walks over what elements own: which groups each walk reports, in which
// order, how they stop, the element visit through the document layer's
// visitor, and the traversal variants of the membership walk and the views.

#include "model_fixture.hpp"

#include "radude/sysml.model/membership_walk.hpp"
#include "radude/sysml.model/paths.hpp"
#include "radude/sysml.model/relationship_children.hpp"
#include "radude/sysml.model/sexpr.hpp"
#include "radude/sysml.model/views.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <vector>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

using Group = std::vector<const Element*>;

/// Records every visit as the group it was handed (a stored list as its
/// relationships), and asks to stop once it has seen `stop_after` groups.
class Recorder final : public ChildrenVisitor {
public:
    explicit Recorder(std::size_t stop_after = std::numeric_limits<std::size_t>::max()) : stop_after_(stop_after) {}
    bool visit(std::span<Element* const> elements) override { return add('s', elements); }
    bool visit(const NodeRefVector<Element>& elements) override { return add('v', elements.nodes()); }
    bool visit(const GenericRelatedElements& list) override { return add('l', list.relationships()); }

    std::vector<Group> groups;
    std::string shapes;

private:
    bool add(char shape, std::span<Element* const> elements) {
        groups.emplace_back(elements.begin(), elements.end());
        shapes.push_back(shape);
        return groups.size() >= stop_after_;
    }
    std::size_t stop_after_;
};

enum class Walk { OwnedRelationships, PrefixesAndChildren, Children, Body };

bool run(const Element& element, Walk walk, ChildrenVisitor& visitor) {
    switch (walk) {
    case Walk::OwnedRelationships: return element.visit_owned_relationships(visitor);
    case Walk::PrefixesAndChildren: return element.visit_prefixes_and_children(visitor);
    case Walk::Children: return element.visit_children(visitor);
    case Walk::Body: return element.visit_body(visitor);
    }
    return false;
}

std::vector<Group> groups_of(const Element& element, Walk walk) {
    Recorder recorder;
    EXPECT_FALSE(run(element, walk, recorder));
    return recorder.groups;
}

/// A part definition with every group a type has, and next to it the
/// classes whose walks have logic or member slots of their own.
class WalksTest : public ::testing::Test {
protected:
    WalksTest() {
        auto prefix = RelatedElements::create_owned_element({&a, &a.prefixes()}, Types::MetadataUsage,
                                                            Types::OwningMembership);
        prefix_rel = prefix.relationship;
        metadata = static_cast<Type*>(prefix.element);
        multiplicity_rel = a.multiplicity_member_accessor().set_member_element(Types::MultiplicityRange).relationship;
        subclassification = &m.specialize(a, base);
        disjoining = RelatedElements::create_owned_relationship(
                         {&a, &a.type_relationships()}, {&base, std::nullopt, Types::Disjoining, Ownership::Referenced})
                         .relationship;
        x = &m.own<Feature>(a, Types::PartUsage, "x", Types::FeatureMembership);
        feature_membership = &m.owning_membership_of(*x);
        alias = &m.alias(a, base, "B");
    }

    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");
    Type& base = m.own<Type>(p, Types::PartDefinition, "Base");
    Type& a = m.own<Type>(p, Types::PartDefinition, "A");
    Relationship* prefix_rel = nullptr;
    Type* metadata = nullptr;
    Relationship* multiplicity_rel = nullptr;
    Relationship* subclassification = nullptr;
    Relationship* disjoining = nullptr;
    Feature* x = nullptr;
    Membership* feature_membership = nullptr;
    Membership* alias = nullptr;
};

TEST_F(WalksTest, TypeWalksReportTheirGroupsInOrder) {
    EXPECT_EQ(groups_of(a, Walk::OwnedRelationships),
              (std::vector<Group>{{prefix_rel}, {multiplicity_rel}, {subclassification}, {disjoining},
                                  {feature_membership, alias}}));
    EXPECT_EQ(groups_of(a, Walk::PrefixesAndChildren),
              (std::vector<Group>{{prefix_rel}, {feature_membership, alias}}));
    EXPECT_EQ(groups_of(a, Walk::Children), (std::vector<Group>{{feature_membership, alias}}));
    EXPECT_EQ(groups_of(a, Walk::Body), (std::vector<Group>{{feature_membership, alias}}));

    Recorder shapes;
    a.visit_owned_relationships(shapes);
    EXPECT_EQ(shapes.shapes, "lslll") << "the multiplicity slot is a span of one, the rest stored lists";
}

TEST_F(WalksTest, AWalkEndsAtTheFirstStop) {
    for (std::size_t n = 1; n <= 5; ++n) {
        Recorder recorder(n);
        EXPECT_TRUE(a.visit_owned_relationships(recorder)) << n;
        EXPECT_EQ(recorder.groups.size(), n) << "no group is visited after the stop";
    }
    // A visitor that has already stopped is not called for empty groups, and
    // the walk hands back its stop flag.
    Recorder stopped;
    stopped.set_stopped(true);
    EXPECT_TRUE(base.visit_owned_relationships(stopped));
    EXPECT_TRUE(stopped.groups.empty());
    Recorder fresh;
    EXPECT_FALSE(base.visit_owned_relationships(fresh));
    EXPECT_TRUE(fresh.groups.empty()) << "empty lists and slots are not reported";
}

TEST_F(WalksTest, MembershipsReportOnlyTheMemberTheyOwn) {
    EXPECT_EQ(groups_of(*feature_membership, Walk::OwnedRelationships), (std::vector<Group>{{x}}));
    EXPECT_TRUE(groups_of(*alias, Walk::OwnedRelationships).empty()) << "an alias does not own its member";
    EXPECT_EQ(alias->related_element(), &base);

    auto child = RelationshipChildren::of(*feature_membership).emplace_related(Types::PartUsage);
    EXPECT_EQ(groups_of(*feature_membership, Walk::OwnedRelationships), (std::vector<Group>{{x}, {child.element}}));
    for (Walk walk : {Walk::PrefixesAndChildren, Walk::Children, Walk::Body})
        EXPECT_EQ(groups_of(*feature_membership, walk), (std::vector<Group>{{child.element}}));
    Recorder shapes;
    feature_membership->visit_owned_relationships(shapes);
    EXPECT_EQ(shapes.shapes, "sv") << "the relationship's own elements come as a vector";

    // The element-only view reads the same visit, and filters by class.
    auto view = owned_related_elements_view(*feature_membership);
    EXPECT_EQ(view.to_vector(), (std::vector<Element*>{x, child.element}));
    EXPECT_EQ(view.size(), 2u);
    EXPECT_EQ(view.at(1), child.element);
    EXPECT_EQ(view.at(2), nullptr);
    EXPECT_EQ(ElementVisitable<PartUsage>(*feature_membership).to_vector(),
              (std::vector<PartUsage*>{static_cast<PartUsage*>(x), static_cast<PartUsage*>(child.element)}));
    EXPECT_TRUE(owned_related_elements_view(*alias).empty());
}

TEST_F(WalksTest, AnImportReportsTheTargetItOwns) {
    auto& filter_package = m.doc->make<Package>();
    auto owning = RelatedElements::create_owned_relationship(
        {&p, &p.owned_relationship_list()}, {&filter_package, std::nullopt, Types::NamespaceImport, Ownership::Owned});
    ASSERT_EQ(filter_package.parent(), owning.relationship);
    EXPECT_EQ(groups_of(*owning.relationship, Walk::OwnedRelationships), (std::vector<Group>{{&filter_package}}));
    EXPECT_TRUE(groups_of(*owning.relationship, Walk::Children).empty());

    EXPECT_EQ(RelationshipChildren::of(*owning.relationship).owned_related_elements(),
              std::vector<Element*>{&filter_package});

    auto& referring = m.import(p, base);
    EXPECT_TRUE(groups_of(referring, Walk::OwnedRelationships).empty());
    EXPECT_TRUE(RelationshipChildren::of(referring).owned_related_elements().empty());
}

TEST_F(WalksTest, MetadataUsageReportsItsAboutListAndNotItsCrossFeature) {
    auto* typing = &m.specialize(*metadata, base, Types::FeatureTyping);
    auto about = RelatedElements::create_owned_relationship(
                     {metadata, &static_cast<MetadataUsage*>(metadata)->about()},
                     {&base, std::nullopt, Types::Annotation, Ownership::Referenced})
                     .relationship;
    auto* inner = &m.owning_membership_of(m.own<Feature>(*metadata, Types::ReferenceUsage, "r", Types::FeatureMembership));
    static_cast<Feature*>(metadata)->owned_cross_feature_member_accessor().add_member_element();
    EXPECT_EQ(groups_of(*metadata, Walk::OwnedRelationships), (std::vector<Group>{{typing}, {about}, {inner}}));

    // Left out of the walks, the cross-feature membership is still released
    // with its owner.
    Element* cross = static_cast<Feature*>(metadata)->owned_cross_feature_member();
    ASSERT_NE(cross, nullptr);
    Element* cross_feature = static_cast<Feature*>(metadata)->owned_cross_feature();
    ASSERT_NE(cross_feature, nullptr);
    RelatedElements::erase_relationship({&a, &a.prefixes()}, *prefix_rel, false);
    EXPECT_FALSE(metadata->is_alive());
    EXPECT_FALSE(cross->is_alive());
    EXPECT_FALSE(cross_feature->is_alive());
}

TEST_F(WalksTest, FeatureHeritageOrderFollowsEndOwnership) {
    struct Case {
        Types membership;
        bool heritage_first;
    };
    for (Case c : {Case{Types::FeatureMembership, false}, Case{Types::EndFeatureMembership, true}}) {
        auto& f = m.own<Feature>(a, Types::PartUsage, "", c.membership);
        auto* typing = &m.specialize(f, base, Types::FeatureTyping);
        auto* mult = f.multiplicity_member_accessor().set_member_element(Types::MultiplicityRange).relationship;
        auto* value = f.feature_value_member_accessor().set_member_element(Types::LiteralInteger).relationship;
        auto* cross = f.owned_cross_feature_member_accessor().add_member_element().relationship;
        std::vector<Group> expected{{cross}};
        if (c.heritage_first)
            expected.insert(expected.end(), {{typing}, {mult}});
        else
            expected.insert(expected.end(), {{mult}, {typing}});
        expected.push_back({value});
        EXPECT_EQ(groups_of(f, Walk::OwnedRelationships), expected) << kind_name(c.membership);
    }
}

TEST_F(WalksTest, ActionSlotsComeWithTheBody) {
    auto& t = m.own<TransitionUsage>(a, Types::TransitionUsage, "t", Types::FeatureMembership);
    auto* source = t.source_member_accessor().set_member_element(*x).relationship;
    auto* guard = t.guard_expression_member_accessor().set_member_element(Types::LiteralBoolean).relationship;
    auto* effect = t.effect_action_member_accessor().add_member_element().relationship;
    auto* t_child = &m.owning_membership_of(m.own<Feature>(t, Types::ReferenceUsage, "", Types::FeatureMembership));
    EXPECT_EQ(groups_of(t, Walk::Body), (std::vector<Group>{{source, guard, effect}, {t_child}}))
        << "the filled slots go as one batch in declaration order";
    EXPECT_EQ(groups_of(t, Walk::Children), (std::vector<Group>{{t_child}}));

    auto& send = m.own<SendActionUsage>(a, Types::SendActionUsage, "s", Types::FeatureMembership);
    auto* receiver = send.receiver_member_accessor().add_member_element().relationship;
    auto* payload = send.payload_member_accessor().add_member_element().relationship;
    auto* send_child =
        &m.owning_membership_of(m.own<Feature>(send, Types::ReferenceUsage, "", Types::FeatureMembership));
    EXPECT_EQ(groups_of(send, Walk::Body), (std::vector<Group>{{payload}, {receiver}, {send_child}}));

    auto& satisfy = m.own<SatisfyRequirementUsage>(a, Types::SatisfyRequirementUsage, "r", Types::FeatureMembership);
    auto* result = satisfy.result_expression_member_accessor().set_member_element(Types::LiteralBoolean).relationship;
    auto* subject = satisfy.satisfaction_subject_member_accessor().add_member_element().relationship;
    auto* satisfy_child =
        &m.owning_membership_of(m.own<Feature>(satisfy, Types::ReferenceUsage, "", Types::FeatureMembership));
    EXPECT_EQ(groups_of(satisfy, Walk::Body), (std::vector<Group>{{subject}, {satisfy_child}, {result}}));
    EXPECT_EQ(groups_of(satisfy, Walk::OwnedRelationships), (std::vector<Group>{{subject}, {satisfy_child}, {result}}));

    Recorder stop_at_batch(1);
    EXPECT_TRUE(t.visit_body(stop_at_batch));
    EXPECT_EQ(stop_at_batch.groups.size(), 1u);
}

TEST_F(WalksTest, DumpsAndPathsFollowTheOwnedRelationshipsWalk) {
    EXPECT_EQ(write_sexp(a, {0, true, false}),
              "(PartDefinition A (OwningMembership (MetadataUsage)) (OwningMembership (MultiplicityRange))"
              " (Subclassification) (Disjoining) (FeatureMembership (PartUsage x)) (Membership B))");
    auto& unnamed = m.own<Feature>(a, Types::PartUsage, "", Types::FeatureMembership);
    EXPECT_EQ(format_path(path(unnamed)), "P::A/7/1") << "its membership is the seventh relationship A reports";
    auto& deep = m.own<Feature>(unnamed, Types::PartUsage, "", Types::FeatureMembership);
    EXPECT_EQ(format_path(path(deep)), "P::A/7/1/1/1");
}

/// Collects what an element visit hands over, for either visitor class.
template <class Node>
class NodeCollector final : public radude::AstNodeVisitor<Node> {
public:
    explicit NodeCollector(std::size_t stop_after = std::numeric_limits<std::size_t>::max())
        : stop_after_(stop_after) {}
    bool visit(std::span<Node* const> nodes) override { return add(nodes); }
    bool visit(const radude::NodeRefVector<Node>& nodes) override {
        for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i].type, nodes[i].node->type());
        return add(nodes.nodes());
    }
    std::vector<const radude::BasicAstNode*> seen;
    std::size_t calls = 0;

private:
    bool add(std::span<Node* const> nodes) {
        seen.insert(seen.end(), nodes.begin(), nodes.end());
        return ++calls >= stop_after_;
    }
    std::size_t stop_after_;
};

TEST_F(WalksTest, TheNodeVisitSeesWhatTheElementVisitSees) {
    RelationshipChildren::of(*feature_membership).emplace_related(Types::PartUsage);
    for (const Element* e : {static_cast<const Element*>(&a), static_cast<const Element*>(feature_membership)}) {
        NodeCollector<Element> typed;
        e->do_visit(typed);
        NodeCollector<radude::BasicAstNode> basic;
        static_cast<const radude::BasicAstNode&>(*e).do_visit(basic);
        EXPECT_EQ(basic.seen, typed.seen);
        std::vector<Element*> walked;
        detail::collect_owned(*e, walked);
        EXPECT_EQ(typed.seen, std::vector<const radude::BasicAstNode*>(walked.begin(), walked.end()));
        EXPECT_FALSE(typed.seen.empty());
    }
    NodeCollector<radude::BasicAstNode> first_only(1);
    static_cast<const radude::BasicAstNode&>(a).do_visit(first_only);
    EXPECT_EQ(first_only.calls, 1u) << "nothing is handed on after the visitor stopped";
    EXPECT_EQ(first_only.seen, (std::vector<const radude::BasicAstNode*>{prefix_rel}));
}

TEST_F(WalksTest, OwnedElementsExpandEachRelationship) {
    EXPECT_EQ(owned_elements(a).to_vector(), (std::vector<Element*>{metadata, static_cast<Element*>(
                                                                                  multiplicity_rel->related_element()),
                                                                     x}))
        << "type relationships and the alias own nothing; every owning membership gives its member";
    EXPECT_EQ(owned_elements(a).size(), 3u);
    EXPECT_EQ(owned_elements(a).at(2), x);
}

TEST_F(WalksTest, TraversalVariantsPickTheirWalk) {
    using Pairs = Visitable<Relationship, Element, filters::PairRelationship>;
    auto relationships = [](const Element& owner, std::uint32_t variant) {
        auto items = Pairs(owner, variant).to_vector();
        return std::vector<const Element*>(items.begin(), items.end());
    };
    struct Case {
        std::uint32_t variant;
        Group expected;
    };
    for (const Case& c : {Case{0, {prefix_rel, multiplicity_rel, subclassification, disjoining, feature_membership, alias}},
                          Case{1, {prefix_rel, feature_membership, alias}}, Case{2, {feature_membership, alias}},
                          Case{3, {feature_membership, alias}}, Case{4, {subclassification}}, Case{5, {disjoining}},
                          Case{6, {}}, Case{255, {}}})
        EXPECT_EQ(relationships(a, c.variant), c.expected) << "variant " << c.variant;

    // Variants 2 and 3 differ where the body has member slots.
    auto& satisfy = m.own<SatisfyRequirementUsage>(a, Types::SatisfyRequirementUsage, "r", Types::FeatureMembership);
    auto* subject = satisfy.satisfaction_subject_member_accessor().add_member_element().relationship;
    auto* child = &m.owning_membership_of(m.own<Feature>(satisfy, Types::ReferenceUsage, "", Types::FeatureMembership));
    EXPECT_EQ(relationships(satisfy, 2), (Group{child}));
    EXPECT_EQ(relationships(satisfy, 3), (Group{subject, child}));

    // The membership walk keeps memberships only, from the lists of its variant.
    auto memberships_of = [](const Namespace& ns, std::uint8_t variant) {
        MembershipWalkOptions options;
        options.variant = variant;
        Group out;
        visit_memberships(ns, options, [&](Membership& membership, Element&) {
            out.push_back(&membership);
            return false;
        });
        return out;
    };
    const Element* satisfy_membership = satisfy.parent();
    EXPECT_EQ(memberships_of(a, 0),
              (Group{prefix_rel, multiplicity_rel, feature_membership, alias, satisfy_membership}));
    EXPECT_EQ(memberships_of(a, 1), (Group{prefix_rel, feature_membership, alias, satisfy_membership}));
    EXPECT_EQ(memberships_of(a, 2), (Group{feature_membership, alias, satisfy_membership}));
    EXPECT_EQ(memberships_of(satisfy, 3), (Group{subject, child}));
    EXPECT_TRUE(memberships_of(a, 4).empty()) << "heritage relationships are no memberships";
    EXPECT_TRUE(memberships_of(a, 6).empty());

    // The owned-membership lists walk every owned relationship.
    EXPECT_EQ(owned_memberships(a), (std::vector<Membership*>{static_cast<Membership*>(prefix_rel),
                                                              static_cast<Membership*>(multiplicity_rel),
                                                              feature_membership, alias,
                                                              static_cast<Membership*>(satisfy.parent())}));
    EXPECT_EQ(owned_members(a).size(), 4u) << "the alias's member is not an owned member";
}

}  // namespace
