// Applying resolved references to relationship ends and resetting them to
// placeholders: the end and the owner's list entry stay in step, and nothing
// keeps pointing at a referent once it is released.

#include "model_fixture.hpp"

#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/membership_walk.hpp"
#include "radude/sysml.model/placeholders.hpp"
#include "radude/sysml.model/references.hpp"
#include "radude/sysml.model/sexpr.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

class ReferencesTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");
    Type& a = m.own<Type>(p, Types::PartDefinition, "A");
    Type& b = m.own<Type>(p, Types::PartDefinition, "B");

    /// The element the owner's list holds for the relationship.
    static Element* list_entry(Relationship& relationship) {
        auto* list = relationship.parent()->list_holding(relationship);
        auto index = list->index_of_relationship(relationship);
        return index ? list->element_at(*index) : nullptr;
    }
    /// An unresolved alias, holding the placeholder until resolved.
    Membership& unresolved_alias(std::string_view name) {
        return m.alias(p, placeholder_feature_reference(), name);
    }
    Relationship& unresolved_subclassification(Type& specific) {
        return m.specialize(specific, placeholder_conjugated_port_definition_reference());
    }
};

TEST_F(ReferencesTest, MembershipsStoreTheMemberOfAnAliasReferent) {
    auto& first = m.alias(p, a, "First");
    auto& second = unresolved_alias("Second");
    auto result = apply_reference_to(second, first, std::nullopt, {7, ReferenceEnd::Target, NameID::Short});
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(second.member_element(), &a);
    EXPECT_EQ(list_entry(second), &a);
    EXPECT_EQ(link_details(second.member_element_link()), (ReferenceDetails{7, ReferenceEnd::Target, NameID::Short}));

    auto again = apply_reference_to(second, b, std::nullopt, {});
    ASSERT_NE(again.already_set(), nullptr);
    EXPECT_EQ(again.already_set()->existing, &a);
    EXPECT_EQ(again.already_set()->offered, &b);
    EXPECT_EQ(format_reference_error(again), "Cannot set reference to P::B, reference is already set to P::A");
    EXPECT_TRUE(apply_reference_to(second, b, std::nullopt, {}, true).ok());
    EXPECT_EQ(list_entry(second), &b);
}

TEST_F(ReferencesTest, ImportsCheckTheirTargetKind) {
    auto& q = m.own<Namespace>(m.root(), Types::Package, "Q");
    auto& membership_import = m.import(p, placeholder_membership_reference(), Types::MembershipImport);
    auto result = apply_reference_to(membership_import, q, std::nullopt, {});
    ASSERT_NE(result.wrong_kind(), nullptr);
    EXPECT_EQ(result.wrong_kind()->expected, Types::Membership);
    EXPECT_EQ(format_reference_error(result), "Expected Membership element but found Package (Q)");
    EXPECT_TRUE(is_placeholder(*membership_import.imported_element()));

    auto& alias_of_q = m.alias(p, q, "QAlias");
    auto& namespace_import = m.import(p, placeholder_namespace_reference());
    ASSERT_TRUE(apply_reference_to(namespace_import, alias_of_q, std::nullopt, {}).ok());
    EXPECT_EQ(namespace_import.imported_element(), &q);
    EXPECT_EQ(list_entry(namespace_import), &q);
    ASSERT_TRUE(apply_reference_to(membership_import, alias_of_q, std::nullopt, {}).ok());
    EXPECT_EQ(membership_import.imported_element(), &alias_of_q);
}

TEST_F(ReferencesTest, DeclaredSpecialisationsAndTheHeritageList) {
    auto& c = m.own<Type>(p, Types::PartDefinition, "C");
    auto& sub = unresolved_subclassification(c);
    ASSERT_TRUE(apply_reference_to(sub, a, 0u, {3}).ok());
    EXPECT_EQ(list_entry(sub), &a);

    auto refused = apply_reference_to(sub, b, 0u, {});
    ASSERT_NE(refused.already_set(), nullptr);
    EXPECT_EQ(refused.already_set()->existing, &a);
    EXPECT_EQ(list_entry(sub), &a);

    ASSERT_TRUE(apply_reference_to(sub, b, 0u, {}, true).ok());
    EXPECT_EQ(list_entry(sub), &b);
    EXPECT_EQ(static_cast<detail::TypeRelationship&>(sub).target_element(), &b);

    auto& usage = m.own<Feature>(p, Types::PartUsage, "u");
    auto wrong = apply_reference_to(unresolved_subclassification(c), usage, std::nullopt, {});
    ASSERT_NE(wrong.wrong_kind(), nullptr);
}

