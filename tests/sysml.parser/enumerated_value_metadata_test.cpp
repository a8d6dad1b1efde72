// Prefix metadata before an enumerated value annotates that value, as it
// does before any other usage: the enumeration usage owns the metadata usage
// through an owning membership, with or without `enum` and visibility.

#include "builder_test_support.hpp"

#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/sexpr.hpp>

#include <gtest/gtest.h>

namespace radude::sysml::testing {
namespace {

TEST(EnumeratedValueMetadata, PrefixMetadataBecomesMetadataOfTheValue) {
    Built built = build(R"(
metadata def Security;
metadata def Audit;
attribute def ClassificationLevel;
enum def Classification :> ClassificationLevel {
    #Security enum secret : ClassificationLevel = 2;
    private #Security #Audit topSecret;
    #Audit open;
})");
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
    SexpOptions options;
    options.indent = 0;
    EXPECT_EQ(write_sexp(*built.document().root(), options),
              "(Namespace (OwningMembership (MetadataDefinition Security)) (OwningMembership (MetadataDefinition Audit)) "
              "(OwningMembership (AttributeDefinition ClassificationLevel)) "
              "(OwningMembership (EnumerationDefinition Classification (Subclassification) "
              "(VariantMembership (EnumerationUsage secret (OwningMembership (MetadataUsage (FeatureTyping))) "
              "(FeatureTyping) (FeatureValue (LiteralInteger)))) "
              "(VariantMembership (EnumerationUsage topSecret (OwningMembership (MetadataUsage (FeatureTyping))) "
              "(OwningMembership (MetadataUsage (FeatureTyping))))) "
              "(VariantMembership (EnumerationUsage open (OwningMembership (MetadataUsage (FeatureTyping))))))))");

    // The visibility before the metadata belongs to the value's membership.
    auto* definition = static_cast<Namespace*>(member(built.root(), 3));
    ASSERT_NE(definition, nullptr);
    const auto& values = definition->owned_relationship_list();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(visibility(cast<Relationship>(*values.elements()[1]->parent())), VisibilityKind::Private);
    EXPECT_EQ(visibility(cast<Relationship>(*values.elements()[0]->parent())), VisibilityKind::Public);
}

}  // namespace
}  // namespace radude::sysml::testing
