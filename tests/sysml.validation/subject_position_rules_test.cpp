// The subject of a requirement or case is its first input parameter.

#include "model_adjust.hpp"
#include "validation_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using testing::Adjust;
using testing::find_type;
using testing::point_last_at_self;
using testing::validate;

struct PositionCase {
    std::string_view code;
    std::string_view owner;  // the declaration in front of its body
};

const PositionCase position_cases[] = {
    {"requirement-definition-subject-parameter-position", "requirement def B"},
    {"requirement-usage-subject-parameter-position", "requirement b"},
    {"requirement-usage-subject-parameter-position", "concern b"},
    {"case-definition-subject-parameter-position", "use case def B"},
    {"case-usage-subject-parameter-position", "analysis b"},
    {"case-usage-subject-parameter-position", "verification b"},
};

class SubjectPosition : public ::testing::TestWithParam<PositionCase> {};

TEST_P(SubjectPosition, InputDeclaredBeforeTheSubjectIsReportedAtTheSubject) {
    const PositionCase& c = GetParam();
    const std::string text = fmt::format("package P {{ {} {{ in attribute x; subject s; }} }}", c.owner);
    const auto v = validate(text);
    ASSERT_THAT(v.parse_diagnostics, ::testing::IsEmpty());
    const auto found = v.with_code(c.code);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(v.messages());
    EXPECT_EQ(found[0]->message, "Subject must be the first input parameter");
    EXPECT_EQ(found[0]->severity, DiagnosticSeverity::Error);
    EXPECT_EQ(found[0]->segment.offset, text.find("subject s;"));
    ASSERT_EQ(found[0]->related_information.size(), 1u);
    EXPECT_EQ(found[0]->related_information[0].message, "First input declared here");
    EXPECT_EQ(found[0]->related_information[0].segment.offset, text.find("in attribute x;"));

    // The subject first, or an output before it, is fine.
    for (std::string_view body : {"subject s; in attribute x;", "out attribute y; subject s; in attribute x;"}) {
        const auto near = validate(fmt::format("package P {{ {} {{ {} }} }}", c.owner, body));
        EXPECT_THAT(near.messages(), ::testing::IsEmpty()) << body;
    }
}

INSTANTIATE_TEST_SUITE_P(Sysml, SubjectPosition, ::testing::ValuesIn(position_cases));

// `B` specializes the type declared before it and counts as resolved.
testing::Validated validate_inheriting(std::string_view text) {
    return validate(text, ModelLanguage::SysML, nullptr, [](GeneratedDocument& d) {
        point_last_at_self(d, Adjust::HeritageToPrevious);
        find_type(d, "B")->set_header(header::sema_state, 2);
    });
}

TEST(SubjectPosition, InheritedInputsAreLookedForInGeneralsThatAreNoRequirements) {
    constexpr std::string_view code = "requirement-definition-subject-parameter-position";
    const auto inherited = validate_inheriting("package P { part def A { in attribute x; } requirement def B :> A; }");
    const auto found = inherited.with_code(code);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(inherited.messages());
    EXPECT_EQ(found[0]->message, "Subject must be the first input parameter");
    ASSERT_EQ(found[0]->related_information.size(), 1u);
    EXPECT_EQ(found[0]->related_information[0].message, "First input inherited from here");

    const auto missing = validate_inheriting("package P { part def A { out attribute y; } requirement def B :> A; }");
    EXPECT_THAT(missing.messages(), ::testing::ElementsAre(fmt::format(
                                        "{}: Subject must be the first input parameter but is missing", code)));

    // A requirement general ends the search: only its own check reports its input.
    const auto general = validate_inheriting("package P { requirement def A { in attribute x; } requirement def B :> A; }");
    ASSERT_EQ(general.diagnostics.size(), 1u) << ::testing::PrintToString(general.messages());
    ASSERT_EQ(general.diagnostics[0].related_information.size(), 1u);
    EXPECT_EQ(general.diagnostics[0].related_information[0].message, "First input declared here");
    // Unresolved, nothing is known about inherited inputs.
    EXPECT_THAT(validate("package P { part def A { in attribute x; } requirement def B :> A; }").messages(),
                ::testing::IsEmpty());
}

}  // namespace
}  // namespace radude::sysml
