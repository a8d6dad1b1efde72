// The S-expression dump of hand-built element trees.

#include "model_fixture.hpp"

#include "radude/sysml.model/sexpr.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

class SexpTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");
    Type& a = m.own<Type>(p, Types::PartDefinition, "A");
};

TEST_F(SexpTest, NestedTreeWithDefaultIndent) {
    EXPECT_EQ(write_sexp(m.root()),
              "(Namespace\n"
              "  (OwningMembership\n"
              "    (Package P\n"
              "      (OwningMembership\n"
              "        (PartDefinition A)))))");
}

TEST_F(SexpTest, IndentZeroIsOneLine) {
    EXPECT_EQ(write_sexp(m.root(), {0, true, false}),
              "(Namespace (OwningMembership (Package P (OwningMembership (PartDefinition A)))))");
}

TEST_F(SexpTest, LeafAndShortNames) {
    auto& lone = m.doc->make<PartUsage>();
    EXPECT_EQ(write_sexp(lone), "(PartUsage)");
    lone.set_declared_short_name(StringID("u1"));
    lone.set_declared_name(StringID("wheel"));
    EXPECT_EQ(write_sexp(lone, {4, true, false}), "(PartUsage <u1> wheel)");
}

TEST_F(SexpTest, ImpliedRelationshipsAndReferences) {
    auto& base = m.own<Type>(p, Types::PartDefinition, "Base");
    m.specialize(a, base, Types::Subclassification, true);
    m.alias(p, base, "Alias");
    m.import(p, base, Types::NamespaceImport);

    EXPECT_EQ(write_sexp(a, {1, true, true}),
              "(PartDefinition A\n"
              " (Subclassification to P::Base))");
    EXPECT_EQ(write_sexp(a, {1, false, true}), "(PartDefinition A)");
    EXPECT_EQ(write_sexp(p, {0, true, true}),
              "(Package P (OwningMembership (PartDefinition A (Subclassification to P::Base)))"
              " (OwningMembership (PartDefinition Base)) (Membership Alias to P::Base)"
              " (NamespaceImport to P::Base))");
    EXPECT_EQ(write_sexp(p, {0, false, false}),
              "(Package P (OwningMembership (PartDefinition A)) (OwningMembership (PartDefinition Base))"
              " (Membership Alias) (NamespaceImport))");
}

TEST_F(SexpTest, DeepTreesDoNotRecurse) {
    Namespace* ns = &p;
    for (int i = 0; i < 20000; ++i) ns = &m.own<Namespace>(*ns, Types::Package);
    std::string dump = write_sexp(m.root(), {0, true, false});
    EXPECT_EQ(dump.size(), std::string("(Namespace (OwningMembership (Package P (OwningMembership (PartDefinition A))")
                                   .size() + 20000 * std::string(" (OwningMembership (Package))").size() + 3);
}

}  // namespace
