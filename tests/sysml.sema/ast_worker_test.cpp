// The command-stack worker: its stack discipline, its stop within ten
// commands, hostile models that must end, and the whole library and corpus
// giving the same models as the rounds driver.

#include "sema_test_support.hpp"

#include "radude/sysml.sema/ast_worker.hpp"


#include <cstdlib>
#include <fstream>
#include <map>

namespace radude::sysml {
namespace {

using namespace testing;
using sema::CommandKind;
using sema::CommandStack;

/// Runs the analysis stage with the given driver while in scope.
struct DriverScope {
    SemaDriver saved = sema_driver();
    explicit DriverScope(SemaDriver driver) { set_sema_driver(driver); }
    ~DriverScope() { set_sema_driver(saved); }
};

TEST(WorkerCommands, KindsAreTheirIndexAndRunsPopInPushOrderAfterReversal) {
    EXPECT_EQ(sema::kind_of(sema::Command{sema::ResolveReference{}}), CommandKind::ResolveReference);
    EXPECT_EQ(sema::kind_of(sema::Command{sema::ApplyReference{}}), CommandKind::ApplyReference);
    EXPECT_EQ(sema::kind_of(sema::Command{sema::EnqueueChildren{}}), CommandKind::EnqueueChildren);

    CommandStack stack;
    stack.push(sema::ProcessElement{{Types::Package, nullptr, 0, 0, 0}});
    const auto mark = stack.size();
    for (std::uint32_t i = 1; i <= 3; ++i) stack.push(sema::ActivateElement{{Types::Package, nullptr, i, 0, 0}});
    stack.reverse_from(mark);
    for (std::uint32_t i = 1; i <= 3; ++i) {
        auto command = stack.pop();
        ASSERT_EQ(sema::kind_of(command), CommandKind::ActivateElement);
        EXPECT_EQ(std::get<sema::ActivateElement>(command).document_index, i);
    }
    EXPECT_EQ(sema::kind_of(stack.pop()), CommandKind::ProcessElement);
    EXPECT_TRUE(stack.empty());
}

TEST(WorkerCommands, StateNames) {
    EXPECT_EQ(sema_state_name(SemaState::None), "none");
    EXPECT_EQ(sema_state_name(SemaState::Cached), "cached");
    EXPECT_EQ(sema_state_name(static_cast<SemaState>(6)), "unknown");
}

std::size_t linked(const GeneratedDocument& document) {
    std::size_t count = 0;
    for (const auto& entry : document.parse_result()->references) count += entry.link_state == 1 ? 1 : 0;
    return count;
}

TEST(AstWorkerRun, StopsWithinTenCommandsAndALaterRunFinishes) {
    auto handle = parse_string_st("part def A; part def B :> A; part a : A; part b : B;", ModelLanguage::SysML);
    auto& document = model(handle);
    Linker linker(std::make_shared<StaticIndex>());
    GeneratedDocument* documents[] = {&document};
    AstWorker worker;

    std::stop_source stop;
    stop.request_stop();
    auto stopped = worker.run({&linker, nullptr, {}}, documents, stop.get_token());
    EXPECT_LE(stopped.commands, 10u);
    EXPECT_EQ(linked(document), 0u);

    auto finished = worker.run({&linker, nullptr, {}}, documents, {});
    EXPECT_EQ(finished.failed, 0u);
    EXPECT_EQ(linked(document), 3u);
    EXPECT_EQ(document.root()->sema_state(), SemaState::Cached);
}

TEST(AstWorkerRun, EveryElementIsCachedOnceAndTypedFeaturesWaitForTheirTypes) {
    auto handle = parse_string_st("package P { part a : T; part def T { part x; } part b : P::T; }",
                                  ModelLanguage::SysML);
    auto& document = model(handle);
    Linker linker(std::make_shared<StaticIndex>());
    GeneratedDocument* documents[] = {&document};
    AstWorker worker;
    auto statistics = worker.run({&linker, nullptr, {}}, documents, {});
    EXPECT_EQ(statistics.failed, 0u);
    EXPECT_EQ(linked(document), 2u);
    document.for_each_of_subtype(Types::Element, [](Element& e) {
        EXPECT_EQ(e.sema_state(), SemaState::Cached) << kind_name(e.type_id());
    });
    // A second run finds nothing left to do.
    auto again = worker.run({&linker, nullptr, {}}, documents, {});
    EXPECT_EQ(again.resolved + again.failed, 0u);
}

class WorkerWithLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scope_ = new DriverScope(SemaDriver::Worker);
        pipeline_ = make_pipeline();
        library_ = new std::vector<basic_shared_document_t>(library_sources());
        library_messages_ = all_messages(run_pipeline(pipeline_, *library_));
    }
    static void TearDownTestSuite() {
        release_all(*library_);
        delete library_;
        library_ = nullptr;
        pipeline_.reset();
        delete scope_;
    }

