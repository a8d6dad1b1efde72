// Heritage and import streams, and the membership walk over owned,
// inherited and imported memberships.

#include "model_fixture.hpp"

#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/import_stream.hpp"
#include "radude/sysml.model/members.hpp"
#include "radude/sysml.model/membership_walk.hpp"
#include "radude/sysml.model/namespace_lists.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

std::string label(const Element* e) {
    if (auto n = e->name()) return n->str();
    return std::string(kind_name(e->type_id()));
}

std::vector<std::string> walk(HeritageStream stream) {
    std::vector<std::string> out;
    while (auto s = stream.next())
        out.push_back(label(s->target) + "@" + std::to_string(s->depth) + (s->is_conjugated ? "~" : ""));
    return out;
}

using Names = std::vector<std::string>;

class HeritageTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");
    Type& def(std::string_view name, Types kind = Types::PartDefinition) { return m.own<Type>(p, kind, name); }
};

TEST_F(HeritageTest, DepthFirstInListOrderWithPrune) {
    auto& a = def("A");
    auto& b = def("B");
    auto& c = def("C");
    auto& d = def("D");
    m.specialize(a, b);
    m.specialize(a, d);
    m.specialize(b, c);
    EXPECT_TRUE(walk(heritage_stream(def("Empty"))).empty());
    EXPECT_EQ(walk(heritage_stream(a)), (Names{"B@1", "C@2", "D@1"}));

    auto stream = heritage_stream(a);
    ASSERT_EQ(label(stream.next()->target), "B");
    stream.prune();
    EXPECT_EQ(label(stream.next()->target), "D");
    EXPECT_FALSE(stream.next().has_value());
    EXPECT_FALSE(stream.next().has_value());
}

TEST_F(HeritageTest, CyclesAndDiamondsVisitEachTypeOnce) {
    auto& a = def("A");
    auto& b = def("B");
    auto& c = def("C");
    auto& d = def("D");
    m.specialize(a, b);
    m.specialize(b, a);
    EXPECT_EQ(walk(heritage_stream(a)), (Names{"B@1", "A@2"}));

    m.specialize(c, a);
    m.specialize(c, d);
    m.specialize(d, b);
    EXPECT_EQ(walk(heritage_stream(c)), (Names{"A@1", "B@2", "D@1"}));

    // Without `unique` the cycle goes on until the caller stops.
    auto stream = heritage_stream(a, {true, true, false});
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(stream.next().has_value());
}

TEST_F(HeritageTest, ImpliedRelationshipsAndConjugations) {
    auto& a = def("A");
    auto& b = def("B");
    auto& c = def("C");
    m.specialize(a, b, Types::Subclassification, true);
    m.specialize(a, c);
    EXPECT_EQ(walk(heritage_stream(a)), (Names{"B@1", "C@1"}));
    EXPECT_TRUE(walk(heritage_stream(a, {true, false, true})).empty());

    // A conjugated type follows its conjugation only, and two conjugations cancel.
    auto& x = def("X");
    auto& y = def("Y");
    auto& z = def("Z");
    m.specialize(x, b);
    m.specialize(x, y, Types::Conjugation, true);
    m.specialize(y, z, Types::Conjugation);
    EXPECT_EQ(walk(heritage_stream(x, {true, false, true})), (Names{"Y@1~", "Z@2"}));

    // A conjugation to a type reached before ends that branch, not the walk.
    auto& r = def("R");
    auto& u = def("U");
    auto& v = def("V");
    auto& w = def("W");
    m.specialize(r, u);
    m.specialize(r, v);
    m.specialize(r, w);
    m.specialize(u, z, Types::Conjugation);
    m.specialize(v, z, Types::Conjugation);
    EXPECT_EQ(walk(heritage_stream(r)), (Names{"U@1", "Z@2~", "V@1", "W@1"}));
}

