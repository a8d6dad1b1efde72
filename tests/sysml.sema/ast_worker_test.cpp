// The command-stack worker: its stack discipline, element states, general
// types done before the types that specialise them, and hostile models
// that must end.

#include "sema_test_support.hpp"

#include "radude/sysml.sema/ast_worker.hpp"
#include "radude/sysml.sema/sema_dispatch.hpp"



namespace radude::sysml {
namespace {

using namespace testing;
using sema::CommandKind;
using sema::CommandStack;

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

// Only types have a post transformation; asking it of anything else is
// answered with an internal error and leaves the element as it was.
TEST(AstWorkerRun, PostTransformOfAKindWithoutOneReportsAnInternalError) {
    auto handle = parse_string_st("package P { part def A; }", ModelLanguage::SysML);
    auto& document = model(handle);
    struct Seen {
        std::vector<std::pair<std::string, std::string>> reports;
        static void report(void* data, std::uint32_t, DiagnosticArgs&& args, fmt::string_view format,
                           fmt::format_args arguments) {
            static_cast<Seen*>(data)->reports.emplace_back(std::string(std::get<std::string_view>(args.code)), fmt::vformat(format, arguments));
        }
    } seen;
    sema::SemaContext context;
    context.reporter = {&seen, &Seen::report};
    Element* package = nullptr;
    document.for_each_of_subtype(Types::Package, [&](Element& e) { package = &e; });
    ASSERT_NE(package, nullptr);
    EXPECT_FALSE(sema::has_post_transform(Types::Package));
    sema::post_transform(*package, context);
    ASSERT_EQ(seen.reports.size(), 1u);
    EXPECT_EQ(seen.reports[0].first, "internal-error");
    EXPECT_EQ(seen.reports[0].second, "Element Package has no post transformation defined.");
}

TEST(AstWorkerRun, ReferencesNearASyntaxErrorStillResolve) {
    auto handle = parse_string_st("part def A; part b : A; part c : ; part d : A;", ModelLanguage::SysML);
    auto& document = model(handle);
    Linker linker(std::make_shared<StaticIndex>());
    GeneratedDocument* documents[] = {&document};
    AstWorker worker;
    auto statistics = worker.run({&linker, nullptr, {}}, documents, {});
    EXPECT_GE(statistics.resolved, 2u);
    EXPECT_EQ(statistics.failed, 0u);
    for (const auto& entry : document.parse_result()->references)
        if (entry.first_segment != entry.end_segment) EXPECT_EQ(entry.link_state, 1);
}

class WorkerWithLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pipeline_ = make_pipeline();
        library_ = new std::vector<basic_shared_document_t>(library_sources());
        library_messages_ = all_messages(run_pipeline(pipeline_, *library_));
    }
    static void TearDownTestSuite() {
        release_all(*library_);
        delete library_;
        library_ = nullptr;
        pipeline_.reset();
    }

    /// Analyses the snippet; its diagnostics, and its dump in `dump`.
    std::vector<std::string> analyse(std::string_view text, std::string* dump = nullptr) {
        auto snippet = make_source("/worker" + std::to_string(++counter_) + ".sysml", text);
        auto result = run_pipeline(pipeline_, {snippet});
        if (dump != nullptr) {
            SexpOptions options;
            options.indent = 0;
            options.print_references = true;
            *dump = write_sexp(*model(snippet).root(), options);
        }
        release_all({snippet});
        return all_messages(result);
    }

    static inline std::shared_ptr<Pipeline> pipeline_;
    static inline std::vector<basic_shared_document_t>* library_ = nullptr;
    static inline std::vector<std::string> library_messages_;
    int counter_ = 0;
};

TEST_F(WorkerWithLibrary, TheLibraryResolvesWithoutDiagnostics) {
    EXPECT_EQ(library_messages_, std::vector<std::string>{});
}

TEST_F(WorkerWithLibrary, GeneralTypesAreCompleteBeforeTheTypeIsTransformed) {
    // The redefined feature already subsets the library's subparts when the
    // redefining one is transformed, even though it is written later and
    // its type is declared last: the redefining feature needs no implied
    // subsetting of its own.
    std::string dump;
    EXPECT_EQ(analyse("part def Big :> Engine { part redefines cyl[6]; }"
                      "part def Engine { part cyl : Cylinder[4..6]; }"
                      "part def Cylinder;",
                      &dump),
              std::vector<std::string>{});
    const auto big = dump.substr(0, dump.find("(PartDefinition Engine"));
    EXPECT_NE(big.find("(Redefinition to Engine::cyl)"), std::string::npos) << big;
    EXPECT_EQ(big.find("subparts"), std::string::npos) << big;
    EXPECT_NE(dump.find("(Subsetting to Items::Item::subparts)"), std::string::npos) << dump;
}

TEST_F(WorkerWithLibrary, CyclesAndSelfReferencesEnd) {
    // Each must finish; what they report is checked elsewhere.
    for (const char* text : {
             "part def A :> B; part def B :> A; part a : A;",
             "part def C :> C;",
             "part def D { part x :>> x; }",
             "part def E { part y : E; part z :> y.z.z; }",
             "package Q { import Q::*; import R::*; } package R { import Q::*; }",
             "package S { alias A for B; alias B for A; part x : A; part y : S::B; }",
             "package T { alias C for C; part z : C; part a :> b; part b :> a; part c :> c.c.c; }",
             "package U { part def V :> U::V::w { part w : V :> w; } }",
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

}  // namespace
}  // namespace radude::sysml
