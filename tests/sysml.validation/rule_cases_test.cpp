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
    {"feature-chaining-feature-not-one", ModelLanguage::KerML, "package P { feature a; feature b chains a; }",
     "Feature cannot have only one feature chaining", DiagnosticSeverity::Error,
     "package P { feature a; feature b chains a.c; }"},
    {"feature-chaining-features-not-self", ModelLanguage::KerML, "package P { feature a; feature B chains a.B; }",
     "Feature cannot chain itself", DiagnosticSeverity::Error, "package P { feature a; feature B chains a.c; }",
     Adjust::OperatorToSelf},
    {"feature-owned-reference-subsetting", ModelLanguage::SysML,
     "package P { attribute a; attribute b; attribute c ::> a ::> b; }", "At most one reference subsetting is allowed",
     DiagnosticSeverity::Error, "package P { attribute a; attribute b; attribute c ::> a :> b; }"},
    {"data-type-specialization", ModelLanguage::SysML, "package P { part def P; attribute def B :> P; }",
     "A data type must not specialize a class or an association", DiagnosticSeverity::Error,
     "package P { part def P; attribute def B; }", Adjust::HeritageToPrevious},
    {"class-specialization", ModelLanguage::SysML, "package P { connection def C; part def B :> C; }",
     "A classifier must not specialize a data type or an association", DiagnosticSeverity::Error,
     "package P { connection def C; part def B; }", Adjust::HeritageToPrevious},
    {"structure-specialization", ModelLanguage::SysML, "package P { state def S; item def B :> S; }",
     "A structure must not specialize a behavior", DiagnosticSeverity::Error,
     "package P { state def S; item def B; }", Adjust::HeritageToPrevious},
    {"behavior-specialization", ModelLanguage::SysML, "package P { item def I; state def B :> I; }",
     "A behavior must not specialize a structure", DiagnosticSeverity::Error,
     "package P { item def I; state def B; }", Adjust::HeritageToPrevious},
    {"type-owned-multiplicity", ModelLanguage::KerML, "package P { class B [1] { multiplicity [3]; } }",
     "Type can own at most one multiplicity", DiagnosticSeverity::Error, "package P { class B [1]; }"},
    {"standard-library-package", ModelLanguage::SysML, "standard library package L;",
     "User library packages should not be marked as `standard`", DiagnosticSeverity::Error, "library package L;"},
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
    {"port-definition-owned-usages-not-composite", ModelLanguage::SysML, "package P { port def S { part p; } }",
     "Owned usages of a port definition other than ports must be referential", DiagnosticSeverity::Error,
     "package P { port def S { ref part p; port q; attribute a; } }"},
    {"port-usage-nested-usages-not-composite", ModelLanguage::SysML, "package P { part def D { port s { part p; } } }",
     "Owned usages of a port usage other than ports must be referential", DiagnosticSeverity::Error,
     "package P { part def D { port s { ref part p; } } }"},
    {"occurrence-usage-portion-kind", ModelLanguage::SysML, "package P { attribute def A { snapshot occurrence o; } }",
     "Portion occurrence must be owned an occurrence definition or usage", DiagnosticSeverity::Error,
     "package P { occurrence def D { timeslice occurrence o; } }"},
    {"state-definition-parallel-subactions", ModelLanguage::SysML,
     "package P { state def S parallel { state a; state b; transition first a then b; } }",
     "A parallel state cannot have successions or transitions", DiagnosticSeverity::Error,
     "package P { state def S { state a; state b; transition first a then b; } }"},
    {"state-definition-state-subaction-kind", ModelLanguage::SysML,
     "package P { state def S { entry action a; entry action b; } }", "A state may have at most one 'entry' action",
     DiagnosticSeverity::Error, "package P { state def S { entry action a; do action b; exit action c; } }"},
    {"state-usage-parallel-subactions", ModelLanguage::SysML,
     "package P { state s parallel { state a; state b; succession first a then b; } }",
     "A parallel state cannot have successions or transitions", DiagnosticSeverity::Error,
     "package P { state s parallel { state a; state b; } }"},
    {"state-usage-state-subaction-kind", ModelLanguage::SysML, "package P { state s { exit action a; exit action b; } }",
     "A state may have at most one 'exit' action", DiagnosticSeverity::Error,
     "package P { state s { exit action a; } }"},
    {"requirement-definition-only-one-subject", ModelLanguage::SysML,
     "package P { requirement def R { subject a; subject b; } }", "Requirements may own at most one subject",
     DiagnosticSeverity::Error, "package P { requirement def R { subject a; } }"},
    {"requirement-usage-only-one-subject", ModelLanguage::SysML, "package P { requirement r { subject a; subject b; } }",
     "Requirements may own at most one subject", DiagnosticSeverity::Error,
     "package P { requirement r { subject a; } }"},
    {"case-definition-only-one-objective", ModelLanguage::SysML,
     "package P { case def C { objective a; objective b; } }", "A case may own at most one objective",
     DiagnosticSeverity::Error, "package P { case def C { objective a; } }"},
    {"case-definition-only-one-subject", ModelLanguage::SysML, "package P { case def C { subject a; subject b; } }",
     "A case may own at most one subject", DiagnosticSeverity::Error, "package P { case def C { subject a; } }"},
    {"case-usage-only-one-objective", ModelLanguage::SysML, "package P { use case u { objective a; objective b; } }",
     "A case may own at most one objective", DiagnosticSeverity::Error, "package P { use case u { objective a; } }"},
    {"case-usage-only-one-subject", ModelLanguage::SysML, "package P { analysis a { subject x; subject y; } }",
     "A case may own at most one subject", DiagnosticSeverity::Error, "package P { analysis a { subject x; } }"},
    {"view-definition-only-one-view-rendering", ModelLanguage::SysML, "package P { view def V { render a; render b; } }",
     "A view definition may have at most one view rendering", DiagnosticSeverity::Error,
     "package P { view def V { render a; } }"},
    {"view-usage-only-one-view-rendering", ModelLanguage::SysML, "package P { view v { render a; render b; } }",
     "A view usage may have at most one view rendering", DiagnosticSeverity::Error,
     "package P { view v { render a; } }"},
    {"flow-definition-connection-ends", ModelLanguage::SysML, "package P { flow def F { end a; end b; end c; } }",
     "Flow definition may have at most two end features", DiagnosticSeverity::Error,
     "package P { flow def F { end a; end b; } }"},
    // Before analysis a `loop` has no condition; analysis implies one.
    {"while-loop-action-usage-parameters", ModelLanguage::SysML, "package P { action a { loop { } } }",
     "A while action must have at least two input parameters, missing: while argument", DiagnosticSeverity::Error,
     "package P { action a { while true { } } }"},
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

