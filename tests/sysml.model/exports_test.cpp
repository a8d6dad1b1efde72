// The names a document exports: the public members of its root namespace.

#include "model_fixture.hpp"

#include "radude/sysml.model/exports.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

TEST(Exports, PublicRootMembersAreExportedUnderTheirNames) {
    Model m;
    auto& p = m.own(m.root(), Types::Package, "P");
    auto& hidden = m.own(m.root(), Types::Package, "Hidden");
    set_visibility(*hidden.parent(), VisibilityKind::Private);
    auto& alias = m.alias(m.root(), p, "Alias");
    auto& nested = m.own<Namespace>(static_cast<Namespace&>(p), Types::Package, "Nested");
    (void)nested;
    // Exported before and no longer a member: the table is rebuilt.
    m.doc->add_exported(StringID("Stale"), *m.doc->root());

    EXPECT_EQ(collect_exports(*m.doc), 2u);
    EXPECT_EQ(m.doc->exported(StringID("P")), p.parent());
    EXPECT_EQ(m.doc->exported(StringID("Alias")), &alias);
    EXPECT_EQ(m.doc->exported(StringID("Hidden")), nullptr);
    EXPECT_EQ(m.doc->exported(StringID("Nested")), nullptr);
    EXPECT_EQ(m.doc->exported(StringID("Stale")), nullptr);

    set_visibility(alias, VisibilityKind::Protected);
    EXPECT_EQ(collect_exports(*m.doc), 1u);
    EXPECT_EQ(m.doc->exported(StringID("Alias")), nullptr);
}

TEST(Exports, AnEmptyDocumentExportsNothing) {
    Model m;
    EXPECT_EQ(collect_exports(*m.doc), 0u);
}

}  // namespace
