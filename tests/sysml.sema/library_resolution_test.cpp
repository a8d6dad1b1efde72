// Every reference of the standard library and of the real models resolves.

#include "sema_test_support.hpp"

namespace radude::sysml {
namespace {

using namespace testing;

TEST(LibraryResolution, StandardLibraryAndCorpusResolveWithoutDiagnostics) {
    auto documents = library_sources();
    ASSERT_GT(documents.size(), 50u);
    const auto library_count = documents.size();
    for (const auto& path : model_files("corpus")) documents.push_back(file_source(path, DocumentTier::Project));
    ReleaseOnExit release{documents};
    auto result = run_pipeline(make_pipeline(), documents);

    std::vector<std::string> library, corpus;
    for (std::size_t i = 0; i < result.documents.size(); ++i) {
        const auto& d = result.diagnostics[i];
        for (const auto* list : {&d.parser, &d.sema})
            for (const auto& diagnostic : *list) {
                const auto line = fmt::format("{}:{}: {}", result.documents[i]->url().path(),
                                              diagnostic.segment.range.start.line + 1, diagnostic.message);
                (i < library_count ? library : corpus).push_back(line);
            }
    }
    EXPECT_EQ(library, std::vector<std::string>{});
    EXPECT_EQ(corpus, std::vector<std::string>{});
}

}  // namespace
}  // namespace radude::sysml