TEST(CountRules, EveryExtraMemberIsReportedAgainstTheFirst) {
    auto v = validate("package P { state def S { entry action a; entry action b; entry action c; } }");
    ASSERT_EQ(v.diagnostics.size(), 2u);
    for (const auto& d : v.diagnostics) {
        ASSERT_EQ(d.related_information.size(), 1u);
        EXPECT_EQ(d.related_information[0].message, "'entry' action already declared here");
        EXPECT_EQ(d.related_information[0].segment, v.diagnostics[0].related_information[0].segment);
    }
    auto f = validate("package P { flow def F { end a; end b; end c; end d; } }");
    ASSERT_EQ(f.diagnostics.size(), 1u);
    ASSERT_EQ(f.diagnostics[0].related_information.size(), 2u);
    EXPECT_EQ(f.diagnostics[0].related_information[0].message, "Extraneous owned end feature declared here");
}

TEST(TransitionParameters, EachMissingImpliedParameterIsNamed) {
    auto drop = [](bool payload) {
        return [payload](GeneratedDocument& d) {
            d.for_each_of_subtype(Types::TransitionUsage, [payload](Element& e) {
                auto& transition = static_cast<TransitionUsage&>(e);
                transition.transition_link_source_member_accessor().remove_member_element();
                if (payload) transition.payload_member_accessor().remove_member_element();
            });
        };
    };
    constexpr std::string_view plain = "package P { state def S { state a; state b; transition first a then b; } }";
    constexpr std::string_view triggered =
        "package P { item def E; state def S { state a; state b; transition first a accept E then b; } }";
    EXPECT_THAT(validate(plain).messages(), ::testing::IsEmpty());
    EXPECT_THAT(validate(triggered).messages(), ::testing::IsEmpty());
    EXPECT_THAT(validate(plain, ModelLanguage::SysML, nullptr, drop(false)).messages(),
                ::testing::ElementsAre("transition-usage-parameters: Transition usage must have an input parameter, "
                                       "missing: transition link source"));
    EXPECT_THAT(validate(triggered, ModelLanguage::SysML, nullptr, drop(true)).messages(),
                ::testing::ElementsAre("transition-usage-parameters: Transition usage with a trigger must have two "
                                       "input parameters, missing: transition link source, payload"));
}

TEST(ClassifierRules, DataTypeSpecializationNamesTheGeneralKind) {
    auto v = validate("package P { part def P; attribute def B :> P; }", ModelLanguage::SysML, nullptr,
                      [](GeneratedDocument& d) { point_last_at_self(d, Adjust::HeritageToPrevious); });
    const auto found = v.with_code("data-type-specialization");
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0]->related_information.size(), 1u);
    EXPECT_EQ(found[0]->related_information[0].message, "PartDefinition specialized here");
    // An implied forbidden specialization that comes first silences the rule.
    auto implied = validate("package P { part def P; attribute def B :> P; }", ModelLanguage::SysML, nullptr,
                            [](GeneratedDocument& d) {
                                point_last_at_self(d, Adjust::HeritageToPrevious);
                                static_cast<Relationship*>(testing::find_type(d, "B")->heritage().relationship_at(0))
                                    ->set_is_implied(true);
                            });
    EXPECT_TRUE(implied.with_code("data-type-specialization").empty());
}

TEST(VariationRules, EveryOffendingMembershipIsReportedInOrder) {
    auto v = validate("package P { variation calc def D { part p; attribute a; return r; } }");
    ASSERT_EQ(v.diagnostics.size(), 2u) << ::testing::PrintToString(v.messages());
    EXPECT_LT(v.diagnostics[0].segment.offset, v.diagnostics[1].segment.offset);
    // An enumeration is a variation whose values are its variants.
    EXPECT_TRUE(validate("package P { enum def E { enum a; enum b; } }").diagnostics.empty());
}

}  // namespace
}  // namespace radude::sysml
