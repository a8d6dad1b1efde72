// Imports and member names: the placement and notes of their diagnostics.

#include "model_adjust.hpp"
#include "rules.hpp"
#include "validation_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::validate;

TEST(ImportRules, TopLevelImportWithoutVisibilityGetsBothDiagnostics) {
    auto v = validate("package Q;\nimport Q::*;");
    EXPECT_THAT(v.messages(), UnorderedElementsAre("import-explicit-visibility: Imports must have explicit visibility.",
                                                   "import-top-level-visibility: Top level import must be private."));
    // Both cover the whole import: it has no visibility keyword to point at.
    for (const auto& d : v.diagnostics) {
        EXPECT_EQ(d.segment.range.start.line, 1u);
        EXPECT_EQ(d.segment.range.start.character, 0u);
    }
    // An explicit public visibility is pointed at.
    auto explicit_public = validate("package Q;\npublic import Q::*;");
    ASSERT_EQ(explicit_public.diagnostics.size(), 1u);
    EXPECT_EQ(explicit_public.diagnostics[0].segment.end - explicit_public.diagnostics[0].segment.offset, 6u);
}

TEST(NamespaceRules, ShortNameTakenByAnotherMemberPointsAtTheFirstDeclaration) {
    auto v = validate("package A;\npackage <A>;");
    ASSERT_EQ(v.diagnostics.size(), 1u);
    const auto& d = v.diagnostics[0];
    EXPECT_EQ(d.message, "Member name 'A' shadows A");
    EXPECT_EQ(d.segment.range.start.line, 1u);
    EXPECT_EQ(d.segment.range.start.character, 9u);  // the short name
    ASSERT_EQ(d.related_information.size(), 1u);
    EXPECT_EQ(d.related_information[0].message, "First declared here");
    EXPECT_EQ(d.related_information[0].segment.range.start.line, 0u);
    EXPECT_EQ(d.related_information[0].segment.range.start.character, 8u);
}

TEST(NamespaceRules, NameEqualToShortNameIsReportedOnce) {
    auto v = validate("package P { part def <A> A; part def A; }");
    EXPECT_THAT(v.messages(), ElementsAre("namespace-distinguishability: Member name 'A' shadows P::A"));
}

TEST(NamespaceRules, AliasIsReportedUnderItsOwnName) {
    auto v = validate("package P { part def A; part def B; alias B for A; }");
    EXPECT_THAT(v.messages(), ElementsAre("namespace-distinguishability: Member name 'B' shadows P::B"));
}

TEST(NamespaceRules, MemberOfAnUnnamedNamespaceShadowsAnotherMember) {
    auto v = validate("package { part def x; part def x; }");
    EXPECT_THAT(v.messages(), ElementsAre("namespace-distinguishability: Member name 'x' shadows another member"));
}

TEST(MultiplicityRules, RangesAreWrittenAsDeclared) {
    EXPECT_EQ(rules::format_range(IntegerRange(2, 3, true)), "[2]");
    EXPECT_EQ(rules::format_range(IntegerRange(0, 2, true)), "[0..1]");
    EXPECT_EQ(rules::format_range(IntegerRange(0, 0, false)), "[0..*]");
    EXPECT_EQ(rules::format_range(IntegerRange(-42, -41, true)), "[-42]");
    // Unbounded with a non-negative lower bound, and unevaluable bounds, pass.
    EXPECT_TRUE(validate("package P { part def A; part a : A [0..*]; part b : A [*]; }").diagnostics.empty());
    EXPECT_TRUE(validate("package P { part def A; part a : A [n]; }").diagnostics.empty());
}

}  // namespace
}  // namespace radude::sysml

namespace radude::sysml {
namespace {

// Points the first heritage entry of the type named `specific` at the type
// named `general`, as name resolution would.
void resolve_heritage(GeneratedDocument& document, std::string_view specific, std::string_view general,
                      std::uint32_t index = 0) {
    Type* s = testing::find_type(document, specific);
    Type* g = testing::find_type(document, general);
    ASSERT_TRUE(s != nullptr && g != nullptr);
    ASSERT_GT(s->heritage().size(), index);
    s->heritage().replace_at_unchecked(index, *s->heritage().relationship_at(index), *g);
}

TEST(NamespaceRules, InheritedMemberIsShadowedWithThePathThatBringsIt) {
    auto v = testing::validate("package P { part def A { attribute a; } part def B :> A { attribute a; } }",
                               ModelLanguage::SysML, nullptr,
                               [](GeneratedDocument& d) { resolve_heritage(d, "B", "A"); });
    ASSERT_EQ(v.diagnostics.size(), 1u) << ::testing::PrintToString(v.messages());
    const auto& d = v.diagnostics[0];
    EXPECT_EQ(d.message, "Member name 'a' shadows P::A::a");
    ASSERT_EQ(d.related_information.size(), 2u);
    EXPECT_EQ(d.related_information[0].message, "Inherited from here");
    EXPECT_EQ(d.related_information[0].depth, 0);
    EXPECT_EQ(d.related_information[1].message, "Because P::A is specialized through Subclassification");
    EXPECT_EQ(d.related_information[1].depth, 1);
}

TEST(NamespaceRules, InheritedPrivateMemberIsNotShadowed) {
    auto v = testing::validate("package P { part def A { private attribute a; } part def B :> A { attribute a; } }",
                               ModelLanguage::SysML, nullptr,
                               [](GeneratedDocument& d) { resolve_heritage(d, "B", "A"); });
    EXPECT_THAT(v.messages(), ::testing::IsEmpty());
}

TEST(NamespaceRules, HeritageCycleEnds) {
    auto v = testing::validate("package P { part def A :> B { attribute a; } part def B :> A { attribute a; } }",
                               ModelLanguage::SysML, nullptr, [](GeneratedDocument& d) {
                                   resolve_heritage(d, "B", "A");
                                   resolve_heritage(d, "A", "B");
                               });
    EXPECT_EQ(v.with_code("namespace-distinguishability").size(), 2u) << ::testing::PrintToString(v.messages());
}

}  // namespace
}  // namespace radude::sysml
