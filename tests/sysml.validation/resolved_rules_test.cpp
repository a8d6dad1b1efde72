// Rules that judge what name resolution and the standard library tell:
// each case is analysed with the library and validated as a build does.

#include "resolved_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ResolvedLibrary;

struct ResolvedCase {
    std::string_view code;
    std::string_view failing;
    std::string_view message;
    std::string_view passing;
};

const ResolvedCase resolved_cases[] = {
    {"attribute-definition-features", "part def D { part p; } attribute def B :> D;",
     "Features inherited by an attribute definition must be referential",
     "part def D { part p; } attribute def B { ref part d : D; }"},
    {"attribute-usage-features", "occurrence def D { occurrence o; } attribute a : D;",
     "Features inherited by an attribute usage must be referential",
     "attribute def D { occurrence o; } attribute a : D;"},
    {"occurrence-usage-individual-definition",
     "individual occurrence def A; individual occurrence def B; occurrence o : A, B;",
     "Occurrence definition may have at most one individual occurrence definition",
     "individual occurrence def A; individual occurrence def B :> A; occurrence o : A, B;"},
    {"occurrence-usage-individual-usage", "occurrence def D; individual occurrence o : D;",
     "Individual occurrence usage must have an individual definition",
     "individual occurrence def D; individual occurrence o : D;"},
    {"trigger-invocation-expression-after-argument", "action a { accept after 30 [SI::m]; }",
     "An after expression must be a DurationValue", "action a { accept after 30 [SI::s]; }"},
    {"trigger-invocation-expression-at-argument", "action a { accept at 4 [SI::s]; }",
     "An at expression must be a TimeInstantValue",
     "attribute t : Time::TimeInstantValue; action a { accept at t; }"},
    {"trigger-invocation-expression-when-argument", "action a { accept when 42; }", "A when expression must be a Boolean",
     "action a { accept when true; }"},
    {"transition-feature-membership-guard-expression",
     "state def S { state on; state off; transition first on if 42 then off; }",
     "Transition guard must be an expression which evaluates to boolean",
     "state def S { state on; state off; transition first on if true then off; }"},
    {"transition-usage-succession", "state def S { state on; part off; transition first on then off; }",
     "A transition succession must target an action usage",
     "state def S { state on; state off; transition first on then off; }"},
    {"transition-usage-trigger-actions",
     "item def Sig; state def S { action on; state off; transition first on accept Sig then off; }",
     "A transition with an accepter must have a state as its source",
     "item def Sig; state def S { state on; state off; transition first on accept Sig then off; }"},
    {"quantity-operator-expression", "attribute x = 5 [4];",
     "Invalid quantity expression, expected a measurement unit as the second argument",
     "attribute x = 5 [SI::m];"},
    // Two restricting features: an element fitting either one passes.
    {"metadata-feature-annotated-element",
     "metadata def M { :> annotatedElement : SysML::PartUsage; :> annotatedElement : SysML::PartDefinition; } "
     "package Q { @M; }",
     "Metadata feature cannot annotate Package",
     "metadata def M { :> annotatedElement : SysML::PartUsage; :> annotatedElement : SysML::PartDefinition; } "
     "part def D { @M; } part q { @M; }"},
    // A usage typed by a part metaclass is a part usage and an item usage:
    // the most specific kind decides.
    {"metadata-feature-annotated-element",
     "metadata def M { :> annotatedElement : SysML::PartUsage; } item i { @M; }",
     "Metadata feature cannot annotate ItemUsage", "metadata def M { :> annotatedElement : SysML::ItemUsage; } item i { @M; } part p { @M; }"},
    // Invoking a requirement may leave its subject out; other inputs are counted.
    {"invocation-expression-instantiated-type", "part p; constraint c { p() }",
     "Invocation expression must invoke a `Behavior` or a feature typed by a single `Behavior`",
     "requirement def R { subject s; } requirement r : R; constraint c { r() }"},
};

class ResolvedRules : public ::testing::TestWithParam<ResolvedCase> {};

