// Children a relationship owns in its own body: appending, reading, removal,
// and what removal leaves of the removed children.

#include "model_fixture.hpp"

#include "radude/sysml.model/relationship_children.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

struct Fixture {
    Model m;
    Type& specific = m.own<Type>(m.root(), Types::Classifier, "Specific");
    Type& general = m.own<Type>(m.root(), Types::Classifier, "General");
    Relationship& relationship = m.specialize(specific, general);
    RelationshipChildren children = RelationshipChildren::of(relationship);

    /// Appends `n` new namespaces and returns them.
    std::vector<Element*> append(int n) {
        std::vector<Element*> made;
        for (int i = 0; i < n; ++i) made.push_back(children.emplace_related(Types::Namespace).element);
        return made;
    }
};

std::vector<Element*> elements_of(const RelationshipChildren& children) {
    auto span = children.elements();
    return {span.begin(), span.end()};
}

TEST(RelationshipChildren, EmptyListsReadAsEmpty) {
    Fixture f;
    EXPECT_EQ(f.children.size(), 0u);
    EXPECT_TRUE(f.children.empty());
    EXPECT_TRUE(f.children.kinds().empty());
    EXPECT_FALSE(f.children.try_at(0).has_value());
    EXPECT_FALSE(f.children.erase_at(0));
    EXPECT_EQ(f.children.extract_at(0, true), nullptr);
    f.children.clear();

    // A relationship class that keeps no children reads as empty too.
    auto& chaining = cast<Relationship>(f.m.doc->make_element(Types::FeatureChaining));
    auto none = RelationshipChildren::of(chaining);
    EXPECT_EQ(none.size(), 0u);
    EXPECT_FALSE(none.erase_at(0));
    EXPECT_TRUE(none.owned_related_elements().empty());
}

TEST(RelationshipChildren, AppendingTakesOwnershipAndGrowsByPowersOfTwo) {
    Fixture f;
    auto dependency = f.children.emplace_related(Types::Dependency);
    EXPECT_EQ(dependency.kind, Types::Dependency);
    auto made = f.append(3);
    EXPECT_EQ(static_cast<detail::TypeRelationship&>(f.relationship).owned_related_elements().capacity(), 4u);
    auto& existing = f.m.doc->make_element(Types::Feature);
    EXPECT_EQ(f.children.push_related(&existing), (TypedRef{Types::Feature, &existing}));
    EXPECT_EQ(static_cast<detail::TypeRelationship&>(f.relationship).owned_related_elements().capacity(), 8u);

    EXPECT_EQ(f.children.size(), 5u);
    EXPECT_EQ(elements_of(f.children),
              (std::vector<Element*>{dependency.element, made[0], made[1], made[2], &existing}));
    EXPECT_EQ(f.children.kinds()[4], Types::Feature);
    EXPECT_EQ(f.children.at(1), (TypedRef{Types::Namespace, made[0]}));
    for (Element* child : f.children.elements()) {
        EXPECT_EQ(child->parent(), &f.relationship);
        EXPECT_EQ(child->owner_link(), &f.relationship);
    }
}

TEST(RelationshipChildren, OwnedRelatedElementsPutTheMemberFirstAndLeaveAnnotationsOut) {
    Model m;
    auto& type = m.own<Type>(m.root(), Types::Classifier, "T");
    auto& member = m.own(type, Types::Feature, "f", Types::FeatureMembership);
    auto& membership = static_cast<Relationship&>(*member.parent());
    auto children = RelationshipChildren::of(membership);
    auto nested = children.emplace_related(Types::Namespace);
    auto annotating = children.emplace_annotating(Types::MetadataUsage);

    EXPECT_EQ(children.owned_related_elements(), (std::vector<Element*>{&member, nested.element}));
    // The metadata is reached through one annotation child, not directly.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.at(1), (TypedRef{Types::Annotation, annotating.annotation}));
    EXPECT_EQ(annotating.element_kind, Types::MetadataUsage);
    EXPECT_EQ(annotating.element->parent(), annotating.annotation);
    EXPECT_EQ(annotating.annotation->parent(), &membership);
}