TEST_F(HeritageTest, ConformsAndQualifiedNames) {
    auto& real = def("Real");
    auto& number = m.own<Type>(m.root(), Types::PartDefinition, "Number");
    auto& a = def("A");
    m.specialize(a, real);
    m.specialize(real, number);
    EXPECT_TRUE(conforms(a, a));
    EXPECT_TRUE(conforms(a, number));
    EXPECT_FALSE(specializes(number, a));

    std::array<std::string_view, 2> p_real{"P", "Real"};
    std::array<std::string_view, 1> real_only{"Real"};
    std::array<std::string_view, 1> number_only{"Number"};
    EXPECT_TRUE(specializes(a, p_real));
    EXPECT_FALSE(specializes(a, real_only));
    EXPECT_TRUE(specializes(a, number_only));
    real.set_declared_short_name(StringID("R"));
    std::array<std::string_view, 2> p_r{"P", "R"};
    EXPECT_TRUE(conforms(a, p_r));
    // The same test with interned and owned segments.
    std::array<StringID, 2> interned{StringID("P"), StringID("R")};
    std::array<std::string, 2> owned{"P", "Real"};
    std::array<std::string, 2> wrong{"Q", "Real"};
    EXPECT_TRUE(specializes(a, std::span<const StringID>(interned)));
    EXPECT_TRUE(conforms(a, std::span<const std::string>(owned)));
    EXPECT_FALSE(conforms(a, std::span<const std::string>(wrong)));
}

TEST_F(HeritageTest, DirectionsThroughConjugation) {
    auto& port = def("Port", Types::PortDefinition);
    auto& in = m.own<Feature>(port, Types::PortUsage, "in_item", Types::FeatureMembership);
    in.set_header(header::declared_direction, static_cast<unsigned>(FeatureDirectionKind::In));
    auto& both = m.own<Feature>(port, Types::PortUsage, "both", Types::FeatureMembership);
    both.set_header(header::declared_direction, static_cast<unsigned>(FeatureDirectionKind::Inout));
    auto& plain = m.own<Feature>(port, Types::PortUsage, "plain", Types::FeatureMembership);

    auto& once = def("Once");
    auto& twice = def("Twice");
    auto& other = def("Other");
    m.specialize(once, port, Types::Conjugation);
    m.specialize(twice, once, Types::Conjugation);
    EXPECT_EQ(direction_of(once, in), FeatureDirectionKind::Out);
    EXPECT_EQ(direction_of(twice, in), FeatureDirectionKind::In);
    EXPECT_EQ(direction_of(once, both), FeatureDirectionKind::Inout);
    EXPECT_EQ(direction_of(port, in), FeatureDirectionKind::In);
    EXPECT_EQ(direction_of(other, in), std::nullopt);
    EXPECT_EQ(direction_of(once, plain), std::nullopt);
}

std::vector<std::string> items(ImportStream stream, std::vector<std::size_t>* filter_counts = nullptr) {
    std::vector<std::string> out;
    while (auto item = stream.next()) {
        std::string text = label(item->target);
        if (auto* membership = as<Membership>(item->target); membership && membership->member_element())
            text += ":" + label(membership->member_element());
        out.push_back(text);
        if (filter_counts) filter_counts->push_back(item->filters.size());
    }
    return out;
}

class ImportTest : public ::testing::Test {
protected:
    Model m;
    Namespace& pkg(std::string_view name, Namespace* in = nullptr) {
        return m.own<Namespace>(in ? *in : m.root(), Types::Package, name);
    }
};

