// Every rule code is documented, and each documented failing example
// triggers its code while its fix does not.

#include "documentation.hpp"
#include "model_adjust.hpp"
#include "resolved_support.hpp"
#include "resolved_models.hpp"
#include "validation_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace radude::sysml {
namespace {

struct Example {
    ModelLanguage language;
    std::string text;
};

// A line of an example that a rule reports: its number, severity and message,
// written as a trailing "// error: ..." or "// warning: ..." comment.
struct Expected {
    std::uint64_t line;
    DiagnosticSeverity severity;
    std::string message;
    friend bool operator==(const Expected&, const Expected&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Expected& e) {
        return out << e.line << ": " << severity_name(e.severity) << ": " << e.message;
    }
};

std::vector<Expected> expected_reports(std::string_view text) {
    std::vector<Expected> out;
    std::uint64_t line = 0;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view row = text.substr(start, end - start);
        for (auto [marker, severity] : {std::pair{std::string_view("// error: "), DiagnosticSeverity::Error},
                                        std::pair{std::string_view("// warning: "), DiagnosticSeverity::Warning}}) {
            if (auto at = row.find(marker); at != std::string_view::npos)
                out.push_back({line, severity, std::string(row.substr(at + marker.size()))});
        }
        start = end + 1;
    }
    return out;
}

// The fenced code blocks of a Markdown text, in order.
std::vector<Example> code_blocks(std::string_view markdown) {
    std::vector<Example> out;
    std::size_t at = 0;
    while ((at = markdown.find("```", at)) != std::string_view::npos) {
        const std::size_t tag_end = markdown.find('\n', at);
        const std::string_view tag = markdown.substr(at + 3, tag_end - at - 3);
        const std::size_t close = markdown.find("```", tag_end);
        if (close == std::string_view::npos) break;
        out.push_back({tag == "kerml" ? ModelLanguage::KerML : ModelLanguage::SysML,
                       std::string(markdown.substr(tag_end + 1, close - tag_end - 1))});
        at = close + 3;
    }
    return out;
}

// Rules whose examples need a reference resolved (see model_adjust.hpp).
const std::map<std::string_view, testing::Adjust> adjusted = {
    {"type-differencing-types-not-self", testing::Adjust::OperatorToSelf},
    {"type-intersecting-types-not-self", testing::Adjust::OperatorToSelf},
    {"type-unioning-types-not-self", testing::Adjust::OperatorToSelf},
    {"type-specialization-not-self", testing::Adjust::HeritageToSelf},
    {"feature-chaining-features-not-self", testing::Adjust::OperatorToSelf},
    {"data-type-specialization", testing::Adjust::HeritageToPrevious},
    {"class-specialization", testing::Adjust::HeritageToPrevious},
    {"structure-specialization", testing::Adjust::HeritageToPrevious},
    {"behavior-specialization", testing::Adjust::HeritageToPrevious},
};

// Codes no single text can trigger: they guard models built through the
// programming interface, or (global names) need two files.
const std::set<std::string_view> without_example = {
    "global-namespace-distinguishability", "type-at-most-one-conjugator",
    "feature-reference-expression-referent-is-feature",
    "element-is-implied-included",          "parameter-membership-owning-type",
    "result-expression-membership-owning-type", "return-parameter-membership-owning-type",
    "flow-end-owning-type",                 "control-node-owning-type",
    "state-subaction-membership-owning-type", "transition-feature-membership-owning-type",
    "actor-membership-owning-type",         "requirement-constraint-membership-owning-type",
    "subject-membership-owning-type",       "stakeholder-membership-owning-type",
    "objective-membership-owning-type",     "expose-owning-namespace",
    "view-rendering-membership-owning-type", "transition-feature-membership-effect-action",
    "transition-feature-membership-trigger-action", "requirement-constraint-membership-is-composite",
    "objective-membership-is-composite",
    "conjugated-port-definition-conjugated-port-definition-is-empty",
    "conjugated-port-definition-original-port-definition",
    "accept-action-usage-parameters",      "assignment-action-usage-referent",
    "for-loop-action-usage-loop-variable", "for-loop-action-usage-parameters",
    "if-action-usage-parameters",          "while-loop-action-usage-parameters",
    "transition-usage-parameters",          "classifier-multiplicity-domain",
    "feature-multiplicity-domain",          "binding-connector-is-binary",
    "flow-payload-feature",                 "flow-end-nested-feature",
    "metadata-feature-metaclass",           "annotation-annotating-element",
    "feature-end-no-direction",             "feature-end-not-derived-abstract-composite-or-portion",
    "feature-cross-feature-specialization", "feature-crossing-specialization",
    "instantiation-expression-instantiated-type", "invocation-expression-owned-features",
    "constructor-expression-owned-features",
};