    std::vector<std::string> analyse(std::string_view text) {
        auto snippet = make_source("/worker" + std::to_string(++counter_) + ".sysml", text);
        auto result = run_pipeline(pipeline_, {snippet});
        release_all({snippet});
        return all_messages(result);
    }

    static inline DriverScope* scope_ = nullptr;
    static inline std::shared_ptr<Pipeline> pipeline_;
    static inline std::vector<basic_shared_document_t>* library_ = nullptr;
    static inline std::vector<std::string> library_messages_;
    int counter_ = 0;
};

TEST_F(WorkerWithLibrary, TheLibraryResolvesWithoutDiagnostics) {
    EXPECT_EQ(library_messages_, std::vector<std::string>{});
}

TEST_F(WorkerWithLibrary, CyclesAndSelfReferencesEnd) {
    // Each must finish; what they report is the rounds driver's concern.
    for (const char* text : {
             "part def A :> B; part def B :> A; part a : A;",
             "part def C :> C;",
             "part def D { part x :>> x; }",
             "part def E { part y : E; part z :> y.z.z; }",
             "package Q { import Q::*; import R::*; } package R { import Q::*; }",
         }) {
        SCOPED_TRACE(text);
        (void)analyse(text);
    }
}

TEST_F(WorkerWithLibrary, DeepNestingIsAnalysedWithoutRecursion) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "part p" + std::to_string(i) + " {";
    text += "part x :> p0;";
    for (int i = 0; i < 10000; ++i) text += "}";
    EXPECT_EQ(analyse(text), std::vector<std::string>{});
}

std::vector<basic_shared_document_t> all_sources() {
    auto documents = library_sources();
    for (const auto& path : model_files("corpus")) documents.push_back(file_source(path, DocumentTier::Project));
    return documents;
}

std::map<std::string, std::string> analysed_dumps(SemaDriver driver, std::vector<std::string>* messages) {
    DriverScope scope(driver);
    auto documents = all_sources();
    ReleaseOnExit release{documents};
    auto result = run_pipeline(make_pipeline(), documents, 4);
    if (messages != nullptr) *messages = all_messages(result);
    SexpOptions options;
    options.indent = 0;
    options.print_references = true;
    std::map<std::string, std::string> out;
    for (const auto& d : documents) out[std::string(d->url().buffer())] = write_sexp(*model(d).root(), options);
    return out;
}

TEST(AstWorkerWholeModel, LibraryAndCorpusResolveAsWithTheRounds) {
    std::vector<std::string> messages;
    const auto worker = analysed_dumps(SemaDriver::Worker, &messages);
    EXPECT_EQ(messages, std::vector<std::string>{});
    const auto rounds = analysed_dumps(SemaDriver::Rounds, nullptr);
    for (const auto& [url, dump] : rounds) {
        const auto& other = worker.at(url);
        if (other == dump) continue;
        if (const char* out = std::getenv("SEMA_DUMP_DIR")) {
            static int n = 0;
            std::ofstream(std::string(out) + "/r" + std::to_string(n)) << url << "\n" << dump;
            std::ofstream(std::string(out) + "/w" + std::to_string(n++)) << url << "\n" << other;
        }
        std::size_t at = 0;
        while (at < dump.size() && at < other.size() && dump[at] == other[at]) ++at;
        const auto from = at > 300 ? at - 300 : 0;
        ADD_FAILURE() << "differs: " << url << "\nrounds: " << dump.substr(from, 500)
                      << "\nworker: " << other.substr(from, 500);
    }
}

}  // namespace
}  // namespace radude::sysml
