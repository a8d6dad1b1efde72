// Rules that need resolved models (redefinitions, subsettings, chainings,
// association and connector ends): the exact report (code, message,
// severity, place) with its notes, and the near models that pass.

#include "model_adjust.hpp"
#include "resolved_models.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using testing::validate_resolved;

struct Note {
    std::uint8_t depth;
    std::string message;
    friend bool operator==(const Note&, const Note&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Note& n) {
        return out << int(n.depth) << ": " << n.message;
    }
};

struct ResolvedCase {
    std::string_view code;
    ModelLanguage language;
    std::string_view failing;
    std::string_view message;
    DiagnosticSeverity severity;
    // The text the diagnostic covers.
    std::string_view covered;
    std::vector<Note> notes;
    std::string_view passing;
};

std::string covered_text(std::string_view text, const Diagnostic& d) {
    // Every case is written on one line.
    return std::string(text.substr(d.segment.range.start.character,
                                   d.segment.range.end.character - d.segment.range.start.character));
}

const ResolvedCase cases[] = {
    // Typed parameters take the place of the general's parameters by
    // position, so the general's `b` is redefined once the function has a
    // second parameter of its own and a member may reuse its name.
    {"namespace-distinguishability", ModelLanguage::KerML,
     "package P { private import Base::*; function F { in a : Anything; in b : Anything; } "
     "function G specializes F { in x : Anything; private function b; } }",
     "Member name 'b' shadows P::F::b", DiagnosticSeverity::Error, "b",
     {{0, "Inherited from here"}, {1, "Because P::F is specialized through Subclassification"}},
     "package P { private import Base::*; function F { in a : Anything; in b : Anything; } "
     "function G specializes F { in x : Anything; in y : Anything; private function b; } }"},
    {"redefinition-direction-conformance", ModelLanguage::SysML,
     "package P { port def A { in attribute a; } port b : A { out attribute a :>> a; } }",
     "Redefining feature must have a compatible direction", DiagnosticSeverity::Error, "a",
     {{0, "Redefining feature has a direction of out, expected in"}, {0, "Redefined feature direction here"}},
     // Through the conjugation the expected direction is out.
     "package P { port def A { in attribute a; } port b : ~A { out attribute a :>> a; } }"},
    {"redefinition-direction-conformance", ModelLanguage::SysML,
     "package P { port def A { inout attribute a; } port b : A { attribute a :>> a; } }",
     "Redefining feature must have a compatible direction", DiagnosticSeverity::Error, "a",
     {{0, "Redefining feature has a direction of none, expected inout"}, {0, "Redefined feature direction here"}},
     // A redefined feature without a direction asks for none.
     "package P { port def A { attribute a; } port b : A { out attribute a :>> a; } }"},
    {"redefinition-end-conformance", ModelLanguage::SysML,
     "package P { part def T; connection def A { end part a : T; end part b : T; } connection def B :> A { part a :>> "
     "a; end part b :>> b; } }",
     "Redefining feature must be an `end` feature because it redefines an `end` feature", DiagnosticSeverity::Error,
     "a", {{0, "Redefined feature declared `end` here"}},
     "package P { part def T; connection def A { end part a : T; end part b : T; } connection def B :> A { end part a "
     ":>> a; } }"},
    {"redefinition-featuring-types", ModelLanguage::SysML, "package P { attribute a; attribute b :>> a; }",
     "A package-level feature cannot be redefined", DiagnosticSeverity::Error, "a",
     {{0, "Redefined feature declared here"}},
     "package P { part def A { attribute a; } part def B :> A { attribute b :>> a; } }"},
    {"subsetting-featuring-types", ModelLanguage::SysML,
     "package P { part def A { part b { attribute c; } } part def B :> A { attribute c :> b::c; } }",
     "Subsetted feature must be accessible from the subsetting feature (use dot notation for nesting)",
     DiagnosticSeverity::Warning, "b::c",
     {{0, "Subsetted feature declared here"},
      {1, "Subsetted feature is featured by P::A::b"},
      {0, "Because featuring types of subsetted feature do not conform to the featuring types of the subsetting "
          "feature"},
      {1, "Subsetting feature is featured by P::B"}},
     "package P { part def A { part b { attribute c; } } part def B :> A { attribute c :> b.c; } }"},
    {"subsetting-featuring-types", ModelLanguage::KerML,
     // The featuring types of `a` and `b` form a cycle: the search still ends.
     "package P { class D; feature x featured by D; feature a featured by b { feature c subsets x; } feature b "
     "featured by a; }",
     "Subsetted feature must be accessible from the subsetting feature (use dot notation for nesting)",
     DiagnosticSeverity::Warning, "x",
     {{0, "Subsetted feature declared here"},
      {1, "Subsetted feature is featured by P::D"},
      {0, "Because featuring types of subsetted feature do not conform to the featuring types of the subsetting "
          "feature"},
      {1, "Subsetting feature is featured by P::a"}},
     "package P { class D; feature x featured by D; feature a featured by D { feature c subsets x; } }"},
    {"subsetting-uniqueness-conformance", ModelLanguage::SysML,
     "package P { part def A { attribute a[*]; attribute b[*] nonunique :> a; } }",
     "Subsetting feature cannot be nonunique if subsetted feature is unique", DiagnosticSeverity::Error, "a",
     {{0, "Subsetting feature is declared nonunique here"}, {0, "Subsetted feature declared here"}},
     "package P { part def A { attribute a[*] nonunique; attribute b[*] nonunique :> a; } }"},
    {"subsetting-constant-conformance", ModelLanguage::KerML,
     "package P { class A { const feature a; var feature b :> a; } }",
     "Subsetting feature must be constant because it is `variable` and subsets a `constant` feature",
     DiagnosticSeverity::Error, "a", {{0, "Subsetted feature is declared `constant` here"}},
     "package P { class A { const feature a; feature b :> a; } }"},
    {"feature-chaining-feature-conformance", ModelLanguage::KerML,
     "package P { class D; feature A { feature B featured by D; } feature a chains A.B; }",
     "Chained feature must be featured by the previous chained feature", DiagnosticSeverity::Error, "B",
     {{0, "Previous chained feature here"},
      {0, "Previous chained feature declared here"},
      {0, "Because previous chained feature does not conform to featuring type P::D"}},
     "package P { feature A { feature B; } feature a chains A.B; }"},
    {"association-end-types", ModelLanguage::KerML,
     "package P { class A; class B; assoc X { end feature a : A, B; end feature b : A; } }",
     "An owned Association end feature must have exactly one type", DiagnosticSeverity::Error,
     "end feature a : A, B;", {{0, "Is typed by P::A"}, {0, "Is typed by P::B"}},
     // The most specific of the inherited and own types counts.
     "package P { class A; class B specializes A; assoc X { end feature a : A; end feature b : A; } assoc Y "
     "specializes X { end feature c : B redefines a; end feature d : A redefines b; } }"},
    {"association-end-types", ModelLanguage::KerML,
     "package P { class A; assoc X { end feature a : A; end feature b; } }",
     "An owned Association end feature must have exactly one type", DiagnosticSeverity::Error, "end feature b;", {},
     "package P { class A; assoc X { end feature a : A; end feature b : A; } }"},
    {"association-binary-specialization", ModelLanguage::KerML,
     "package Links { abstract assoc Link; assoc BinaryLink specializes Link { end feature source : Link; end feature "
     "target : Link; } } package P { class A; assoc X specializes Links::BinaryLink { end feature a : A; end feature "
     "b : A; end feature c : A; end feature d : A; } }",
     "Binary association cannot have more than two ends", DiagnosticSeverity::Error,
     "assoc X specializes Links::BinaryLink { end feature a : A; end feature b : A; end feature c : A; end feature d : "
     "A; }",
     {{0, "Extraneous end declared here"}, {0, "Extraneous end declared here"}},
     // Without the binary link, any number of ends is allowed.
     "package P { class A; assoc X { end feature a : A; end feature b : A; end feature c : A; } }"},
    {"association-related-types", ModelLanguage::KerML, "package P { abstract assoc Y; assoc Z specializes Y; }",
     "A concrete association must have at least two related elements", DiagnosticSeverity::Error,
     "assoc Z specializes Y;", {},
     // The general's ends are the ends of the specialization.
     "package P { class A; assoc Y { end feature a : A; end feature b : A; } assoc Z specializes Y; }"},
    {"feature-value-overriding", ModelLanguage::SysML,
     // The bound value is found up the redefinition chain.
     "package P { attribute def A { attribute a = 5; } attribute def B :> A { attribute a :>> a; } attribute def "
     "C :> B { attribute a :>> a = 7; } }",
     "Cannot override a binding feature value", DiagnosticSeverity::Error, "= 7",
     {{0, "Redefined binding feature value here"}},
     "package P { attribute def A { attribute a default 5; } attribute def B :> A { attribute a :>> a = 6; } }"},
    {"feature-value-is-initial", ModelLanguage::KerML, "package P { class C { feature a := 0; } }",
     "Non-`variable` features cannot be initialized", DiagnosticSeverity::Error, ":=", {},
     "package P { class C { var feature a := 0; feature b default 0; } }"},
    {"metadata-feature-body", ModelLanguage::SysML,
     "package P { metadata def M { attribute a; attribute b; } part x { @M { :>> a :>> b = 1; } } }",
     "Metadata body feature must redefine exactly one owning type feature", DiagnosticSeverity::Error,
     ":>> a :>> b = 1;", {},
     "package P { metadata def M { attribute a; attribute b; } part x { @M { :>> a = 1; :>> b = 2; } } }"},
    {"metadata-feature-body", ModelLanguage::SysML,
     // Invoking a calculation of the model needs an instance; a literal does not.
     "package P { calc def F; metadata def M { attribute a; } part x { @M { :>> a = F(); } } }",
     "Metadata body feature value must be model-level evaluable", DiagnosticSeverity::Error, "F()", {},
     "package P { calc def F; metadata def M { attribute a; } part x { @M { :>> a = 1; } } }"},
    {"metadata-feature-metaclass-not-abstract", ModelLanguage::SysML,
     "package P { abstract metadata def M; part x { @M; } }", "Metadata feature cannot be typed by an abstract metaclass",
     DiagnosticSeverity::Error, "@M;", {{0, "Abstract type declared here"}},
     "package P { abstract metadata def M; metadata def N :> M; part x { @N; } }"},
    {"feature-is-variable", ModelLanguage::KerML, "package P { const feature x; }",
     "A `variable` feature must be owned by an occurrence", DiagnosticSeverity::Error, "const", {},
     // A class owner passes by its kind, a feature by specializing the library's occurrence.
     "package Occurrences { class Occurrence; } package P { class a { var feature x; } feature b : "
     "Occurrences::Occurrence { const feature x; } }"},
    {"feature-portion-not-variable", ModelLanguage::KerML, "package P { class B { portion const feature x; } }",
     "A feature with `portion` cannot be `variable`", DiagnosticSeverity::Error, "x",
     {{0, "`constant` here"}, {0, "`portion` here"}}, "package P { class B { portion feature x; } }"},
    {"cross-subsetting-crossed-feature", ModelLanguage::KerML,
     "package P { class A { feature f : A; } assoc X { end feature a : A crosses b; end feature b : A; } }",
     "Cross subsetting must chain exactly 2 features", DiagnosticSeverity::Error, "b", {},
     "package P { class A { feature f : A; } assoc X { end feature a : A crosses b.f; end feature b : A; } }"},
    {"cross-subsetting-crossed-feature", ModelLanguage::KerML,
     // A chain written in the cross subsetting is reported at its first chaining.
     "package P { class A { feature f : A; } assoc X { end feature a : A crosses a.f; end feature b : A; } }",
     "Cross subsetting must chain through an opposite end feature", DiagnosticSeverity::Error, "a", {},
     // With three ends the opposite end is not determined.
     "package P { class A { feature f : A; } assoc X { end feature a : A crosses a.f; end feature b : A; end feature "
     "c : A; } }"},
    {"cross-subsetting-crossing-feature", ModelLanguage::KerML,
     "package P { class A { feature f : A; } class C { feature b : A; feature a : A crosses b.f; } }",
     "Cross subsetting must be owned by one of two or more end features", DiagnosticSeverity::Error, "b.f", {},
     "package P { class A { feature f : A; } class C { feature b : A; feature a : A subsets b.f; } }"},
    {"feature-end-multiplicity", ModelLanguage::KerML,
     "package P { class A; assoc X { end feature a : A [1..*]; end feature b : A [1]; } }",
     "End feature must have a multiplicity of [1..1], not [1..*]", DiagnosticSeverity::Error, "1..*", {},
     "package P { class A; assoc X { end feature a : A [1..1]; end feature b : A; } }"},
    {"instantiation-expression-instantiated-type", ModelLanguage::SysML,
     "package P { package Q; attribute x = Q(); }", "Instantiation expression must have an instantiated type",
     DiagnosticSeverity::Error, "Q()", {}, "package P { calc def Q; attribute x = Q(); }"},
    {"invocation-expression-parameter-redefinition", ModelLanguage::SysML,
     // `b` is an output, so not an input an argument may bind.
     "package P { calc def F { in attribute a; out attribute b; } attribute x = F(a = 0, b = 1); }",
     "Unexpected argument: invocation expression argument must redefine an input feature", DiagnosticSeverity::Error,
     "b = 1", {}, "package P { calc def F { in attribute a; inout attribute b; } attribute x = F(a = 0, b = 1); }"},
    {"invocation-expression-parameter-redefinition", ModelLanguage::SysML,
     "package P { calc def G { in attribute a; } attribute x = G(0, 1); }",
     "Unexpected argument: invocation expression argument must redefine an input feature", DiagnosticSeverity::Error,
     "1", {}, "package P { calc def G { in attribute a; } attribute x = G(0); }"},
    {"invocation-expression-no-duplicate-parameter-redefinition", ModelLanguage::SysML,
     "package P { calc def F { in attribute a; in attribute b; } attribute x = F(a = 0, a = 1); }",
     "Feature already bound", DiagnosticSeverity::Error, "a", {{0, "Already bound here"}},
     "package P { calc def F { in attribute a; in attribute b; } attribute x = F(a = 0, b = 1); }"},
    {"invocation-expression-missing-arguments", ModelLanguage::SysML,
     // A parameter with a default needs no argument.
     "package P { calc def C { in attribute x; in attribute y default 3; } attribute v = C(y = 2); }",
     "Argument missing for parameter `x`", DiagnosticSeverity::Warning, "C(y = 2)", {},
     "package P { calc def C { in attribute x; in attribute y default 3; } attribute v = C(x = 2); }"},
    {"invocation-expression-missing-arguments", ModelLanguage::SysML,
     // The own input `a` stands for the general's first input `x` by position.
     "package P { calc def C { in attribute x; in attribute y; } calc def D :> C { in attribute a; } attribute v = "
     "D(a = 1); }",
     "Argument missing for parameter `y`", DiagnosticSeverity::Warning, "D(a = 1)", {},
     "package P { calc def C { in attribute x; in attribute y; } calc def D :> C { in attribute a; } attribute v = "
     "D(a = 1, y = 2); }"},
    {"invocation-expression-instantiated-type", ModelLanguage::SysML,
     "package P { attribute def A; attribute a = A(); }",
     "Invocation expression must invoke a `Behavior` or a feature typed by a single `Behavior`",
     DiagnosticSeverity::Error, "A", {},
     // Typed by a calculation and a specialization of it: one most specific behavior.
     "package P { calc def F; calc def G :> F; calc f : F, G; attribute a = f(); }"},
    {"constructor-expression-result-feature-redefinition", ModelLanguage::SysML,
     "package P { attribute def A { attribute x; } attribute a = new A(1, 2); }",
     "Unexpected argument: constructor expression argument must redefine a public feature",
     DiagnosticSeverity::Error, "2", {}, "package P { attribute def A { attribute x; } attribute a = new A(1); }"},
    {"constructor-expression-no-duplicate-feature-redefinition", ModelLanguage::SysML,
     "package P { attribute def A { attribute x; attribute y; } attribute a = new A(x = 1, x = 2); }",
     "Feature already bound", DiagnosticSeverity::Error, "x", {{0, "Already bound here"}},
     "package P { attribute def A { attribute x; attribute y; } attribute a = new A(x = 1, y = 2); }"},
    {"related-feature-conformance", ModelLanguage::SysML,
     "package P { port def A; port def B; interface def I { end port a : A; end port b : B; } "
     "part p { port pa : A; port pb : B; } interface : I connect p.pa to p.pa; }",
     "P::p::pa does not conform to P::B", DiagnosticSeverity::Warning, "p.pa", {},
     "package P { port def A; port def B; interface def I { end port a : A; end port b : B; } "
     "part p { port pa : A; port pb : B; } interface : I connect p.pa to p.pb; }"},
};

