// The real models of the corpus, resolved together with the standard
// library, and the standard library itself are valid: no rule reports
// anything on them.

#include "resolved_models.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

TEST(ResolvedCorpus, CorpusAndLibraryValidateWithoutDiagnostics) {
    const std::filesystem::path shared(RADUDE_SHARED_DIR);
    auto documents = testing::library_documents();
    const std::size_t library = documents.size();
    for (const auto& path : testing::model_files_under(shared / "corpus"))
        documents.push_back(testing::file_document(path, DocumentTier::Project));
    if (documents.size() == library || library == 0) GTEST_SKIP() << "missing shared inputs";

    // The corpus files are independent examples resolved here as one
    // project, and several reuse a package name: the check of top-level names
    // declared by two documents does not apply to them.
    conf::Lint lint;
    lint.global_namespace_distinguishability = conf::DiagnosticSeverity::off;
    const auto diagnostics = testing::validate_resolved_documents(documents, &lint);
    for (std::size_t i = 0; i < documents.size(); ++i) {
        std::vector<std::string> messages;
        for (const auto& d : diagnostics[i])
            messages.push_back(fmt::format("{}:{}: {}: {}", documents[i].document->url().buffer(),
                                           d.segment.range.start.line + 1, d.code_text(), d.message));
        EXPECT_THAT(messages, ::testing::IsEmpty());
    }
    testing::release_documents(documents);
}

}  // namespace
}  // namespace radude::sysml