TEST_P(ResolvedRules, SmallestModelTriggersAndNearModelDoesNot) {
    const ResolvedCase& c = GetParam();
    auto& library = ResolvedLibrary::get();
    const auto failing = library.validate(fmt::format("package P {{ {} }}", c.failing));
    ASSERT_THAT(failing.parse_diagnostics, IsEmpty()) << c.failing;
    const auto found = failing.with_code(c.code);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(failing.messages());
    EXPECT_EQ(found[0]->message, c.message);
    EXPECT_EQ(found[0]->severity, DiagnosticSeverity::Error);

    const auto passing = library.validate(fmt::format("package P {{ {} }}", c.passing));
    ASSERT_THAT(passing.parse_diagnostics, IsEmpty()) << c.passing;
    EXPECT_THAT(passing.messages(), IsEmpty()) << c.passing;
}

INSTANTIATE_TEST_SUITE_P(Sysml, ResolvedRules, ::testing::ValuesIn(resolved_cases));

// The text a diagnostic or a note covers.
std::string_view covered(std::string_view text, const DocumentSegment& segment) {
    return text.substr(segment.offset, segment.end - segment.offset);
}

TEST(AttributeFeatures, EachHeritageReportsTheCompositesItBrings) {
    auto& library = ResolvedLibrary::get();
    // Two specializations with composites give two reports in heritage
    // order; the one a feature of the attribute redefines is dropped.
    const std::string_view text =
        "package P { part def D { part p; part q; } part def E { item i; } "
        "attribute def B :> D, E { ref part :>> q; } }";
    auto v = library.validate(text);
    const auto found = v.with_code("attribute-definition-features");
    // A composite reachable through both (those of the library's parts) is
    // listed under the first only.
    ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(v.messages());
    EXPECT_EQ(covered(text, found[0]->segment), "D");
    ASSERT_GE(found[0]->related_information.size(), 1u);
    EXPECT_EQ(found[0]->related_information[0].message, "Inherited feature is composite");
    EXPECT_EQ(covered(text, found[0]->related_information[0].segment).substr(0, 6), "part p");
    for (const auto& note : found[0]->related_information)
        EXPECT_NE(note.segment.offset, text.find("part q")) << "q is redefined by B";
    EXPECT_EQ(covered(text, found[1]->segment), "E");
    ASSERT_EQ(found[1]->related_information.size(), 1u);
    EXPECT_EQ(covered(text, found[1]->related_information[0].segment).substr(0, 6), "item i");

    // Private composites and expressions are never collected; nothing
    // arrives through another attribute.
    const std::string_view quiet_text =
        "package P { occurrence def D { private part p; constraint c; } attribute def A { part q; } "
        "attribute def B :> A; attribute b : D; }";
    auto quiet = library.validate(quiet_text);
    EXPECT_THAT(quiet.with_code("attribute-definition-features"), IsEmpty());
    const auto usage = quiet.with_code("attribute-usage-features");
    ASSERT_EQ(usage.size(), 1u) << ::testing::PrintToString(quiet.messages());
    for (const auto& note : usage[0]->related_information) {
        EXPECT_NE(note.segment.offset, quiet_text.find("part p"));
        EXPECT_NE(note.segment.offset, quiet_text.find("constraint c"));
    }
}

TEST(OccurrenceIndividuals, TheReportNamesEachIndividualDefinition) {
    const std::string_view text =
        "package P { individual occurrence def A; individual occurrence def B; occurrence o : A, B; }";
    auto v = ResolvedLibrary::get().validate(text);
    const auto found = v.with_code("occurrence-usage-individual-definition");
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0]->related_information.size(), 2u);
    EXPECT_EQ(covered(text, found[0]->related_information[0].segment), "A");
    EXPECT_EQ(covered(text, found[0]->related_information[1].segment), "B");
    EXPECT_EQ(found[0]->related_information[1].message, "Individual definition here");
}