// Codes whose examples need name resolution, which models built from text
// alone do not have: they are analysed with the standard library first.
const std::set<std::string_view> needs_resolution = {"specialization-specific-not-conjugated",
                                                     "multiplicity-range-bound-result-types",
                                                     "expression-result-expression-membership",
                                                     "function-result-expression-membership",
                                                     "definition-variation-specialization",
                                                     "usage-feature-typing",
                                                     "event-occurrence-usage-reference",
                                                     "perform-action-usage-reference",
                                                     "exhibit-state-usage-reference",
                                                     "assert-constraint-usage-reference",
                                                     "satisfy-requirement-usage-reference",
                                                     "include-use-case-usage-reference",
                                                     "attribute-definition-features",
                                                     "attribute-usage-features",
                                                     "occurrence-usage-individual-definition",
                                                     "occurrence-usage-individual-usage",
                                                     "trigger-invocation-expression-after-argument",
                                                     "trigger-invocation-expression-at-argument",
                                                     "trigger-invocation-expression-when-argument",
                                                     "transition-feature-membership-guard-expression",
                                                     "transition-usage-succession",
                                                     "transition-usage-trigger-actions",
                                                     "quantity-operator-expression",
                                                     "element-filter-membership-condition-is-model-level-evaluable",
                                                     "invocation-expression-parameter-redefinition",
                                                     "invocation-expression-instantiated-type",
                                                     "invocation-expression-no-duplicate-parameter-redefinition",
                                                     "invocation-expression-missing-arguments",
                                                     "constructor-expression-no-duplicate-feature-redefinition",
                                                     "metadata-feature-annotated-element",

                                                     "type-error",
                                                     "related-feature-conformance"};

// Codes whose examples are checked on models resolved without the standard
// library (or with it, for those listed in `with_library` below).
const std::set<std::string_view> resolved_alone = {"feature-chaining-feature-conformance",
                                                     "redefinition-direction-conformance",
                                                     "redefinition-end-conformance",
                                                     "redefinition-featuring-types",
                                                     "subsetting-featuring-types",
                                                     "subsetting-uniqueness-conformance",
                                                     "subsetting-constant-conformance",
                                                     "association-binary-specialization",
                                                     "association-end-types",
                                                     "association-related-types",
                                                     "connector-binary-specialization",
                                                     "connector-related-features",
                                                     "feature-value-overriding",
                                                     "type-specialization",
                                                     "feature-specialization",
                                                     "metadata-feature-metaclass-not-abstract",
                                                     "cross-subsetting-crossed-feature",
                                                     "cross-subsetting-crossing-feature",
                                                     "feature-cross-feature-type",
                                                     "feature-end-multiplicity",
                                                     "feature-owned-cross-subsetting",
                                                     "element-filter-membership-condition-is-boolean",
                                                     "feature-chain-expression-conformance",
                                                     // With the library the constructed type inherits public
                                                     // features that a surplus positional argument may stand for.
                                                     "constructor-expression-result-feature-redefinition"};

TEST(RuleDocumentation, TextsFollowOneForm) {
    for (const auto& entry : rules::all_documentation()) {
        SCOPED_TRACE(std::string(entry.code));
        EXPECT_TRUE(entry.text.starts_with("This checks that")) << entry.text.substr(0, 40);
        EXPECT_TRUE(entry.text.ends_with("\n"));
        const auto blocks = code_blocks(entry.text);
        if (!blocks.empty()) {
            EXPECT_NE(entry.text.find("## Example"), std::string_view::npos);
            EXPECT_GE(blocks.size(), 2u);
            EXPECT_FALSE(expected_reports(blocks[0].text).empty());
            for (std::size_t i = 1; i < blocks.size(); ++i) EXPECT_TRUE(expected_reports(blocks[i].text).empty());
        }
    }
}

TEST(RuleDocumentation, EveryRegisteredCodeIsDocumented) {
    for (const auto& registry : {make_kerml_validation_registry(nullptr), make_sysml_validation_registry(nullptr)}) {
        registry->for_each([&](const StringID& code, const std::shared_ptr<ValidationRule>& rule) {
            const auto text = rules::documentation(code.view());
            EXPECT_FALSE(text.empty()) << code.view();
            if (code == rule->descriptor().id) EXPECT_EQ(rule->descriptor().documentation, text);
        });
    }
}

