// Top-level names declared by several documents of one build.

#include "validation_support.hpp"

#include <radude/sysml.sema/stages.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

// Documents indexed into one build-wide index of top-level names.
struct Build {
    std::shared_ptr<StaticIndex> names = std::make_shared<StaticIndex>();
    Indexer indexer{names};
    std::vector<basic_shared_document_t> documents;

    BasicDocument& add(std::string_view text, std::string_view url) {
        SourceFileBuildOptions options;
        documents.push_back(parse_string_st(text, ModelLanguage::SysML, std::move(options)));
        auto& document = *documents.back().document;
        document.set_url(boost::urls::url(url));
        indexer.index(document, {});
        return document;
    }
    std::vector<Diagnostic> validate(BasicDocument& document, const conf::Lint* lint = nullptr) {
        std::vector<Diagnostic> out;
        ValidationData data{nullptr, names};
        testing::run_registry(*make_sysml_validation_registry(lint), document, out, {}, ErasedRef(data));
        return out;
    }
};

TEST(GlobalNamespace, TwoDocumentsDeclaringOneTopLevelNameEachGetAWarning) {
    Build build;
    auto& one = build.add("package A;", "file:///one.sysml");
    auto& two = build.add("package B;\npackage A;", "file:///two.sysml");
    for (auto* document : {&one, &two}) {
        const auto diagnostics = build.validate(*document);
        ASSERT_EQ(diagnostics.size(), 1u);
        const auto& d = diagnostics[0];
        EXPECT_EQ(d.message, "'A' shadows previously declared element in the global scope");
        EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
        EXPECT_EQ(d.code_text(), "global-namespace-distinguishability");
        ASSERT_EQ(d.related_information.size(), 1u);
        EXPECT_EQ(d.related_information[0].message, "A previously declared here");
        EXPECT_NE(d.related_information[0].uri, document->url());
    }
    // The note points at the other document's name.
    EXPECT_EQ(build.validate(one)[0].related_information[0].segment.range.start.line, 1u);
}

TEST(GlobalNamespace, NameTwiceInOneDocumentIsReportedTwiceAtItsFirstDeclaration) {
    Build build;
    build.add("package A;", "file:///one.sysml");
    auto& two = build.add("package A;\npackage A;", "file:///two.sysml");
    const auto diagnostics = build.validate(two);
    const auto global = std::count_if(diagnostics.begin(), diagnostics.end(), [](const Diagnostic& d) {
        return d.code_text() == "global-namespace-distinguishability";
    });
    EXPECT_EQ(global, 2);
    for (const auto& d : diagnostics)
        if (d.code_text() == "global-namespace-distinguishability") EXPECT_EQ(d.segment.range.start.line, 0u);
}

TEST(GlobalNamespace, RemovedDocumentNoLongerCounts) {
    Build build;
    auto& one = build.add("package A;", "file:///one.sysml");
    auto& two = build.add("package A;", "file:///two.sysml");
    build.indexer.invalidate(one, {});
    EXPECT_TRUE(build.validate(two).empty());
}

TEST(GlobalNamespace, LintSetsTheSeverityOrTurnsTheRuleOff) {
    Build build;
    build.add("package A;", "file:///one.sysml");
    auto& two = build.add("package A;", "file:///two.sysml");
    conf::Lint lint;
    lint.global_namespace_distinguishability = conf::DiagnosticSeverity::error;
    const auto errors = build.validate(two, &lint);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].severity, DiagnosticSeverity::Error);
    lint.global_namespace_distinguishability = conf::DiagnosticSeverity::off;
    EXPECT_TRUE(build.validate(two, &lint).empty());
    // Without the build's index the rule has nothing to compare against.
    std::vector<Diagnostic> out;
    testing::run_registry(*make_sysml_validation_registry(nullptr), two, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace radude::sysml
