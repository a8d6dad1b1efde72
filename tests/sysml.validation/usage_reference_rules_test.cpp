// Usages that stand for another feature must reference one of the right
// kind. Each case names the usage `b` and points its reference at the feature
// declared just before it, as resolving the reference does.

#include "model_adjust.hpp"
#include "validation_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using testing::Adjust;
using testing::point_last_at_self;
using testing::validate;

struct ReferenceCase {
    std::string_view code;
    std::string_view failing;
    std::string_view message;
    std::string_view referenced_kind;
    std::string_view passing;
};

const ReferenceCase reference_cases[] = {
    {"event-occurrence-usage-reference", "part def D { attribute a; event occurrence b ::> a; }",
     "Event occurrence usage must reference an occurrence usage", "AttributeUsage",
     "part def D { occurrence a; event occurrence b ::> a; }"},
    {"perform-action-usage-reference", "part def D { part a; perform action b ::> a; }",
     "A perform action must reference an action usage", "PartUsage",
     "part def D { state a; perform action b ::> a; }"},
    {"exhibit-state-usage-reference", "part def D { action a; exhibit state b ::> a; }",
     "An exhibit state must reference another state", "ActionUsage", "part def D { state a; exhibit state b ::> a; }"},
    {"assert-constraint-usage-reference", "part def D { calc a; assert constraint b ::> a; }",
     "An assert constraint usage must reference a constraint", "CalculationUsage",
     "part def D { requirement a; assert constraint b ::> a; }"},
    {"satisfy-requirement-usage-reference", "part def D { constraint a; satisfy requirement b ::> a; }",
     "Satisfy requirement usage must reference another requirement", "ConstraintUsage",
     "part def D { concern a; satisfy requirement b ::> a; }"},
    {"include-use-case-usage-reference", "use case def D { case a; include use case b ::> a; }",
     "An include use case usage must reference another use case usage", "CaseUsage",
     "use case def D { use case a; include use case b ::> a; }"},
};

class UsageReferenceRules : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(UsageReferenceRules, ReferenceOfAnotherKindIsReportedAtTheWrittenReference) {
    const ReferenceCase& c = GetParam();
    auto resolve = [](GeneratedDocument& d) { point_last_at_self(d, Adjust::HeritageToPrevious); };
    const std::string text = fmt::format("package P {{ {} }}", c.failing);
    const auto failing = validate(text, ModelLanguage::SysML, nullptr, resolve);
    ASSERT_THAT(failing.parse_diagnostics, ::testing::IsEmpty()) << c.failing;
    const auto found = failing.with_code(c.code);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(failing.messages());
    EXPECT_EQ(found[0]->message, c.message);
    EXPECT_EQ(found[0]->severity, DiagnosticSeverity::Error);
    // The range is the written reference `a`, the note sits at the name of `a`.
    const auto at = text.rfind("::> a") + 4;
    EXPECT_EQ(found[0]->segment.offset, at);
    EXPECT_EQ(found[0]->segment.end, at + 1);
    ASSERT_EQ(found[0]->related_information.size(), 1u);
    EXPECT_EQ(found[0]->related_information[0].message, fmt::format("Referenced {} declared here", c.referenced_kind));
    EXPECT_EQ(found[0]->related_information[0].segment.offset, text.find(" a;") + 1);

    const auto passing =
        validate(fmt::format("package P {{ {} }}", c.passing), ModelLanguage::SysML, nullptr, resolve);
    ASSERT_THAT(passing.parse_diagnostics, ::testing::IsEmpty()) << c.passing;
    EXPECT_THAT(passing.with_code(c.code), ::testing::IsEmpty()) << ::testing::PrintToString(passing.messages());
}

INSTANTIATE_TEST_SUITE_P(Sysml, UsageReferenceRules, ::testing::ValuesIn(reference_cases));

TEST(UsageReferenceRules, UnresolvedOrAbsentReferencesAreLeftAlone) {
    // Without resolution the reference has no target; without `::>` there is none.
    for (std::string_view text : {"package P { part def D { attribute a; event occurrence b ::> a; } }",
                                  "package P { part def D { event occurrence b; perform action c; } }"}) {
        EXPECT_THAT(validate(text).messages(), ::testing::IsEmpty()) << text;
    }
}

TEST(UsageReferenceRules, EachUsageIsCheckedOnlyByItsOwnRule) {
    // A satisfy usage is an assert usage too, but only the requirement check
    // applies to it; exhibit and include usages are performed actions, but
    // only their own checks apply.
    auto resolve = [](GeneratedDocument& d) { point_last_at_self(d, Adjust::HeritageToPrevious); };
    auto satisfy = validate("package P { part def D { part a; satisfy requirement b ::> a; } }", ModelLanguage::SysML,
                            nullptr, resolve);
    EXPECT_THAT(satisfy.messages(),
                ::testing::ElementsAre("satisfy-requirement-usage-reference: Satisfy requirement usage must reference "
                                       "another requirement"));
    auto exhibit = validate("package P { part def D { part a; exhibit state b ::> a; } }", ModelLanguage::SysML,
                            nullptr, resolve);
    EXPECT_THAT(exhibit.messages(),
                ::testing::ElementsAre("exhibit-state-usage-reference: An exhibit state must reference another state"));
}

}  // namespace
}  // namespace radude::sysml