TEST(RuleDocumentation, FailingExampleTriggersItsCodeAndTheFixDoesNot) {
    for (const auto& entry : rules::all_documentation()) {
        SCOPED_TRACE(std::string(entry.code));
        const auto blocks = code_blocks(entry.text);
        if (without_example.contains(entry.code)) {
            EXPECT_TRUE(blocks.empty());
            continue;
        }
        // The failing example comes first; every block after it is a fix.
        ASSERT_GE(blocks.size(), 2u);
        if (resolved_alone.contains(entry.code)) continue;
        if (needs_resolution.contains(entry.code)) {
            auto& library = testing::ResolvedLibrary::get();
            const bool kerml = blocks[0].language == ModelLanguage::KerML;
            auto failing = library.validate(blocks[0].text, kerml);
            EXPECT_THAT(failing.parse_diagnostics, ::testing::IsEmpty());
            std::vector<Expected> reported;
            for (const auto* d : failing.with_code(entry.code))
                reported.push_back({d->segment.range.start.line, d->severity, d->message});
            EXPECT_FALSE(reported.empty());
            EXPECT_EQ(reported, expected_reports(blocks[0].text));
            for (std::size_t i = 1; i < blocks.size(); ++i) {
                auto fixed = library.validate(blocks[i].text, blocks[i].language == ModelLanguage::KerML);
                EXPECT_THAT(fixed.parse_diagnostics, ::testing::IsEmpty()) << blocks[i].text;
                EXPECT_THAT(fixed.messages(), ::testing::IsEmpty()) << blocks[i].text;
            }
            continue;
        }
        const auto adjust = adjusted.contains(entry.code) ? adjusted.at(entry.code) : testing::Adjust::None;
        auto failing = testing::validate(blocks[0].text, blocks[0].language, nullptr, [&](GeneratedDocument& d) {
            testing::point_last_at_self(d, adjust);
        });
        EXPECT_THAT(failing.parse_diagnostics, ::testing::IsEmpty());
        std::vector<Expected> reported;
        for (const auto* d : failing.with_code(entry.code))
            reported.push_back({d->segment.range.start.line, d->severity, d->message});
        EXPECT_FALSE(reported.empty());
        EXPECT_EQ(reported, expected_reports(blocks[0].text));
        // A fix that still specializes is resolved the same way.
        for (std::size_t i = 1; i < blocks.size(); ++i) {
            auto fixed = testing::validate(blocks[i].text, blocks[i].language, nullptr, [&](GeneratedDocument& d) {
                if (adjust == testing::Adjust::HeritageToPrevious && testing::find_type(d, "B")->heritage().size() > 0)
                    testing::point_last_at_self(d, adjust);
            });
            EXPECT_THAT(fixed.parse_diagnostics, ::testing::IsEmpty()) << blocks[i].text;
            EXPECT_THAT(fixed.messages(), ::testing::IsEmpty()) << blocks[i].text;
        }
    }
}

// The examples that need name resolution, checked on resolved models; those
// whose roots come from the standard library are resolved with it. Left out:
// two whose fixes the subject-position rules report once resolved, and the
// bound-type example, whose `Real` bound is not reported on a resolved model.
const std::set<std::string_view> with_library = {"type-specialization", "feature-specialization",
                                                 "element-filter-membership-condition-is-boolean"};
const std::set<std::string_view> unchecked_after_resolution = {"satisfy-requirement-usage-reference",
                                                                "include-use-case-usage-reference",
                                                                "multiplicity-range-bound-result-types"};

TEST(RuleDocumentation, ResolvedExampleTriggersItsCodeAndTheFixDoesNot) {
    for (const auto& entry : rules::all_documentation()) {
        if (!resolved_alone.contains(entry.code) || unchecked_after_resolution.contains(entry.code)) continue;
        SCOPED_TRACE(std::string(entry.code));
        const auto blocks = code_blocks(entry.text);
        ASSERT_EQ(blocks.size(), 2u);
        auto resolve = [&](const Example& example) {
            return with_library.contains(entry.code) ? testing::validate_with_library(example.text, example.language)
                                                     : testing::validate_resolved(example.text, example.language);
        };
        auto failing = resolve(blocks[0]);
        EXPECT_THAT(failing.parse_diagnostics, ::testing::IsEmpty());
        std::vector<Expected> reported;
        for (const auto* d : failing.with_code(entry.code))
            reported.push_back({d->segment.range.start.line, d->severity, d->message});
        EXPECT_EQ(reported, expected_reports(blocks[0].text));
        auto fixed = resolve(blocks[1]);
        EXPECT_THAT(fixed.parse_diagnostics, ::testing::IsEmpty());
        EXPECT_THAT(fixed.messages(), ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace radude::sysml