TEST_F(ImportTest, CyclesEndAndEachNamespaceComesOnce) {
    auto& a = pkg("A");
    auto& b = pkg("B");
    auto& c = pkg("C");
    m.import(a, b, Types::NamespaceImport, VisibilityKind::Public);
    m.import(b, a, Types::NamespaceImport, VisibilityKind::Public);
    m.import(b, c, Types::NamespaceImport, VisibilityKind::Public);
    m.import(c, b, Types::NamespaceImport, VisibilityKind::Public);
    m.import(a, c, Types::NamespaceImport, VisibilityKind::Public);
    // Depth first: B's own imports come before A's next import, which B
    // has already reached.
    EXPECT_EQ(items(import_stream(a)), (Names{"B", "C"}));
    EXPECT_EQ(items(import_stream(b)), (Names{"A", "C"}));
}

TEST_F(ImportTest, PrivateImportsOfImportedNamespacesNeedImportAll) {
    auto& a = pkg("A");
    auto& b = pkg("B");
    auto& hidden = pkg("Hidden");
    auto& shown = pkg("Shown");
    m.import(a, b);  // unset: private, still followed from the opened namespace
    m.import(b, hidden);
    m.import(b, shown, Types::NamespaceImport, VisibilityKind::Public);
    EXPECT_EQ(items(import_stream(a)), (Names{"B", "Shown"}));

    auto& all = pkg("All");
    m.import(all, b, Types::NamespaceImport, std::nullopt, false, true);
    EXPECT_EQ(items(import_stream(all)), (Names{"B", "Hidden", "Shown"}));
}

TEST_F(ImportTest, MembershipAndRecursiveImports) {
    auto& a = pkg("A");
    auto& lib = pkg("Lib");
    auto& inner = pkg("Inner", &lib);
    auto& deep = pkg("Deep", &inner);
    auto& secret = pkg("Secret", &lib);
    set_visibility(secret.owner_link() == &lib ? *secret.parent() : *secret.parent(), VisibilityKind::Private);
    m.alias(lib, deep, "AliasToDeep");
    m.import(a, *inner.parent(), Types::MembershipImport);
    EXPECT_EQ(items(import_stream(a)), (Names{"OwningMembership:Inner"}));

    auto& r = pkg("R");
    m.import(r, lib, Types::NamespaceImport, std::nullopt, true);
    // Owned namespaces are reached recursively, each once; the alias is not
    // descended and the private package is skipped.
    EXPECT_EQ(items(import_stream(r)), (Names{"Lib", "Inner", "Deep"}));

    auto& rm = pkg("RM");
    m.import(rm, *inner.parent(), Types::MembershipImport, std::nullopt, true);
    EXPECT_EQ(items(import_stream(rm)), (Names{"OwningMembership:Inner", "Deep"}));
}

TEST_F(ImportTest, FilteredImportsCarryTheirConditions) {
    auto& a = pkg("A");
    auto& target = pkg("Target");
    auto& other = pkg("Other");
    // A filtered import: an import owning a package that imports the target
    // and holds the filter condition.
    auto r = RelatedElements::create_owned_element({&a, &a.owned_relationship_list()}, Types::Package,
                                                   Types::NamespaceImport);
    auto& filter_package = static_cast<Namespace&>(*r.element);
    m.import(filter_package, target);
    m.own(filter_package, Types::Expression, {}, Types::ElementFilterMembership);
    m.import(a, other);

    // The inner import's target is yielded, not the filter package, and the
    // condition is cut off again for the next import.
    std::vector<std::size_t> counts;
    EXPECT_EQ(items(import_stream(a, {false, true}), &counts), (Names{"Target", "Other"}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 0}));
    counts.clear();
    EXPECT_EQ(items(import_stream(a, {false, false}), &counts), (Names{"Target", "Other"}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0}));
}

TEST_F(ImportTest, ExposesOnly) {
    auto& view = m.own<Namespace>(m.root(), Types::ViewUsage, "V");
    auto& shown = pkg("Shown");
    auto& imported = pkg("Imported");
    m.import(view, imported);
    m.import(view, shown, Types::NamespaceExpose);
    EXPECT_EQ(items(import_stream(view, {true, false})), (Names{"Shown"}));
    EXPECT_EQ(items(import_stream(view, {false, false})), (Names{"Imported", "Shown"}));
}