TEST(TriggerArguments, InstantsAndDurationsAreJudgedThroughTheirOperators) {
    auto& library = ResolvedLibrary::get();
    const std::string_view declarations =
        "attribute t : Time::TimeInstantValue; attribute t2 : Time::TimeInstantValue; "
        "attribute d : ISQBase::DurationValue; attribute d2 : ISQBase::DurationValue; "
        "attribute flag : ScalarValues::Boolean;";
    struct Case {
        std::string_view trigger;
        bool reported;
    };
    const Case cases[] = {
        {"at t + d", false},         {"at t - d", false},        {"at t + d + d", false},
        {"at d + t", true},          {"at t - t2", true},        {"at -t", true},
        {"after d % d2", false},     {"after 2 [SI::s] + 3 [SI::s]", false}, {"after t", true},
        {"when flag", false},        {"when t", true},           {"when d > d2", false},
    };
    for (const auto& c : cases) {
        auto v = library.validate(fmt::format("package P {{ {} action a {{ accept {}; }} }}", declarations, c.trigger));
        ASSERT_THAT(v.parse_diagnostics, IsEmpty()) << c.trigger;
        EXPECT_EQ(v.diagnostics.size(), c.reported ? 1u : 0u)
            << c.trigger << ": " << ::testing::PrintToString(v.messages());
    }
}

TEST(TransitionGuards, OnlyBooleanGuardsPass) {
    auto& library = ResolvedLibrary::get();
    struct Case {
        std::string_view guard;
        bool reported;
    };
    const Case cases[] = {
        {"42", true},          {"n", true},      {"true", false},
        {"flag", false},       {"n > 2", false}, {"n istype ScalarValues::Natural", false},
    };
    for (const auto& c : cases) {
        auto v = library.validate(fmt::format(
            "package P {{ attribute flag : ScalarValues::Boolean; attribute n : ScalarValues::Integer; "
            "state def S {{ state on; state off; transition first on if {} then off; }} }}",
            c.guard));
        ASSERT_THAT(v.parse_diagnostics, IsEmpty()) << c.guard;
        EXPECT_EQ(v.with_code("transition-feature-membership-guard-expression").size(), c.reported ? 1u : 0u)
            << c.guard << ": " << ::testing::PrintToString(v.messages());
    }
}

TEST(QuantityUnits, UnitsAndUnresolvedOperandsAreAccepted) {
    auto& library = ResolvedLibrary::get();
    for (std::string_view value : {"5 [SI::m]", "5 [SI::milli * SI::m]", "5 [SI::m / SI::s]", "5 [undefined]"}) {
        auto v = library.validate(fmt::format("package P {{ attribute x = {}; }}", value));
        EXPECT_THAT(v.with_code("quantity-operator-expression"), IsEmpty()) << value;
    }
}

TEST(QuantityUnits, TheLintSettingGivesTheSeverity) {
    conf::Lint lint;
    lint.quantity_operator_expression = conf::DiagnosticSeverity::warning;
    PipelineOptions options;
    options.sysml_registry = make_sysml_validation_registry(&lint);
    auto documents = testing::library_sources();
    documents.push_back(testing::make_source("/project/unit.sysml", "package P { attribute x = 5 [4]; }"));
    testing::ReleaseOnExit release{documents};
    auto result = testing::run_pipeline(make_pipeline(std::move(options)), documents);
    const auto& reported = result.diagnostics.back().validation;
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].code_text(), "quantity-operator-expression");
    EXPECT_EQ(reported[0].severity, DiagnosticSeverity::Warning);
}

TEST(TriggerArguments, ReportCoversTheArgument) {
    const std::string_view text = "package P { action a { accept after 30 [SI::m]; } }";
    auto v = ResolvedLibrary::get().validate(text);
    ASSERT_EQ(v.diagnostics.size(), 1u);
    EXPECT_EQ(covered(text, v.diagnostics[0].segment), "30 [SI::m]");
}

