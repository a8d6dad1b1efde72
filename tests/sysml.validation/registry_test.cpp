// The registries: which rules each language gets, how the lint section
// shapes them, and what every diagnostic carries.

#include "validation_support.hpp"

#include <radude/sysml.validation/rule_object.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

namespace radude::sysml {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::validate;

std::set<std::string> keys(const ValidationRegistry& registry) {
    std::set<std::string> out;
    registry.for_each([&](const StringID& code, const auto&) { out.insert(std::string(code.view())); });
    return out;
}

std::set<std::string> rule_ids(const ModelValidationRegistry& registry) {
    std::set<std::string> out;
    registry.run_rules(ValidationTiming::Manual,
                       [&](const auto& rule) { out.insert(std::string(rule->descriptor().id.view())); });
    return out;
}

const char* const kerml_only[] = {
    "type-differencing-types-not-self", "type-intersecting-types-not-self", "type-owned-differencing-not-one",
    "type-owned-intersecting-not-one",  "type-owned-multiplicity",          "type-owned-unioning-not-one",
    "type-unioning-types-not-self",
};

TEST(Registries, SysmlHoldsTheCoreRulesLessTheTypeOperatorRulesPlusItsOwn) {
    const auto kerml = rule_ids(*make_kerml_validation_registry(nullptr));
    const auto sysml = rule_ids(*make_sysml_validation_registry(nullptr));
    ModelValidationRegistry own(typeid(SysMLTraits), LinkBuilder(), false);
    register_sysml_rules(own, nullptr);
    const auto sysml_only = rule_ids(own);
    // Every rule of the systems language, the two configurable ones included.
    EXPECT_EQ(sysml_only.size(), 68u);
    for (const auto& code : sysml_only) EXPECT_THAT(kerml, Not(Contains(code))) << code;

    std::set<std::string> expected;
    for (const auto& code : kerml)
        if (std::find(std::begin(kerml_only), std::end(kerml_only), code) == std::end(kerml_only)) expected.insert(code);
    for (const char* code : kerml_only) EXPECT_THAT(kerml, Contains(code));
    expected.insert(sysml_only.begin(), sysml_only.end());
    EXPECT_EQ(sysml, expected);
}

TEST(Registries, LockedAndUnlockedFactoriesGiveTheSameKeys) {
    EXPECT_EQ(keys(*make_kerml_validation_registry(nullptr)), keys(*make_kerml_validation_registry_unlocked(nullptr)));
    EXPECT_EQ(keys(*make_sysml_validation_registry(nullptr)), keys(*make_sysml_validation_registry_unlocked(nullptr)));
    // Extra codes are keys of the rule that reports them.
    auto registry = make_kerml_validation_registry(nullptr);
    auto bounds = registry->find(StringID("multiplicity-range-bounds"));
    ASSERT_TRUE(bounds);
    EXPECT_EQ((*bounds)->descriptor().id.view(), "multiplicity-range-bound-result-types");
}

TEST(Registries, NeverTimingHandsOutNoRule) {
    auto registry = make_kerml_validation_registry(nullptr);
    int count = 0;
    registry->run_rules(ValidationTiming::Never, [&](const auto&) { ++count; });
    EXPECT_EQ(count, 0);
    registry->run_rules(ValidationTiming::OnType, [&](const auto&) { ++count; });
    EXPECT_GT(count, 0);
}

TEST(Registries, LintOffRemovesARuleAndASeverityChangesTheReport) {
    constexpr std::string_view self = "package P { part def B :> B; }";
    auto point_at_self = [](GeneratedDocument& document) {
        document.for_each_of_subtype(Types::PartDefinition, [](Element& e) {
            auto& type = static_cast<Type&>(e);
            type.heritage().replace_at_unchecked(0, *type.heritage().relationship_at(0), type);
        });
    };
    conf::Lint lint;
    lint.type_specialization_not_self = conf::DiagnosticSeverity::hint;
    auto hinted = validate(self, ModelLanguage::SysML, &lint, point_at_self);
    ASSERT_EQ(hinted.diagnostics.size(), 1u);
    EXPECT_EQ(hinted.diagnostics[0].severity, DiagnosticSeverity::Hint);

    lint.type_specialization_not_self = conf::DiagnosticSeverity::off;
    EXPECT_THAT(validate(self, ModelLanguage::SysML, &lint, point_at_self).messages(), IsEmpty());
    EXPECT_THAT(keys(*make_sysml_validation_registry(&lint)), Not(Contains("type-specialization-not-self")));
    EXPECT_THAT(keys(*make_sysml_validation_registry(nullptr)), Contains("type-specialization-not-self"));
    lint.quantity_operator_expression = conf::DiagnosticSeverity::off;
    lint.usage_feature_typing = conf::DiagnosticSeverity::off;
    const auto trimmed = keys(*make_sysml_validation_registry(&lint));
    EXPECT_THAT(trimmed, Not(Contains("quantity-operator-expression")));
    EXPECT_THAT(trimmed, Not(Contains("usage-feature-typing")));
    EXPECT_THAT(keys(*make_sysml_validation_registry(nullptr)), Contains("quantity-operator-expression"));
}

TEST(Registries, DocumentationAddressIsTheBaseFollowedByTheRulePath) {
    auto url = rule_documentation_url(StringID("type-error"));
    ASSERT_TRUE(url);
    EXPECT_EQ(url->view(), "https://docs.radude.invalid/about/rules/type-error.html");
}

TEST(Registries, ExtraCodeCarriesItsOwnAddress) {
    auto v = validate("package P { part def A; part a : A [-1..2]; }");
    ASSERT_EQ(v.diagnostics.size(), 1u);
    EXPECT_EQ(v.diagnostics[0].code_text(), "multiplicity-range-bounds");
    EXPECT_EQ(v.diagnostics[0].message, "Multiplicity range [-1..2] must be non-negative");
    ASSERT_TRUE(v.diagnostics[0].code_description);
    EXPECT_EQ(v.diagnostics[0].code_description->href.view(),
              "https://docs.radude.invalid/about/rules/multiplicity-range-bounds.html");
}

TEST(RuleObjects, KindRowWithAForeignCharacterIsRefused) {
    EXPECT_THROW(parse_kind_row("01x1"), std::invalid_argument);
    const RuleKinds set = parse_kind_row("0110");
    EXPECT_TRUE(set.test(1));
    EXPECT_TRUE(set.test(2));
    EXPECT_FALSE(set.test(0));
    EXPECT_FALSE(set.test(3));
}

// Counts the elements a rule is handed.
struct CountingRule {
    std::shared_ptr<int> count = std::make_shared<int>(0);
    static RuleDescriptor descriptor() { return make_descriptor("counting-rule", ""); }
    void check(const Element&, RuleContext&) const { ++*count; }
};

TEST(RuleObjects, ElementWalkVisitsEveryElementAndStopsWhenAsked) {
    std::string text = "package P {";
    for (int i = 0; i < 200; ++i) text += fmt::format(" part def D{};", i);
    text += " }";
    auto handle = parse_string_st(text, ModelLanguage::SysML);
    auto& document = static_cast<GeneratedDocument&>(*handle.document);
    std::size_t elements = 0;
    document.for_each_of_subtype(Types::Element, [&](Element&) { ++elements; });

    ModelValidationRegistry registry(typeid(SysMLTraits), LinkBuilder(), false);
    CountingRule rule;
    register_rule<Element>(registry, rule);
    std::vector<Diagnostic> out;
    testing::run_registry(registry, document, out);
    EXPECT_EQ(static_cast<std::size_t>(*rule.count), elements);

    *rule.count = 0;
    std::stop_source stop;
    stop.request_stop();
    testing::run_registry(registry, document, out, stop.get_token());
    EXPECT_EQ(*rule.count, static_cast<int>(stop_poll_interval));
}

}  // namespace
}  // namespace radude::sysml