TEST_F(ReferencesTest, MemberTypeFeaturingChecksEachEnd) {
    auto& featuring = m.doc->make<TypeFeaturing>();
    auto& feature = m.own<Feature>(a, Types::PartUsage, "f", Types::FeatureMembership);
    auto source = apply_reference_to(featuring, b, std::nullopt, {1, ReferenceEnd::Source});
    ASSERT_NE(source.wrong_kind(), nullptr);
    ASSERT_TRUE(apply_reference_to(featuring, b, std::nullopt, {1, ReferenceEnd::Target}).ok());
    ASSERT_TRUE(apply_reference_to(featuring, feature, std::nullopt, {2, ReferenceEnd::Source}).ok());
    EXPECT_EQ(featuring.source_element(), &feature);
    EXPECT_EQ(featuring.target_element(), &b);

    // Reset: the source is examined first, and a classifier slot takes the
    // placeholder classifier under the regular name with the id kept.
    auto& sub = m.doc->make<Subclassification>();
    ASSERT_TRUE(apply_reference_to(sub, a, std::nullopt, {4, ReferenceEnd::Target, NameID::Short}).ok());
    auto reset = reset_reference(sub, a);
    EXPECT_TRUE(reset.success);
    EXPECT_EQ(sub.target_element(), &placeholder_classifier_reference());
    EXPECT_EQ(link_details(sub.target_element_link()), (ReferenceDetails{4, ReferenceEnd::Target, NameID::Regular}));
    EXPECT_FALSE(reset_reference(sub, a).success);
}

TEST_F(ReferencesTest, ChainsOnMemberRelationshipEnds) {
    auto& chain = m.own<Feature>(p, Types::Feature, "chain");
    auto& sub = m.doc->make<Subclassification>();
    auto refused = apply_member_relationship_chaining_to(sub, chain, {std::nullopt, ReferenceEnd::Target});
    ASSERT_TRUE(std::holds_alternative<NotChainableError>(refused));
    EXPECT_EQ(format_not_chainable(std::get<NotChainableError>(refused)), "Subclassification::target cannot be chained");

    auto& subsetting = m.doc->make<Subsetting>();
    auto applied = apply_member_relationship_chaining_to(subsetting, chain, {5, ReferenceEnd::Source});
    ASSERT_TRUE(std::holds_alternative<ReferenceOk>(applied));
    EXPECT_EQ(subsetting.source_element(), &chain);
    EXPECT_EQ(subsetting.target_element(), nullptr);
}

TEST_F(ReferencesTest, ResetRevertsToAPlaceholderAndKeepsTheReference) {
    auto& alias = unresolved_alias("Alias");
    ASSERT_TRUE(apply_reference_to(alias, a, std::nullopt, {11, ReferenceEnd::Target, NameID::Short}).ok());

    auto mismatch = reset_reference(alias, b);
    EXPECT_FALSE(mismatch.success);
    EXPECT_EQ(mismatch.found, &a);
    EXPECT_EQ(format_reset_failure(mismatch), "Cannot reset reference P::A, expected P::B");
    EXPECT_EQ(alias.member_element(), &a);

    EXPECT_TRUE(reset_reference(alias, a).success);
    EXPECT_EQ(alias.member_element(), &placeholder_feature_reference());
    EXPECT_EQ(list_entry(alias), &placeholder_feature_reference());
    EXPECT_EQ(link_details(alias.member_element_link()), (ReferenceDetails{11, ReferenceEnd::Target, NameID::Short}));

    // A reset end takes a new referent without overwrite.
    auto& import = m.import(p, placeholder_namespace_reference());
    auto& q = m.own<Namespace>(m.root(), Types::Package, "Q");
    ASSERT_TRUE(apply_reference_to(import, q, std::nullopt, {}).ok());
    EXPECT_TRUE(reset_reference(import, q).success);
    EXPECT_TRUE(apply_reference_to(import, q, std::nullopt, {}).ok());
    EXPECT_EQ(format_reset_failure(reset_reference(m.doc->make<FeatureChaining>(), q)),
              "No matching reference to reset: Q");
}