TEST(RelationshipChildren, RemovalKeepsTheListAndTheChildrenInStep) {
    struct Case {
        const char* name;
        bool keep;
        std::function<Element*(RelationshipChildren&, Element&)> remove;
        bool returns_child;
    };
    const std::vector<Case> cases = {
        {"erase_at", false, [](RelationshipChildren& c, Element& e) { return c.erase_at(1) ? &e : nullptr; }, false},
        {"extract_at without keep", false, [](RelationshipChildren& c, Element&) { return c.extract_at(1, false); }, true},
        {"extract_at with keep", true, [](RelationshipChildren& c, Element&) { return c.extract_at(1, true); }, true},
        {"erase", false, [](RelationshipChildren& c, Element& e) { return c.erase(e) ? &e : nullptr; }, false},
        {"extract without keep", false, [](RelationshipChildren& c, Element& e) { return c.extract(e, false); }, true},
        {"extract with keep", true, [](RelationshipChildren& c, Element& e) { return c.extract(e, true); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto made = f.append(3);
        Element* removed = c.remove(f.children, *made[1]);
        ASSERT_NE(removed, nullptr);
        if (c.returns_child) {
            EXPECT_EQ(removed, made[1]);
        }
        EXPECT_EQ(elements_of(f.children), (std::vector<Element*>{made[0], made[2]}));
        EXPECT_EQ(made[1]->is_alive(), c.keep);
        if (c.keep) {
            EXPECT_EQ(made[1]->parent(), nullptr);
            EXPECT_EQ(made[1]->owner_link(), nullptr);
            f.m.doc->release_element(*made[1]);
        }
        // Removing it again finds nothing.
        EXPECT_EQ(f.children.extract(*made[1], true), nullptr);
        EXPECT_FALSE(f.children.erase_at(2));
    }
}

TEST(RelationshipChildren, ClearReleasesEveryChildAndKeepsTheBlock) {
    Fixture f;
    auto made = f.append(3);
    f.children.clear();
    EXPECT_EQ(f.children.size(), 0u);
    for (Element* child : made) EXPECT_FALSE(child->is_alive());
    EXPECT_TRUE(static_cast<detail::TypeRelationship&>(f.relationship).owned_related_elements().has_block());
    // The list is usable again afterwards.
    f.append(1);
    EXPECT_EQ(f.children.size(), 1u);
}

TEST(RelationshipChildren, RemovingAnAnnotationReleasesItAndItsElementUnlessKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "released");
        Fixture f;
        auto added = f.children.emplace_annotating(Types::Comment);
        Element* returned = f.children.extract_at(0, keep);
        EXPECT_EQ(returned, added.annotation);
        EXPECT_TRUE(f.children.empty());
        EXPECT_FALSE(added.annotation->is_alive());
        EXPECT_EQ(added.element->is_alive(), keep);
        if (keep) {
            EXPECT_EQ(added.element->parent(), nullptr);
            f.m.doc->release_element(*added.element);
        }
    }
}

TEST(RelationshipChildren, ReleasingTheRelationshipReleasesItsChildren) {
    Fixture f;
    auto made = f.append(2);
    auto annotating = f.children.emplace_annotating(Types::Documentation);
    f.m.doc->release_element(f.relationship);
    for (Element* child : made) EXPECT_FALSE(child->is_alive());
    EXPECT_FALSE(annotating.element->is_alive());
}

TEST(RelationshipChildren, KindTables) {
    struct Row {
        Types kind;
        bool element;
        bool annotating;
    };
    const std::vector<Row> rows = {
        {Types::Dependency, true, false},        {Types::Namespace, true, false},
        {Types::Subclassification, true, false}, {Types::PartUsage, true, false},
        {Types::MetadataUsage, true, true},      {Types::Membership, false, false},
        {Types::OwningMembership, false, false}, {Types::NamespaceImport, false, false},
        {Types::Annotation, false, false},       {Types::Comment, false, true},
        {Types::Documentation, false, true},     {Types::Unioning, false, false},
        {Types::FeatureValue, false, false},     {Types::Element, false, false},
        {Types::MetadataFeature, true, true},    {Types::TransitionFeatureMembership, false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(RelationshipChildren::check_element_type_is_valid(row.kind), row.element) << int(row.kind);
        EXPECT_EQ(RelationshipChildren::check_annotating_element_type_is_valid(row.kind), row.annotating)
            << int(row.kind);
    }
    EXPECT_FALSE(RelationshipChildren::check_element_type_is_valid(static_cast<Types>(kind_count)));
    int valid = 0;
    for (std::size_t k = 0; k < kind_count; ++k)
        valid += RelationshipChildren::check_element_type_is_valid(static_cast<Types>(k));
    EXPECT_EQ(valid, static_cast<int>(kind_count) - 37);
}

TEST(RelationshipChildrenDeathTest, WrongKindsAndIndicesStopTheProcess) {
    Fixture f;
    EXPECT_EXIT(f.children.emplace_related(Types::Membership), testing::ExitedWithCode(1),
                "Invalid relationship owned related element type");
    EXPECT_EXIT(f.children.emplace_related(Types::NamespaceImport), testing::ExitedWithCode(1),
                "Invalid relationship owned related element type");
    EXPECT_EXIT(f.children.emplace_annotating(Types::PartUsage), testing::ExitedWithCode(1),
                "Invalid relationship owned annotating element type");
    EXPECT_EXIT((void)f.children.at(0), testing::ExitedWithCode(1), "Index 0 is out of bounds for size 0");
    Element& owned = f.m.own(f.m.root(), Types::Namespace, "owned");
    EXPECT_EXIT(f.children.push_related(&owned), testing::ExitedWithCode(1), "Cannot steal ownership!");
    auto none = RelationshipChildren::of(cast<Relationship>(f.m.doc->make_element(Types::FeatureChaining)));
    EXPECT_EXIT(none.emplace_related(Types::Namespace), testing::ExitedWithCode(1), "keeps no owned related elements");
}

}  // namespace