std::vector<std::string> labels(const auto& elements) {
    std::vector<std::string> out;
    for (const Element* e : elements) out.push_back(label(e));
    return out;
}

TEST(MembershipWalk, VisibilityOfOwnInheritedAndImportedMembers) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    auto& pub = m.own(base, Types::PartUsage, "pub", Types::FeatureMembership);
    auto& prot = m.own(base, Types::PartUsage, "prot", Types::FeatureMembership);
    auto& priv = m.own(base, Types::PartUsage, "priv", Types::FeatureMembership);
    set_visibility(*prot.parent(), VisibilityKind::Protected);
    set_visibility(*priv.parent(), VisibilityKind::Private);
    (void)pub;
    auto& derived = m.own<Type>(p, Types::PartDefinition, "Derived");
    m.own(derived, Types::PartUsage, "own_priv", Types::FeatureMembership);
    set_visibility(*derived.owned_relationship_list().relationships()[0], VisibilityKind::Private);
    m.specialize(derived, base);

    EXPECT_EQ(labels(members(derived)), (Names{"own_priv", "pub", "prot"}));

    auto& user = m.own<Namespace>(p, Types::Package, "User");
    m.import(user, base);
    m.alias(user, base, "B");
    EXPECT_EQ(labels(owned_members(user)), Names{});
    EXPECT_EQ(labels(owned_memberships(user)), (Names{"B"}));
    EXPECT_EQ(labels(members(user)), (Names{"Base", "pub"}));
    EXPECT_EQ(labels(imported_memberships(user)).size(), 1u);
}

TEST(MembershipWalk, RedefinedFeaturesAreHidden) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    auto& wheel = m.own<Feature>(base, Types::PartUsage, "wheel", Types::FeatureMembership);
    m.own(base, Types::PartUsage, "axle", Types::FeatureMembership);
    auto& derived = m.own<Type>(p, Types::PartDefinition, "Derived");
    auto& new_wheel = m.own<Feature>(derived, Types::PartUsage, "wheel", Types::FeatureMembership);
    m.specialize(new_wheel, wheel, Types::Redefinition);
    m.specialize(derived, base);

    EXPECT_EQ(labels(members(derived)), (Names{"wheel", "axle"}));
    EXPECT_EQ(members(derived).front(), &new_wheel);

    // Stopping early: the callback's answer ends the walk.
    int seen = 0;
    MembershipWalkOptions options;
    options.inherited = WalkMode::OwnThenOther;
    EXPECT_TRUE(visit_memberships(derived, options, [&](Membership&, Element&) { return ++seen == 2; }));
    EXPECT_EQ(seen, 2);
}

TEST(MembershipWalk, ImpliedAndVisibilityFilter) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& implied = m.own(p, Types::PartDefinition, "Implied");
    auto& prot = m.own(p, Types::PartDefinition, "Prot");
    static_cast<Relationship*>(implied.parent())->set_is_implied(true);
    set_visibility(*prot.parent(), VisibilityKind::Protected);
    auto& rel_implied = *static_cast<Relationship*>(implied.parent());
    auto& rel_prot = *static_cast<Relationship*>(prot.parent());

    EXPECT_TRUE(matches_visit_filter(rel_implied, std::nullopt, true));
    EXPECT_FALSE(matches_visit_filter(rel_implied, std::nullopt, false));
    EXPECT_FALSE(matches_visit_filter(rel_prot, VisibilityKind::Public, true));
    EXPECT_TRUE(matches_visit_filter(rel_prot, VisibilityKind::Protected, false));

    MembershipWalkOptions options;
    options.include_implied = false;
    std::vector<Element*> seen;
    visit_memberships(p, options, [&](Membership&, Element& e) {
        seen.push_back(&e);
        return false;
    });
    EXPECT_EQ(labels(seen), (Names{"Prot"}));
}