TEST_F(ReferencesTest, SingleSlotMembershipsStoreInTheirSlot) {
    // The referent of an assignment: a feature only, stored in the slot.
    auto& assign = m.own<AssignmentActionUsage>(p, Types::AssignmentActionUsage, "assign");
    assign.referent_member_accessor().set_member_element(placeholder_feature_reference());
    auto& referent = static_cast<Membership&>(*assign.referent_member());
    auto& x = m.own<Feature>(p, Types::Feature, "x");

    auto refused = apply_reference_to(referent, a, std::nullopt, {});
    ASSERT_NE(refused.wrong_kind(), nullptr);
    EXPECT_EQ(refused.wrong_kind()->expected, Types::Feature);
    EXPECT_TRUE(is_placeholder(*assign.referent_member()->related_element()));

    ASSERT_TRUE(apply_reference_to(referent, x, std::nullopt, {4, ReferenceEnd::Target, NameID::Short}).ok());
    EXPECT_EQ(assign.referent_member(), &referent);
    EXPECT_EQ(assign.referent(), &x);
    EXPECT_EQ(link_details(referent.member_element_link()), (ReferenceDetails{4, ReferenceEnd::Target, NameID::Short}));
    EXPECT_NE(apply_reference_to(referent, x, std::nullopt, {}).already_set(), nullptr);

    EXPECT_TRUE(reset_reference(referent, x).success);
    EXPECT_EQ(assign.referent_member(), &referent);
    EXPECT_TRUE(is_placeholder(*referent.member_element()));
    EXPECT_EQ(link_details(referent.member_element_link())->reference_id, 4u);

    // A metadata access expression takes any element.
    auto& access = m.own<MetadataAccessExpression>(p, Types::MetadataAccessExpression);
    access.referenced_element_member_accessor().set_member_element(placeholder_feature_reference());
    auto& accessed = static_cast<Membership&>(*access.referenced_element_member());
    ASSERT_TRUE(apply_reference_to(accessed, p, std::nullopt, {}).ok());
    EXPECT_EQ(access.referenced_element(), &p);
}

TEST_F(ReferencesTest, DependencyEndsByIndexReferenceIdOrAppended) {
    auto& dependency = m.doc->make<Dependency>();
    dependency.suppliers().push_back(a, 1, 3u);
    dependency.suppliers().push_back(placeholder_namespace_reference(), 1, 7u);
    auto& c = m.own<Type>(p, Types::PartDefinition, "C");

    // Id 7 finds the second supplier, which holds a placeholder.
    ASSERT_TRUE(apply_reference_to(dependency, b, std::nullopt, {7, ReferenceEnd::Target}).ok());
    EXPECT_EQ(dependency.suppliers().at(1), &b);
    auto again = apply_reference_to(dependency, c, std::nullopt, {7, ReferenceEnd::Target});
    ASSERT_NE(again.already_set(), nullptr);
    EXPECT_EQ(again.already_set()->existing, &b);
    ASSERT_TRUE(apply_reference_to(dependency, c, std::nullopt, {7, ReferenceEnd::Target}, true).ok());
    EXPECT_EQ(dependency.suppliers().at(1), &c);
    EXPECT_EQ(dependency.suppliers().reference_id(1), 7u);

    // An unknown id appends; a source end goes to the clients.
    ASSERT_TRUE(apply_reference_to(dependency, b, std::nullopt, {9, ReferenceEnd::Target}).ok());
    ASSERT_TRUE(apply_reference_to(dependency, b, std::nullopt, {1, ReferenceEnd::Source}).ok());
    EXPECT_EQ(dependency.suppliers().size(), 3u);
    EXPECT_EQ(dependency.suppliers().at(2), &b);
    EXPECT_EQ(dependency.clients().size(), 1u);

    // Resetting replaces the client entry before any supplier entry.
    EXPECT_TRUE(reset_reference(dependency, b).success);
    EXPECT_TRUE(is_placeholder(*dependency.clients().at(0)));
    EXPECT_EQ(dependency.clients().reference_id(0), 1u);
    EXPECT_EQ(dependency.suppliers().at(2), &b);
    EXPECT_EQ(format_reset_failure(reset_reference(dependency, p)), "No matching reference to reset: P");
}

