// Filtered cursors over related-element lists.

#include "model_fixture.hpp"

#include "radude/sysml.model/cursors.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

std::vector<Element*> drain(auto cursor) {
    std::vector<Element*> out;
    while (auto pair = cursor.next()) out.push_back(pair->element);
    EXPECT_FALSE(cursor.next().has_value());
    return out;
}

TEST(Cursors, KindsVisibilityImpliedAndHiding) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    auto& wheel = m.own<Feature>(base, Types::PartUsage, "wheel", Types::FeatureMembership);
    auto& type = m.own<Type>(p, Types::PartDefinition, "D");
    auto& a = m.own<Feature>(type, Types::PartUsage, "a", Types::FeatureMembership);
    auto& hidden = m.own<Feature>(type, Types::PartUsage, "hidden", Types::FeatureMembership);
    auto& implied = m.own<Feature>(type, Types::PartUsage, "implied", Types::FeatureMembership);
    auto& def = m.own(type, Types::PartDefinition, "Def");
    set_visibility(*hidden.parent(), VisibilityKind::Private);
    static_cast<Relationship*>(implied.parent())->set_is_implied(true);
    m.specialize(a, wheel, Types::Redefinition);

    const auto& list = type.owned_relationship_list();
    CursorFilter features{&ClassInfo<FeatureMembership>::row, &ClassInfo<Feature>::row, std::nullopt, true};
    EXPECT_EQ(drain(FilteredRelatedCursor(list, features)), (std::vector<Element*>{&a, &hidden, &implied}));

    CursorFilter visible_explicit{&ClassInfo<Membership>::row, &ClassInfo<Element>::row, VisibilityKind::Public,
                                  false};
    EXPECT_EQ(drain(FilteredRelatedCursor(list, visible_explicit)), (std::vector<Element*>{&a, &def}));

    // With a context, a feature redefined by one met earlier is hidden.
    ReferenceContext context;
    std::vector<Element*> seen = drain(FilteredRelatedCursor(list, features, &context));
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(drain(FilteredRelatedCursor(base.owned_relationship_list(), features, &context)),
              std::vector<Element*>{});
    EXPECT_EQ(checked_row(list, 0).element, &a);
}

TEST(Cursors, VectorCursorReadsRelationshipTargets) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::PartDefinition, "A");
    auto& membership = m.owning_membership_of(a);
    auto& alias = m.alias(p, a, "Alias");
    auto& import = m.import(p, p);
    ElementKindList list;
    auto* resource = std::pmr::get_default_resource();
    list.push_back(membership, resource);
    list.push_back(alias, resource);
    list.push_back(import, resource);
    CursorFilter memberships{&ClassInfo<Membership>::row, &ClassInfo<Element>::row, std::nullopt, true};
    EXPECT_EQ(drain(FilteredVectorCursor(list, memberships)), (std::vector<Element*>{&a, &a}));
    CursorFilter imports{&ClassInfo<Import>::row, &ClassInfo<Namespace>::row, VisibilityKind::Public, true};
    EXPECT_EQ(drain(FilteredVectorCursor(list, imports)), std::vector<Element*>{});
    list.clear();

    // With a context, a feature met twice counts once.
    auto& d = m.own<Type>(p, Types::PartDefinition, "D");
    auto& f = m.own<Feature>(d, Types::PartUsage, "f", Types::FeatureMembership);
    list.push_back(*f.parent(), resource);
    list.push_back(*f.parent(), resource);
    CursorFilter features{&ClassInfo<FeatureMembership>::row, &ClassInfo<Feature>::row, std::nullopt, true};
    EXPECT_EQ(drain(FilteredVectorCursor(list, features)), (std::vector<Element*>{&f, &f}));
    ReferenceContext context;
    EXPECT_EQ(drain(FilteredVectorCursor(list, features, &context)), (std::vector<Element*>{&f}));
    list.clear();
}

TEST(CursorsDeathTest, RowsPastTheEndAreContractFailures) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    m.own(p, Types::PartDefinition, "A");
    EXPECT_DEATH(checked_row(p.owned_relationship_list(), 1),
                 "Precondition failed: i < self\\(\\).size\\(\\).*Index 1 is out of bounds for size 1");
    auto row = checked_row(p.owned_relationship_list(), 0);
    auto typed = row.cast<OwningMembership, PartDefinition>();
    EXPECT_EQ(typed.element, row.element);
    EXPECT_DEATH(((void)row.cast<Import, Element>()), "Invalid relationship cast!");
    EXPECT_DEATH(((void)row.cast<Membership, Feature>()), "Invalid related element cast!");
    ElementKindList empty;
    EXPECT_DEATH(checked_entry(empty, 0), "Precondition failed: i < size\\(\\).*Index 0 is out of bounds for size 0");
}

}  // namespace