TEST(Transitions, SuccessionAndSourceAreNamedInTheNotes) {
    auto& library = ResolvedLibrary::get();
    const std::string_view text = "package P { state def S { state on; part off; transition first on then off; } }";
    auto v = library.validate(text);
    const auto found = v.with_code("transition-usage-succession");
    ASSERT_EQ(found.size(), 1u);
    ASSERT_EQ(found[0]->related_information.size(), 1u);
    EXPECT_EQ(found[0]->related_information[0].message, "Succession target declared here");
    EXPECT_EQ(covered(text, found[0]->related_information[0].segment), "off");

    const std::string_view triggered =
        "package P { item def Sig; state def S { action on; state off; transition first on accept Sig then off; } }";
    auto t = library.validate(triggered);
    const auto trigger = t.with_code("transition-usage-trigger-actions");
    ASSERT_EQ(trigger.size(), 1u);
    EXPECT_EQ(covered(triggered, trigger[0]->segment), "accept Sig");
    ASSERT_EQ(trigger[0]->related_information.size(), 1u);
    EXPECT_EQ(trigger[0]->related_information[0].message, "Source declared here");
}

TEST(Transitions, AShorthandTransitionLeavesTheFeatureBeforeIt) {
    auto& library = ResolvedLibrary::get();
    auto after_state = library.validate("package P { item def Sig; state def S { state off; accept Sig then on; state on; } }");
    EXPECT_THAT(after_state.messages(), IsEmpty());
    auto after_action =
        library.validate("package P { item def Sig; state def S { action off; accept Sig then on; state on; } }");
    EXPECT_THAT(after_action.messages(),
                ElementsAre("transition-usage-trigger-actions: A transition with an accepter must have a state as its "
                            "source"));
}

TEST(Loops, ALoopWithoutConditionIsCompleteOnceAnalysed) {
    EXPECT_THAT(ResolvedLibrary::get().validate("package P { action a { loop { } until false; } }").messages(),
                IsEmpty());
}

TEST(QuantityUnits, TheNoteNamesTheResultTypeOfTheUnit) {
    const std::string_view text = "package P { attribute x = 5 [4]; }";
    auto v = ResolvedLibrary::get().validate(text);
    ASSERT_EQ(v.diagnostics.size(), 1u);
    ASSERT_EQ(v.diagnostics[0].related_information.size(), 1u);
    EXPECT_THAT(v.diagnostics[0].related_information[0].message,
                ::testing::EndsWith(" does not conform to MeasurementReferences::MeasurementUnit"));
    EXPECT_EQ(covered(text, v.diagnostics[0].related_information[0].segment), "4");
}

TEST(MultiplicityBounds, BoundsMustBeIntegers) {
    auto& library = ResolvedLibrary::get();
    struct Case {
        std::string_view range;
        std::vector<std::string_view> messages;
    };
    const Case cases[] = {
        {"[r]", {"Multiplicity upper bound must be an integer but is ScalarValues::Real"}},
        {"[r..*]", {"Multiplicity lower bound must be an integer but is ScalarValues::Real"}},
        {"[r..r]",
         {"Multiplicity lower bound must be an integer but is ScalarValues::Real",
          "Multiplicity upper bound must be an integer but is ScalarValues::Real"}},
        {"[i]", {}},
        {"[0..i]", {}},
        {"[1..*]", {}},
        {"[2]", {}},
        {"[1.5]", {"Multiplicity upper bound must be an integer but is ScalarValues::Rational"}},
    };
    for (const auto& c : cases) {
        auto v = library.validate(fmt::format(
            "package P {{ attribute r : ScalarValues::Real; attribute i : ScalarValues::Integer; part p {}; }}",
            c.range));
        ASSERT_THAT(v.parse_diagnostics, IsEmpty()) << c.range;
        std::vector<std::string_view> reported;
        for (const auto* d : v.with_code("multiplicity-range-bound-result-types")) reported.push_back(d->message);
        EXPECT_EQ(reported, c.messages) << c.range << ": " << ::testing::PrintToString(v.messages());
    }
}

