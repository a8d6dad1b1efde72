// Every .sysml and .kerml file of the standard library and of the corpus
// builds into a model document without a diagnostic.

#include "radude/sysml.parser/model_builder.hpp"

#include "model_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace radude::sysml {
namespace {

using test_support::model_files;
using test_support::read_file;

TEST(CorpusTest, EveryRealFileBuildsWithoutDiagnostics) {
    const auto files = model_files();
    ASSERT_GT(files.size(), 100u);
    std::size_t failing = 0;
    for (const auto& path : files) {
        std::vector<Diagnostic> diagnostics;
        const auto language = path.extension() == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML;
        auto handle = parse_string_st(read_file(path), language, {collecting_reporter(diagnostics)});
        auto& document = static_cast<GeneratedDocument&>(*handle.document);
        EXPECT_EQ(document.build_state(), BuildState::Parsed);
        if (!diagnostics.empty()) {
            ++failing;
            ADD_FAILURE() << path.string() << ": " << diagnostics.size() << " diagnostics, first: "
                          << diagnostics.front().segment.range.start.line + 1 << ":"
                          << diagnostics.front().segment.range.start.character + 1 << " "
                          << diagnostics.front().message;
        }
    }
    EXPECT_EQ(failing, 0u);
}

}  // namespace
}  // namespace radude::sysml