TEST(NameIndex, FirstMembershipKeepsANameUntilItLeaves) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    EXPECT_EQ(p.name_index(), nullptr);
    m.own(p, Types::PartUsage);
    m.import(p, m.root());
    EXPECT_EQ(p.name_index(), nullptr);

    auto& first = m.own(p, Types::PartUsage, "x");
    auto& second = m.own(p, Types::PartUsage, "x");
    auto& first_membership = static_cast<Membership&>(*first.parent());
    auto& second_membership = static_cast<Membership&>(*second.parent());
    EXPECT_EQ(find_member(p, StringID("x")), &first_membership);

    auto erase = [&](Membership& membership) {
        auto index = p.owned_relationship_list().index_of_relationship(membership);
        ASSERT_TRUE(index.has_value());
        RelatedElements::erase_at({&p, &p.owned_relationship_list()}, *index, false);
    };
    erase(second_membership);
    EXPECT_EQ(find_member(p, StringID("x")), &first_membership);
    erase(first_membership);
    EXPECT_EQ(find_member(p, StringID("x")), nullptr);
    EXPECT_EQ(p.name_index()->size(), 0u);
}

TEST(NameIndex, AliasesShortNamesAndRenaming) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::PartDefinition, "a");
    auto& alias = m.alias(p, a, "b");
    EXPECT_EQ(find_member(p, StringID("b")), &alias);
    EXPECT_EQ(find_member(p, StringID("a")), a.parent());

    a.set_declared_short_name(StringID("s"));
    EXPECT_EQ(find_member(p, StringID("s")), a.parent());
    a.set_declared_name(StringID("y"));
    EXPECT_EQ(find_member(p, StringID("a")), nullptr);
    EXPECT_EQ(find_member(p, StringID("y")), a.parent());
    // Renaming onto a name another membership holds only drops the old name.
    a.set_declared_name(StringID("b"));
    EXPECT_EQ(find_member(p, StringID("y")), nullptr);
    EXPECT_EQ(find_member(p, StringID("b")), &alias);
    alias.set_declared_name(StringID("c"));
    EXPECT_EQ(find_member(p, StringID("c")), &alias);

    // A reset namespace forgets its index.
    p.reset();
    EXPECT_EQ(p.name_index(), nullptr);
}

TEST(NamespaceListsDeathTest, ChildrenAndPrefixesAdmitTheirRelationshipKinds) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::PartDefinition, "A");
    auto& alias = m.doc->make<Membership>();
    auto& import = m.doc->make<NamespaceImport>();
    auto size = p.owned_relationship_list().size();
    EXPECT_EQ(runtime_push_back(p, NamespaceList::Children, alias, a), size);
    EXPECT_EQ(runtime_push_back(p, NamespaceList::Children, import, p), size + 1);
    EXPECT_EQ(runtime_replace_at(p, NamespaceList::Children, size, alias, p), &a);
    p.owned_relationship_list().erase_at(size + 1);
    p.owned_relationship_list().erase_at(size);

    EXPECT_TRUE(admits_relationship(NamespaceList::Prefixes, Types::FeatureMembership));
    EXPECT_FALSE(admits_relationship(NamespaceList::Prefixes, Types::Membership));
    EXPECT_TRUE(admits_relationship(NamespaceList::Children, Types::MembershipExpose));
    auto& typing = m.doc->make<FeatureTyping>();
    EXPECT_DEATH(runtime_push_back(p, NamespaceList::Children, typing, a),
                 "valid_subtypes.has\\(relationship.type_id\\(\\)\\).*Invalid relationship type FeatureTyping");
    EXPECT_DEATH(runtime_push_back(p, NamespaceList::Prefixes, alias, a), "Invalid relationship type Membership");
}