// The value of a feature against the feature's types: what is shown as the
// value, which types are reported, and the library conventions accepted.
TEST(TypeConformance, ValuesAreTestedAgainstEveryTypeOfTheFeature) {
    auto& library = ResolvedLibrary::get();
    struct Case {
        std::string_view body;
        std::vector<std::string_view> messages;
    };
    const Case cases[] = {
        {"attribute x : ScalarValues::String = true;",
         {"ScalarValues::Boolean does not conform to ScalarValues::String"}},
        {"attribute x : ScalarValues::String = 1.5;",
         {"ScalarValues::Rational does not conform to ScalarValues::String"}},
        {"attribute def L :> ScalarValues::Real; attribute x : L = 18.0;", {}},
        {"attribute x : ScalarValues::Real = 1;", {}},
        // A derived value fits a general type; a general value may be of the
        // derived type, so it is let through; an unrelated one is not.
        {"attribute def G; attribute def S :> G; attribute s : S; attribute g : G = s;", {}},
        {"attribute def G; attribute def S :> G; attribute g : G; attribute s : S = g;", {}},
        {"attribute def A; attribute def B; attribute a : A; attribute b : B = a;", {"P::a does not conform to P::B"}},
        // A feature whose type is only implied is not judged.
        {"attribute def B; attribute a; attribute b : B = a;", {}},
        // Each type is an expected type, in typing order; a general type is
        // not reported after a type that specializes it.
        {"attribute def A; attribute def B; attribute def C; attribute c : C; attribute x : A, B = c;",
         {"P::c does not conform to P::A", "P::c does not conform to P::B"}},
        {"attribute def G; attribute def S :> G; attribute def C; attribute c : C; attribute x : S, G = c;",
         {"P::c does not conform to P::S"}},
        // `self` stands for the type it is used in.
        {"part def Q { part x : Q = self; }", {}},
        // An enumerated value is tested against what its definition specializes.
        {"enum def E :> ScalarValues::Real { enum red = 1; }", {}},
        // A quantity value fits a real number.
        {"attribute x : ScalarValues::Real = 5 [SI::m];", {}},
        // An argument of an invocation is tested as the referenced feature
        // against the parameter's type; a conditional, typed by one branch
        // only, is not judged.
        {"attribute def A; attribute def B; calc def F { in p : A; return : A; } attribute b : B; "
         "attribute y = F(b);",
         {"P::b does not conform to P::A"}},
        {"attribute def A; attribute def B; attribute a : A; attribute b : B = if true ? a else a;", {}},
        // A value that may be of the feature's type fits its supertypes too.
        {"attribute def G; attribute def S :> G; attribute def T; attribute def U :> S, T; attribute g : G; "
         "attribute u : U; attribute x : U :> u = g;",
         {}},
    };
    for (const auto& c : cases) {
        auto v = library.validate(fmt::format("package P {{ {} }}", c.body));
        ASSERT_THAT(v.parse_diagnostics, IsEmpty()) << c.body;
        std::vector<std::string_view> reported;
        for (const auto* d : v.with_code("type-error")) reported.push_back(d->message);
        EXPECT_EQ(reported, c.messages) << c.body << ": " << ::testing::PrintToString(v.messages());
    }
}

TEST(TypeConformance, LintSettingSetsTheSeverityOrTurnsTheRuleOff) {
    for (const auto setting : {conf::DiagnosticSeverity::hint, conf::DiagnosticSeverity::off}) {
        conf::Lint lint;
        lint.type_error = setting;
        PipelineOptions options;
        options.kerml_registry = make_kerml_validation_registry(&lint);
        options.sysml_registry = make_sysml_validation_registry(&lint);
        auto documents = testing::library_sources();
        documents.push_back(
            testing::make_source("/project/values.sysml", "package P { attribute x : ScalarValues::String = true; }"));
        testing::ReleaseOnExit release{documents};
        auto result = testing::run_pipeline(make_pipeline(std::move(options)), documents);
        const auto& reported = result.diagnostics.back().validation;
        if (setting == conf::DiagnosticSeverity::off) {
            EXPECT_THAT(reported, IsEmpty());
            continue;
        }
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported[0].code_text(), "type-error");
        EXPECT_EQ(reported[0].severity, DiagnosticSeverity::Hint);
    }
}

