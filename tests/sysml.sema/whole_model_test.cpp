// Whole-model properties over the standard library and the real models:
// analysis does not depend on worker counts or document order, and the
// semantic reset gives back exactly what the builder made.

#include "sema_test_support.hpp"

#include "radude/sysml.sema/sema_reset.hpp"

#include <map>
#include <random>

namespace radude::sysml {
namespace {

using namespace testing;

std::vector<basic_shared_document_t> all_sources() {
    auto documents = library_sources();
    for (const auto& path : model_files("corpus")) documents.push_back(file_source(path, DocumentTier::Project));
    return documents;
}

/// Every document's dump with references and implied relationships, by URL.
std::map<std::string, std::string> dumps(const std::vector<basic_shared_document_t>& documents) {
    SexpOptions options;
    options.indent = 0;
    options.print_references = true;
    std::map<std::string, std::string> out;
    for (const auto& d : documents) out[std::string(d->url().buffer())] = write_sexp(*model(d).root(), options);
    return out;
}

std::map<std::string, std::string> analysed_dumps(std::vector<basic_shared_document_t> documents, std::size_t workers) {
    ReleaseOnExit release{documents};
    run_pipeline(make_pipeline(), documents, workers);
    return dumps(documents);
}

TEST(WholeModel, SameModelWithOneAndFifteenWorkersAndShuffledOrders) {
    const auto documents = all_sources();
    ASSERT_GT(documents.size(), 100u);
    const auto reference = analysed_dumps(documents, 1);
    EXPECT_EQ(analysed_dumps(all_sources(), 15), reference);
    std::mt19937 random(20261218);
    for (int round = 0; round < 3; ++round) {
        auto shuffled = all_sources();
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        EXPECT_EQ(analysed_dumps(shuffled, 15), reference) << "shuffle " << round;
    }
}

TEST(WholeModel, SemaResetGivesBackWhatTheBuilderMade) {
    auto documents = all_sources();
    ReleaseOnExit release{documents};
    auto pipeline = make_pipeline();
    run_pipeline(pipeline, documents, 4, BuildState::Indexed);
    const auto built = dumps(documents);
    run_pipeline(pipeline, documents, 4);
    const auto analysed = dumps(documents);
    // Analysis changed the models (resolved ends, implied relationships).
    EXPECT_NE(analysed, built);
    for (const auto& d : documents) sema_reset(model(d));
    const auto reset = dumps(documents);
    for (const auto& [url, dump] : built) EXPECT_EQ(reset.at(url), dump) << url;
}

}  // namespace
}  // namespace radude::sysml