namespace {

TEST(TypeRelationshipEnds, UnsetEndsFallBackOnlyOnTheSourceSide) {
    Model m;
    auto& owner = m.own<Type>(m.root(), Types::Classifier, "Owner");
    auto& feature = m.own<Type>(m.root(), Types::Feature, "f");
    auto& doc = *m.doc;

    auto& general = m.own<Type>(m.root(), Types::Classifier, "General");
    auto& owned = cast<Specialization>(m.specialize(owner, general, Types::Specialization));
    auto& loose = doc.make<Specialization>();
    auto& holding_feature = cast<Subclassification>(m.specialize(owner, feature));
    auto& featuring = cast<TypeFeaturing>(
        *RelatedElements::create_owned_relationship({&feature, &feature.heritage()},
                                                    {&owner, std::nullopt, Types::TypeFeaturing})
             .relationship);
    auto& unowned_featuring = doc.make<TypeFeaturing>();

    struct Row {
        const char* end;
        Element* actual;
        Element* expected;
    };
    const Row rows[] = {
        {"specific of an owned specialization", owned.specific(), &owner},
        {"specific of an unowned one", loose.specific(), nullptr},
        {"general while unset", loose.general(), nullptr},
        {"superclassifier holding a feature", holding_feature.superclassifier(), nullptr},
        {"subclassifier from the owner", holding_feature.subclassifier(), &owner},
        {"featuring type", featuring.featuring_type(), &owner},
        {"feature of type from the owner", featuring.feature_of_type(), &feature},
        {"featuring type never from the owner", unowned_featuring.featuring_type(), nullptr},
    };
    for (const auto& row : rows) EXPECT_EQ(row.actual, row.expected) << row.end;
}

TEST(TypeRelationshipEnds, IgnoredFlagIsItsOwnBit) {
    Model m;
    auto& type = m.own<Type>(m.root(), Types::Classifier, "T");
    auto& general = m.own<Type>(m.root(), Types::Classifier, "G");
    auto& specialization = cast<Specialization>(m.specialize(type, general, Types::Subclassification, true));
    EXPECT_FALSE(specialization.is_ignored());
    specialization.set_ignored(true);
    EXPECT_TRUE(specialization.is_ignored());
    EXPECT_TRUE(specialization.is_implied());
    specialization.set_ignored(false);
    EXPECT_FALSE(specialization.is_ignored());
    EXPECT_TRUE(specialization.is_implied());
}

}  // namespace

namespace {

/// Records the owned-related-element hooks in the order they run.
class RecordingSpecialization : public Specialization {
public:
    using Specialization::Specialization;
    void owned_related_element_added(Element& element) override {
        events.emplace_back("added", &element, element.parent() == this);
    }
    void owned_related_element_removed(Element& element) override {
        events.emplace_back("removed", &element, element.parent() == this);
    }
    std::vector<std::tuple<std::string, Element*, bool>> events;
};

TEST(RelationshipChildren, HooksRunAfterOwnershipChanges) {
    Model m;
    RecordingSpecialization relationship(*m.doc, Types::Specialization);
    RelationshipChildren children(relationship, &relationship.owned_related_elements());
    Element* first = children.emplace_related(Types::Namespace).element;
    Element* second = children.push_related(&m.doc->make_element(Types::Feature)).element;
    AnnotatingRef note = children.emplace_annotating(Types::Comment);

    using Event = std::tuple<std::string, Element*, bool>;
    // Each child is already owned when it is announced.
    EXPECT_EQ(relationship.events,
              (std::vector<Event>{{"added", first, true}, {"added", second, true}, {"added", note.annotation, true}}));

    relationship.events.clear();
    Element* kept = children.extract(*second, true);
    EXPECT_TRUE(children.erase(*first));
    EXPECT_TRUE(children.erase(*note.annotation));
    // Each child is already detached when its removal is announced.
    EXPECT_EQ(relationship.events, (std::vector<Event>{{"removed", kept, false},
                                                       {"removed", first, false},
                                                       {"removed", note.annotation, false}}));
    EXPECT_TRUE(kept->is_alive());
    m.doc->release_element(*kept);
}

}  // namespace