TEST(MemberNames, AliasesAndVisibilityDefaults) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::PartDefinition, "a");
    auto& alias = m.alias(p, a, "b");
    auto& owning = static_cast<Membership&>(*a.parent());
    EXPECT_EQ(member_name(alias)->str(), "b");
    EXPECT_EQ(member_name(owning)->str(), "a");
    auto& nameless = m.own(p, Types::PartUsage, {}, Types::FeatureMembership);
    EXPECT_FALSE(member_name(static_cast<Membership&>(*nameless.parent())).has_value());

    auto& import = m.import(p, a.document_ref().root() == &m.root() ? p : p);
    EXPECT_EQ(visibility(owning), VisibilityKind::Public);
    EXPECT_EQ(visibility(import), VisibilityKind::Private);
    EXPECT_TRUE(try_set_visibility(import, VisibilityKind::Public));
    EXPECT_EQ(visibility(import), VisibilityKind::Public);
    EXPECT_TRUE(try_set_visibility(import, std::nullopt));
    EXPECT_TRUE(is_visibility_unset(import));
    auto& expose = m.import(p, p, Types::NamespaceExpose, VisibilityKind::Protected);
    EXPECT_FALSE(try_set_visibility(expose, VisibilityKind::Public));
    EXPECT_EQ(visibility(expose), VisibilityKind::Protected);
}

TEST(MemberNames, InitialNodesIdsAndImportedEnds) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own(p, Types::ActionUsage, "a");
    auto& owning = static_cast<OwningMembership&>(*a.parent());
    auto& first = m.alias(p, a);

    // Only an unnamed plain membership with the flag is an initial node.
    set_is_initial_node(first, true);
    set_is_initial_node(owning, true);
    EXPECT_TRUE(is_initial_node(first));
    EXPECT_FALSE(is_initial_node(owning));
    first.set_declared_name(StringID("named"));
    EXPECT_FALSE(is_initial_node(first));

    EXPECT_EQ(member_element_id(first), a.element_id());
    EXPECT_EQ(owned_member_element_id(owning), a.element_id());
    EXPECT_EQ(owned_member_element(owning), &a);
    EXPECT_EQ(owned_member_name(owning)->str(), "a");
    auto& empty = m.doc->make<Membership>();
    EXPECT_EQ(member_element_id(empty), ElementId{});

    auto& membership_import = static_cast<MembershipImport&>(m.import(p, first, Types::MembershipImport));
    auto& namespace_import = static_cast<NamespaceImport&>(m.import(p, p));
    EXPECT_EQ(imported_membership(membership_import), &first);
    EXPECT_EQ(imported_namespace(namespace_import), &p);
    auto& wrong = static_cast<NamespaceImport&>(m.import(p, first));
    EXPECT_EQ(imported_namespace(wrong), nullptr);
}

TEST(MemberNames, RelationshipEndsByFamily) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own<Type>(p, Types::PartDefinition, "A");
    auto& b = m.own<Type>(p, Types::PartDefinition, "B");
    auto& owning = static_cast<Relationship&>(*a.parent());
    EXPECT_EQ(first_source(owning), &p);
    EXPECT_EQ(first_target(owning), &a);
    auto& detached = m.doc->make<Membership>();
    EXPECT_EQ(first_source(detached), nullptr);
    EXPECT_TRUE(related_elements_of(detached).empty());

    auto& import = m.import(p, p);
    EXPECT_EQ(related_elements_of(import), (std::vector<Element*>{&p, &p}));
    auto& subclassification = m.specialize(a, b);
    EXPECT_EQ(related_elements_of(subclassification), (std::vector<Element*>{&a, &b}));

    // Every source comes before every target.
    auto& dependency = m.doc->make<Dependency>();
    dependency.clients().push_back(a);
    dependency.clients().push_back(b);
    dependency.suppliers().push_back(p);
    EXPECT_EQ(related_elements_of(dependency), (std::vector<Element*>{&a, &b, &p}));
    EXPECT_EQ(first_target(dependency), &p);
}

}  // namespace
