// The real models of the corpus and the standard library are valid: no rule
// reports anything on them.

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

TEST(Corpus, EveryCorpusFileValidatesWithoutDiagnostics) {
    expect_no_diagnostics_under(std::filesystem::path(RADUDE_SHARED_DIR) / "corpus");
}

TEST(Corpus, EveryStandardLibraryFileValidatesWithoutDiagnostics) {
    // Its packages are `standard`, which only the standard library tier may be.
    expect_no_diagnostics_under(std::filesystem::path(RADUDE_SHARED_DIR) / "stdlib", DocumentTier::StandardLibrary);
}

}  // namespace
}  // namespace radude::sysml