class ResolvedRuleCases : public ::testing::TestWithParam<ResolvedCase> {};

TEST_P(ResolvedRuleCases, SmallestModelTriggersAndNearModelDoesNot) {
    const ResolvedCase& c = GetParam();
    const auto failing = validate_resolved(c.failing, c.language);
    ASSERT_THAT(failing.parse_diagnostics, ::testing::IsEmpty());
    const auto found = failing.with_code(c.code);
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(failing.messages());
    const Diagnostic& d = *found[0];
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.severity, c.severity);
    EXPECT_EQ(covered_text(c.failing, d), c.covered);
    std::vector<Note> notes;
    for (const auto& info : d.related_information) notes.push_back({info.depth, info.message});
    EXPECT_EQ(notes, c.notes);
    ASSERT_TRUE(d.code_description.has_value());
    EXPECT_EQ(d.code_description->href.view(),
              fmt::format("{}/about/rules/{}.html", "https://docs.radude.invalid", c.code));

    const auto passing = validate_resolved(c.passing, c.language);
    EXPECT_THAT(passing.messages(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Kerml, ResolvedRuleCases, ::testing::ValuesIn(cases));

TEST(ResolvedRuleLint, MissingArgumentSeverityComesFromTheLintSetting) {
    constexpr std::string_view text =
        "package P { calc def C { in attribute x; in attribute y; out attribute r; } attribute v = C(y = 1, r = 2); }";
    conf::Lint lint;
    lint.invocation_expression_missing_arguments = conf::DiagnosticSeverity::error;
    const auto error = validate_resolved(text, ModelLanguage::SysML, &lint);
    const auto missing = error.with_code("invocation-expression-missing-arguments");
    ASSERT_EQ(missing.size(), 1u) << ::testing::PrintToString(error.messages());
    EXPECT_EQ(missing[0]->severity, DiagnosticSeverity::Error);
    // Turned off, inputs are not counted but arguments are still checked.
    lint.invocation_expression_missing_arguments = conf::DiagnosticSeverity::off;
    const auto off = validate_resolved(text, ModelLanguage::SysML, &lint);
    EXPECT_TRUE(off.with_code("invocation-expression-missing-arguments").empty());
    EXPECT_EQ(off.with_code("invocation-expression-parameter-redefinition").size(), 1u)
        << ::testing::PrintToString(off.messages());
}

TEST(RelatedFeatureConformance, LintSettingSetsTheSeverityOrTurnsTheRuleOff) {
    constexpr std::string_view text =
        "package P { port def A; port def B; interface def I { end port a : A; end port b : B; } "
        "part p { port pa : A; port pb : B; } interface : I connect p.pa to p.pa; }";
    for (const auto setting : {conf::DiagnosticSeverity::error, conf::DiagnosticSeverity::off}) {
        conf::Lint lint;
        lint.related_feature_conformance = setting;
        auto v = validate_resolved(text, ModelLanguage::SysML, &lint);
        const auto found = v.with_code("related-feature-conformance");
        if (setting == conf::DiagnosticSeverity::off) {
            EXPECT_THAT(found, ::testing::IsEmpty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(v.messages());
        EXPECT_EQ(found[0]->severity, DiagnosticSeverity::Error);
    }
    // An end without types asks for nothing.
    auto untyped = validate_resolved(
        "package P { port def A; interface def I { end port a : A; end port b; } part p { port pa : A; } "
        "interface : I connect p.pa to p.pa; }");
    EXPECT_THAT(untyped.with_code("related-feature-conformance"), ::testing::IsEmpty());
}

TEST(RedefinitionConformance, EndOfAnyTypeIsCheckedOnlyWhenTheOptionSaysAll) {
    constexpr std::string_view text = "package P { part def A { end part a; } part def B :> A { part a :>> a; } }";
    EXPECT_TRUE(validate_resolved(text).with_code("redefinition-end-conformance").empty());
    conf::Lint lint;
    lint.redefinition_end_conformance = conf::RedefinitionEndConformance::all;
    const auto all = validate_resolved(text, ModelLanguage::SysML, &lint);
    ASSERT_EQ(all.with_code("redefinition-end-conformance").size(), 1u) << ::testing::PrintToString(all.messages());
}

TEST(RedefinitionConformance, FlowEndFeatureWithoutDirectionStandsForTheFeatureItRedefines) {
    const auto v = validate_resolved(
        "package P { action def F { out x; } action def G { in x; } "
        "action def H { action f : F; action g : G; flow from f.x to g.x; } }");
    EXPECT_TRUE(v.with_code("redefinition-direction-conformance").empty()) << ::testing::PrintToString(v.messages());
}

TEST(FeatureValueOverriding, FeaturesOfOccurrencesAreVariable) {
    constexpr std::string_view text =
        "package P { action def A { attribute x := 0; } part def B { attribute y := 0; } attribute def C { attribute z "
        ":= 0; } }";
    const auto v = validate_resolved(text);
    const auto found = v.with_code("feature-value-is-initial");
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(v.messages());
    EXPECT_EQ(found[0]->segment.range.start.character, text.rfind(":="));
}

TEST(StandardSpecialization, ConjugationCycleKeepsTypesAndFeaturesFromTheLibraryRoots) {
    const auto v = testing::validate_with_library(
        "package P { class A conjugates B; class B conjugates A; class C conjugates Base::Anything; "
        "feature f conjugates g; feature g conjugates f; }",
        ModelLanguage::KerML);
    ASSERT_THAT(v.parse_diagnostics, ::testing::IsEmpty());
    std::vector<std::string> types;
    for (const auto* d : v.with_code("type-specialization")) types.push_back(d->message);
    EXPECT_THAT(types, ::testing::ElementsAre(
                           "A Type must directly or indirectly specialize standard `Base::Anything`. This is likely "
                           "due to a conjugation cycle",
                           "A Type must directly or indirectly specialize standard `Base::Anything`. This is likely "
                           "due to a conjugation cycle"));
    std::vector<std::string> features;
    for (const auto* d : v.with_code("feature-specialization")) features.push_back(d->message);
    EXPECT_EQ(features.size(), 2u) << ::testing::PrintToString(v.messages());
    for (const auto& message : features)
        EXPECT_EQ(message,
                  "A Feature must directly or indirectly specialize standard `Base::things`. This is likely due to a "
                  "conjugation cycle");
}

TEST(FeatureConformance, EndFlagsSetThroughTheModelAreReportedOnce) {
    // The notation puts flags written after `end` on the end's own feature,
    // so the end is given them directly.
    const auto v = testing::validate(
        "package P { class T; assoc A { end feature a : T; end feature b : T; } }", ModelLanguage::KerML, nullptr,
        [](GeneratedDocument& document) {
            Type* a = testing::find_type(document, "a");
            ASSERT_NE(a, nullptr);
            auto& end = static_cast<Feature&>(*a);
            end.set_is_derived(true);
            end.set_is_composite(true);
            end.set_direction(FeatureDirectionKind::In);
        });
    const auto direction = v.with_code("feature-end-no-direction");
    ASSERT_EQ(direction.size(), 1u) << ::testing::PrintToString(v.messages());
    EXPECT_EQ(direction[0]->message, "An `end` feature must not have a `direction`");
    const auto flags = v.with_code("feature-end-not-derived-abstract-composite-or-portion");
    ASSERT_EQ(flags.size(), 1u);
    std::vector<std::string> notes;
    for (const auto& info : flags[0]->related_information) notes.push_back(info.message);
    EXPECT_THAT(notes, ::testing::ElementsAre("`derived` here", "`composite` here"));
}

TEST(ElementFilter, MetadataTestIsBooleanAndIntegerIsNot) {
    const auto v = testing::validate_with_library(
        "package P { metadata def M; part x { @M; } package Q { filter @M; } package R { filter 1 + 1; } }");
    ASSERT_THAT(v.parse_diagnostics, ::testing::IsEmpty());
    const auto found = v.with_code("element-filter-membership-condition-is-boolean");
    ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(v.messages());
    EXPECT_EQ(found[0]->message, "Element filter condition must be boolean evaluable");
}

TEST(SubsettingConformance, OneSubsettingCanBreakUniquenessAndConstancy) {
    const auto v = validate_resolved("package P { class A { const feature a; var feature b nonunique :> a; } }",
                                     ModelLanguage::KerML);
    EXPECT_EQ(v.with_code("subsetting-uniqueness-conformance").size(), 1u);
    EXPECT_EQ(v.with_code("subsetting-constant-conformance").size(), 1u);
}

TEST(SubsettingFeaturingTypes, VariantReachesTheFeaturesOfItsVariation) {
    // An enumeration value reaches the attributes of its enumeration's general.
    const auto v = validate_resolved(
        "package P { attribute def L { attribute code; } enum def K :> L { enum u { :>> code = 1; } } }");
    EXPECT_TRUE(v.with_code("subsetting-featuring-types").empty()) << ::testing::PrintToString(v.messages());
}

}  // namespace
}  // namespace radude::sysml
