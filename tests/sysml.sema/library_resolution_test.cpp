// Every reference of the standard library and of the real models resolves.

#include "sema_test_support.hpp"

namespace radude::sysml {
namespace {

using namespace testing;

TEST(LibraryResolution, StandardLibraryAndCorpusResolveWithoutDiagnostics) {
    auto documents = library_sources();
    ASSERT_GT(documents.size(), 50u);
    for (const auto& path : model_files("corpus")) documents.push_back(file_source(path, DocumentTier::Project));
    auto pipeline = make_pipeline();
    auto result = run_pipeline(pipeline, documents);
    const auto messages = all_messages(result);
    EXPECT_TRUE(messages.empty()) << messages.size() << " diagnostics, first: " << messages.front();
    for (std::size_t i = 0; i < messages.size() && i < 400; ++i) ADD_FAILURE() << messages[i];
}

}  // namespace
}  // namespace radude::sysml
