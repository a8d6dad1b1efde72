// Actions must have the parameters their notation gives them. The textual
// notation always writes the fixed slots of accept, assign, for and if
// actions, so those cases add an empty action to a model built from text.

#include "model_adjust.hpp"
#include "validation_support.hpp"

#include <radude/sysml.model/related_elements.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using detail::RelatedElements;
using testing::find_type;
using testing::validate;

struct EmptyActionCase {
    Types kind;
    std::vector<std::string> messages;
};

TEST(ActionParameterRules, ActionsWithEmptySlotsAreReported) {
    const EmptyActionCase cases[] = {
        {Types::AcceptActionUsage, {"accept-action-usage-parameters: An accept action must have a `payload` parameter"}},
        {Types::AssignmentActionUsage, {"assignment-action-usage-referent: An assignment action must have a referent"}},
        {Types::ForLoopActionUsage,
         {"for-loop-action-usage-loop-variable: A for loop action must have a loop variable",
          "for-loop-action-usage-parameters: A for loop action must have two input parameters, missing: sequence, "
          "body action"}},
        {Types::IfActionUsage,
         {"if-action-usage-parameters: An if action must have at least two input parameters, missing: if argument, "
          "then action"}},
        {Types::SendActionUsage,
         {"send-action-parameters: A send action must have at least 2 owned input parameters, expected 2 more"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kind_name(c.kind));
        const auto v = validate("package P { action def B; }", ModelLanguage::SysML, nullptr, [&](GeneratedDocument& d) {
            Type* owner = find_type(d, "B");
            RelatedElements::create_owned_element({owner, &owner->owned_relationship_list()}, c.kind,
                                                  Types::FeatureMembership);
        });
        EXPECT_THAT(v.messages(), ::testing::UnorderedElementsAreArray(c.messages));
        for (const auto& d : v.diagnostics) EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
    }
}

TEST(ActionParameterRules, WrittenActionsHaveTheirParameters) {
    const auto v = validate(
        "package P { action def D { attribute s; attribute c; attribute x; "
        "action a accept p : D; assign x := 1; for i in s { } if c { } send 1 via x; } }");
    ASSERT_THAT(v.parse_diagnostics, ::testing::IsEmpty());
    EXPECT_THAT(v.messages(), ::testing::IsEmpty());
}

TEST(ActionParameterRules, SendCountsItsOwnInputParameters) {
    constexpr std::string_view code = "send-action-parameters";
    struct Case {
        std::string_view body;
        std::size_t reports;
    };
    const Case cases[] = {
        {"send 1 { in attribute z; }", 0},
        {"send 1 { inout attribute z; }", 0},
        {"send 1 { out attribute z; }", 1},
        {"send 1 { attribute z; }", 1},
        {"send 1;", 1},
        // Writing a receiver gives the send action its (empty) sender parameter.
        {"send 1 to x;", 0},
        {"send;", 1},
    };
    for (const auto& c : cases) {
        const auto v = validate(fmt::format("package P {{ action def D {{ attribute x; action s {} }} }}", c.body));
        ASSERT_THAT(v.parse_diagnostics, ::testing::IsEmpty()) << c.body;
        EXPECT_EQ(v.with_code(code).size(), c.reports) << c.body << ::testing::PrintToString(v.messages());
    }
    const auto two = validate("package P { action def D { action s send 1; } }");
    ASSERT_EQ(two.with_code(code).size(), 1u);
    EXPECT_EQ(two.with_code(code)[0]->message,
              "A send action must have at least 2 owned input parameters, expected 1 more");
}

}  // namespace
}  // namespace radude::sysml