TEST(MultiplicityBounds, TheNaturalSettingRejectsIntegers) {
    conf::Lint lint;
    lint.multiplicity_range_bound_result_types = conf::MultiplicityBoundType::natural;
    PipelineOptions options;
    options.kerml_registry = make_kerml_validation_registry(&lint);
    options.sysml_registry = make_sysml_validation_registry(&lint);
    auto documents = testing::library_sources();
    documents.push_back(testing::make_source(
        "/project/bounds.sysml", "package P { attribute i : ScalarValues::Integer; part p [i]; part q [1..*]; }"));
    testing::ReleaseOnExit release{documents};
    auto result = testing::run_pipeline(make_pipeline(std::move(options)), documents);
    const auto& reported = result.diagnostics.back().validation;
    ASSERT_EQ(reported.size(), 1u) << ::testing::PrintToString(reported.size());
    EXPECT_EQ(reported[0].code_text(), "multiplicity-range-bound-result-types");
    EXPECT_EQ(reported[0].message, "Multiplicity upper bound must be a natural but is ScalarValues::Integer");
}

// Each later duplicate, or each end beyond the second, is reported once, and
// its note points at the member that came first or at the extra end.
TEST(RelatedNotes, DuplicatesPointAtTheFirstAndExtraEndsAreNamed) {
    auto& library = ResolvedLibrary::get();
    struct Case {
        std::string_view text;
        std::string_view code;
        std::string_view note;
        std::vector<std::string_view> noted;  // the text each report's note covers
    };
    const Case cases[] = {
        {"state def S { exit action x; exit action y; exit action z; }", "state-definition-state-subaction-kind",
         "'exit' action already declared here", {"exit action x;", "exit action x;"}},
        {"requirement def R { subject a; subject b; subject c; }", "requirement-definition-only-one-subject",
         "First subject declared here", {"subject a;", "subject a;"}},
        // The subject written after `by` comes first; an owned one is a second.
        {"requirement def R { subject v; } part p; part q { satisfy requirement r : R by p { subject s; } }",
         "requirement-usage-only-one-subject", "First subject declared here", {"p"}},
        {"flow def F { end a; end b; } flow def G :> F { end x; end y; end z; }", "flow-definition-connection-ends",
         "Extraneous owned end feature declared here", {"end z;"}},
    };
    for (const auto& c : cases) {
        const std::string text = fmt::format("package P {{ {} }}", c.text);
        auto v = library.validate(text);
        ASSERT_THAT(v.parse_diagnostics, IsEmpty()) << c.text;
        std::vector<std::string_view> noted;
        for (const auto* d : v.with_code(c.code)) {
            ASSERT_EQ(d->related_information.size(), 1u) << c.text;
            if (d->related_information[0].message != c.note) continue;
            noted.push_back(covered(text, d->related_information[0].segment));
        }
        EXPECT_EQ(noted, c.noted) << c.text << ": " << ::testing::PrintToString(v.messages());
    }
}

TEST(RelatedNotes, AnEndInheritedBeyondTheOwnedOnesIsNamedAsInherited) {
    const std::string text = "package P { flow def F { end a; end b; end c; } flow def G :> F { end x; end y; } }";
    auto v = ResolvedLibrary::get().validate(text);
    std::vector<std::string> notes;
    for (const auto* d : v.with_code("flow-definition-connection-ends"))
        for (const auto& note : d->related_information)
            notes.push_back(fmt::format("{} @ {}", note.message, covered(text, note.segment)));
    EXPECT_THAT(notes, ElementsAre("Extraneous owned end feature declared here @ end c;",
                                   "Extraneous inherited end feature declared here @ end c;"));
}

}  // namespace
}  // namespace radude::sysml