TEST_F(ReferencesTest, UnioningsReadTheirTypeFromTheOwner) {
    auto r = RelatedElements::create_owned_relationship(
        {&a, &a.type_relationships()}, {&placeholder_feature_reference(), std::nullopt, Types::Unioning,
                                        Ownership::Referenced});
    auto& unioning = static_cast<Unioning&>(*r.relationship);
    EXPECT_EQ(unioning.type_unioned(), &a);
    ASSERT_TRUE(apply_reference_to(unioning, b, std::nullopt, {}).ok());
    EXPECT_EQ(unioning.unioning_type(), &b);
    // A set end is reported before the kind of the new referent is looked at.
    EXPECT_NE(apply_reference_to(unioning, p, std::nullopt, {}).already_set(), nullptr);
    auto refused = apply_reference_to(unioning, p, std::nullopt, {}, true);
    ASSERT_NE(refused.wrong_kind(), nullptr);
    EXPECT_EQ(unioning.unioning_type(), &b);
    EXPECT_EQ(m.doc->make<Unioning>().type_unioned(), nullptr);
}

TEST_F(ReferencesTest, MemberRelationshipEntryPointChecksTheSlotClass) {
    auto& featuring = m.doc->make<TypeFeaturing>();
    auto& f = m.own<Feature>(p, Types::Feature, "f");
    auto refused = apply_member_relationship_reference_to(featuring, a, {std::nullopt, ReferenceEnd::Source});
    ASSERT_NE(refused.wrong_kind(), nullptr);
    ASSERT_TRUE(apply_member_relationship_reference_to(featuring, a, {std::nullopt, ReferenceEnd::Target}).ok());
    ASSERT_TRUE(apply_member_relationship_reference_to(featuring, f, {std::nullopt, ReferenceEnd::Source}).ok());
    EXPECT_EQ(featuring.source_element(), &f);
    EXPECT_EQ(featuring.target_element(), &a);
}

TEST(ReferencesAcrossDocuments, ResetBeforeReleaseLeavesNoDanglingEnd) {
    Model library;
    auto& lib = library.own<Namespace>(library.root(), Types::Package, "Lib");
    auto& base = library.own<Type>(lib, Types::PartDefinition, "Base");

    Model user;
    auto& p = user.own<Namespace>(user.root(), Types::Package, "P");
    auto& a = user.own<Type>(p, Types::PartDefinition, "A");
    auto& sub = user.specialize(a, placeholder_conjugated_port_definition_reference());
    auto& alias = user.alias(p, placeholder_feature_reference(), "B");
    auto& import = user.import(p, placeholder_namespace_reference(), Types::NamespaceImport,
                               VisibilityKind::Public);
    ASSERT_TRUE(apply_reference_to(sub, base, std::nullopt, {}).ok());
    ASSERT_TRUE(apply_reference_to(alias, base, std::nullopt, {}).ok());
    ASSERT_TRUE(apply_reference_to(import, lib, std::nullopt, {}).ok());
    EXPECT_EQ(members(p).size(), 3u);  // A, Base through the alias B, Base through the import

    EXPECT_TRUE(reset_reference(sub, base).success);
    EXPECT_TRUE(reset_reference(alias, base).success);
    EXPECT_TRUE(reset_reference(import, lib).success);
    library.doc = {};

    // Every walk over the user model only meets placeholders now; under
    // AddressSanitizer a stale end would show as a use after free.
    EXPECT_EQ(write_sexp(p, {0, true, true}),
              "(Package P (OwningMembership (PartDefinition A (Subclassification))) (Membership B)"
              " (NamespaceImport))");
    EXPECT_EQ(members(p).size(), 2u);
    auto stream = heritage_stream(a);
    auto supertype = stream.next();
    ASSERT_TRUE(supertype.has_value());
    EXPECT_TRUE(is_placeholder(*supertype->target));
}

}  // namespace
