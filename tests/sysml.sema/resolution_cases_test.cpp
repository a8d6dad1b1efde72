// Name resolution cases against the real standard library: each snippet is
// analysed in a pipeline that already holds the library, and its diagnostics
// and resolved targets are checked.

#include "sema_test_support.hpp"

#include <radude/sysml.model/paths.hpp>

namespace radude::sysml {
namespace {

using namespace testing;

class WithLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pipeline_ = make_pipeline();
        library_ = new std::vector<basic_shared_document_t>(library_sources());
        run_pipeline(pipeline_, *library_);
    }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
        pipeline_.reset();
    }

    /// Analyses the snippet; returns its diagnostics' messages.
    std::vector<std::string> analyse(std::string_view text, bool kerml = false) {
        snippet_ = make_source("/snippet" + std::to_string(++counter_) + (kerml ? ".kerml" : ".sysml"), text, kerml);
        auto result = run_pipeline(pipeline_, {snippet_});
        std::vector<std::string> out;
        for (const auto& d : result.diagnostics)
            for (const auto* list : {&d.parser, &d.sema})
                for (const auto& diagnostic : *list) out.push_back(diagnostic.message);
        return out;
    }

    static inline std::shared_ptr<Pipeline> pipeline_;
    static inline std::vector<basic_shared_document_t>* library_ = nullptr;
    basic_shared_document_t snippet_;
    int counter_ = 0;
};

TEST_F(WithLibrary, Debug) {
    const char* text = std::getenv("SNIPPET");
    if (text == nullptr) GTEST_SKIP();
    for (const auto& m : analyse(text, std::getenv("KERML") != nullptr)) ADD_FAILURE() << m;
    SexpOptions options;
    options.indent = 0;
    ADD_FAILURE() << write_sexp(*model(snippet_).root(), options);
}

}  // namespace
}  // namespace radude::sysml
