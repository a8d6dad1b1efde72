// For each rule: the smallest model that triggers it, with the exact message
// and severity, and a near model that does not.

#include "model_adjust.hpp"
#include "validation_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using testing::Adjust;
using testing::point_last_at_self;
using testing::validate;

struct RuleCase {
    std::string_view code;
    ModelLanguage language;
    std::string_view failing;
    std::string_view message;
    DiagnosticSeverity severity;
    std::string_view passing;
    Adjust adjust = Adjust::None;
};

const RuleCase cases[] = {
    {"import-explicit-visibility", ModelLanguage::SysML, "package P { package Q; import Q::*; }",
     "Imports must have explicit visibility.", DiagnosticSeverity::Error,
     "package P { package Q; private import Q::*; }"},
    {"import-top-level-visibility", ModelLanguage::SysML, "package Q; public import Q::*;",
     "Top level import must be private.", DiagnosticSeverity::Error, "package Q; private import Q::*;"},
    {"namespace-distinguishability", ModelLanguage::SysML, "package P { part def A; part def A; }",
     "Member name 'A' shadows P::A", DiagnosticSeverity::Error, "package P { part def A; part def B; }"},
    {"type-differencing-types-not-self", ModelLanguage::KerML, "package P { class A; class B differences A, B; }",
     "Type cannot difference with itself", DiagnosticSeverity::Error,
     "package P { class A; class C; class B differences A, C; }", Adjust::OperatorToSelf},
    {"type-intersecting-types-not-self", ModelLanguage::KerML, "package P { class A; class B intersects A, B; }",
     "Type cannot intersect with itself", DiagnosticSeverity::Error,
     "package P { class A; class C; class B intersects A, C; }", Adjust::OperatorToSelf},
    {"type-unioning-types-not-self", ModelLanguage::KerML, "package P { class A; class B unions A, B; }",
     "Type cannot union with itself", DiagnosticSeverity::Error,
     "package P { class A; class C; class B unions A, C; }", Adjust::OperatorToSelf},
    {"type-owned-differencing-not-one", ModelLanguage::KerML, "package P { class A; class B differences A; }",
     "Type cannot have only one differencing", DiagnosticSeverity::Error,
     "package P { class A; class C; class B differences A, C; }"},
    {"type-owned-intersecting-not-one", ModelLanguage::KerML, "package P { class A; class B intersects A; }",
     "Type cannot have only one intersecting", DiagnosticSeverity::Error,
     "package P { class A; class C; class B intersects A, C; }"},
    {"type-owned-unioning-not-one", ModelLanguage::KerML, "package P { class A; class B unions A; }",
     "Type cannot have only one unioning", DiagnosticSeverity::Error,
     "package P { class A; class C; class B unions A, C; }"},
    {"type-owned-multiplicity", ModelLanguage::KerML, "package P { class B [1] { multiplicity [3]; } }",
     "Type can own at most one multiplicity", DiagnosticSeverity::Error, "package P { class B [1]; }"},
    {"multiplicity-range-bounds", ModelLanguage::SysML, "package P { part def A; part a : A [-42]; }",
     "Multiplicity range [-42] must be non-negative", DiagnosticSeverity::Error,
     "package P { part def A; part a : A [42]; }"},
    {"type-specialization-not-self", ModelLanguage::SysML, "package P { part def B :> B; }",
     "Type specialization to itself has no effect", DiagnosticSeverity::Warning,
     "package P { part def A; part def B :> A; }", Adjust::HeritageToSelf},
};

const RuleCase sysml_cases[] = {
    {"expression-return-parameter-membership", ModelLanguage::SysML, "package P { calc c { return a; return b; } }",
     "An expression may own at most one return parameter", DiagnosticSeverity::Error,
     "package P { calc c { return a; } }"},
    {"function-return-parameter-membership", ModelLanguage::SysML, "package P { calc def C { return a; return b; } }",
     "A function may own at most one return parameter", DiagnosticSeverity::Error,
     "package P { calc def C { in a; return b; } }"},
    {"definition-variation-owned-feature-membership", ModelLanguage::SysML,
     "package P { variation part def D { part p; } }",
     "Owned features are not allowed in `variations`, did you forget `variant`?", DiagnosticSeverity::Error,
     "package P { variation part def D { variant part p; } }"},
    {"usage-variation-owned-feature-membership", ModelLanguage::SysML, "package P { variation part v { part p; } }",
     "Owned features are not allowed in `variations`, did you forget `variant`?", DiagnosticSeverity::Error,
     "package P { part v { part p; } }"},
    {"usage-variation-specialization", ModelLanguage::SysML,
     "package P { variation part def V { variant variation part p; } }",
     "A `variant` cannot itself be a `variation`", DiagnosticSeverity::Error,
     "package P { variation part def V { variant part p; } }"},
    {"variant-membership-owning-namespace", ModelLanguage::SysML, "package P { part def D { variant part p; } }",
     "A variant must be an owned member of a variation", DiagnosticSeverity::Error,
     "package P { enum def E { enum a; } }"},
    {"requirement-verification-membership-owning-type", ModelLanguage::SysML,
     "package P { requirement r; requirement q { verify r; } }",
     "A requirement verification must be owned by an objective requirement usage", DiagnosticSeverity::Error,
     "package P { requirement r; verification v { objective { verify r; } } }"},
};

class RuleCases : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleCases, SmallestModelTriggersAndNearModelDoesNot) {
    const RuleCase& c = GetParam();
    const auto failing = validate(c.failing, c.language, nullptr, [&](GeneratedDocument& document) {
        point_last_at_self(document, c.adjust);
    });
    ASSERT_THAT(failing.parse_diagnostics, ::testing::IsEmpty()) << c.failing;
    const auto found = failing.with_code(c.code);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(failing.messages());
    EXPECT_EQ(found[0]->message, c.message);
    EXPECT_EQ(found[0]->severity, c.severity);
    ASSERT_TRUE(found[0]->source.has_value());
    EXPECT_EQ(found[0]->source->view(), "radude");
    ASSERT_TRUE(found[0]->code_description.has_value());
    EXPECT_EQ(found[0]->code_description->href.view(),
              fmt::format("{}/about/rules/{}.html", "https://docs.radude.invalid", c.code));

    const auto passing = validate(c.passing, c.language, nullptr, [&](GeneratedDocument& document) {
        // The near model keeps its relationships on other types.
        (void)document;
    });
    ASSERT_THAT(passing.parse_diagnostics, ::testing::IsEmpty()) << c.passing;
    EXPECT_THAT(passing.messages(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kerml, RuleCases, ::testing::ValuesIn(cases));
INSTANTIATE_TEST_SUITE_P(Sysml, RuleCases, ::testing::ValuesIn(sysml_cases));

TEST(VariationRules, EveryOffendingMembershipIsReportedInOrder) {
    auto v = validate("package P { variation calc def D { part p; attribute a; return r; } }");
    ASSERT_EQ(v.diagnostics.size(), 2u) << ::testing::PrintToString(v.messages());
    EXPECT_LT(v.diagnostics[0].segment.offset, v.diagnostics[1].segment.offset);
    // An enumeration is a variation whose values are its variants.
    EXPECT_TRUE(validate("package P { enum def E { enum a; enum b; } }").diagnostics.empty());
}

}  // namespace
}  // namespace radude::sysml
