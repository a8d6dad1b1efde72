// The real models of the corpus and the standard library are valid: no rule
// reports anything on them.

#include "resolved_support.hpp"
#include "validation_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace radude::sysml {
namespace {

void expect_no_diagnostics_under(const std::filesystem::path& root, DocumentTier tier = DocumentTier::Project) {
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "missing " << root;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (extension != ".sysml" && extension != ".kerml") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const auto result = testing::validate(
            text.str(), extension == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML, nullptr,
            [tier](GeneratedDocument& document) { document.change_document_tier(tier); });
        EXPECT_THAT(result.messages(), ::testing::IsEmpty()) << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0u);
}

TEST(Corpus, EveryCorpusFileResolvedAgainstTheLibraryValidatesWithoutDiagnostics) {
    // As a build sees them: the library and the corpus analysed together,
    // references resolved, implied relationships and result types in place.
    auto documents = testing::library_sources();
    const std::size_t library_count = documents.size();
    for (const auto& path : testing::model_files("corpus"))
        documents.push_back(testing::file_source(path, DocumentTier::Project));
    if (documents.size() == library_count) GTEST_SKIP() << "missing corpus";
    testing::ReleaseOnExit release{documents};
    PipelineOptions options;
    options.kerml_registry = make_kerml_validation_registry(nullptr);
    options.sysml_registry = make_sysml_validation_registry(nullptr);
    auto result = testing::run_pipeline(make_pipeline(std::move(options)), documents);
    std::vector<std::string> reports;
    for (std::size_t i = library_count; i < result.documents.size(); ++i)
        for (const auto* list : {&result.diagnostics[i].parser, &result.diagnostics[i].sema,
                                 &result.diagnostics[i].validation})
            for (const auto& d : *list) {
                // The corpus gathers independent examples, several of which
                // reuse a package name; built as one project they clash.
                if (d.code_text() == "global-namespace-distinguishability") continue;
                reports.push_back(fmt::format("{}:{}: {}: {}", result.documents[i]->url().path(),
                                              d.segment.range.start.line + 1, d.code_text(), d.message));
            }
    EXPECT_THAT(reports, ::testing::IsEmpty());
}

TEST(Corpus, EveryStandardLibraryFileValidatesWithoutDiagnostics) {
    // Its packages are `standard`, which only the standard library tier may be.
    expect_no_diagnostics_under(std::filesystem::path(RADUDE_SHARED_DIR) / "stdlib", DocumentTier::StandardLibrary);
}

}  // namespace
}  // namespace radude::sysml
