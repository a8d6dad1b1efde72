// Two SysML files where one refers to the other, built through the whole
// pipeline to Validated, changed and rebuilt, and a stop request.

#include "sema_test_support.hpp"

#include <boost/system/system_error.hpp>

#include <mutex>

namespace radude::sysml {
namespace {

using namespace testing;

struct TwoFiles : ::testing::Test {
    std::shared_ptr<Pipeline> pipeline = make_pipeline();
    basic_shared_document_t a = make_source("/p/a.sysml", "package A { part def Engine; }");
    basic_shared_document_t b =
        make_source("/p/b.sysml", "package B { private import A::*; part def Car { part engine : Engine; } }");
    std::shared_ptr<DocumentGraph> graph = std::make_shared<DocumentGraph>();
    std::vector<basic_shared_document_t> library = library_sources();
    std::vector<basic_shared_document_t> project{a, b};
    Executor pool{4};

    ExecutionResult build(const ScheduleDocuments& request, std::stop_token stop = {}) {
        auto scheduled = pipeline->schedule(request, {});
        return run_schedule(pool, std::get<Schedule>(std::move(scheduled)), std::move(stop)).get();
    }
    std::vector<basic_shared_document_t> everything() const {
        auto all = library;
        all.insert(all.end(), project.begin(), project.end());
        return all;
    }
};

TEST_F(TwoFiles, BuildToValidatedWithSignalsInOrder) {
    std::mutex m;
    std::vector<std::string> signals;
    auto note = [&](std::string s) {
        std::lock_guard lock(m);
        if (signals.empty() || signals.back() != s) signals.push_back(std::move(s));
    };
    auto c1 = pipeline->on_document_parsed().connect([&](auto&, auto) { note("parsed"); });
    auto c2 = pipeline->on_parse_finished().connect([&](auto) { note("parse finished"); });
    auto c3 = pipeline->on_document_resolved().connect([&](auto&, auto) { note("resolved"); });
    auto c4 = pipeline->on_sema_finished().connect([&](auto) { note("sema finished"); });
    auto c5 = pipeline->on_document_validated().connect([&](auto&, auto) { note("validated"); });
    auto c6 = pipeline->on_validation_finished().connect([&](auto) { note("validation finished"); });

    auto all = everything();
    auto result = build({all, {}, {}, {}, graph});
    result.rethrow_exception();
    EXPECT_EQ(signals, (std::vector<std::string>{"parsed", "parse finished", "resolved", "sema finished", "validated",
                                                 "validation finished"}));
    for (const auto& d : project) {
        EXPECT_EQ(d->build_state(), BuildState::Validated);
        EXPECT_EQ(d->document_state(), DocumentState::Completed);
    }
    for (std::size_t i = 0; i < result.documents.size(); ++i) {
        if (result.documents[i].get() != a.get() && result.documents[i].get() != b.get()) continue;
        const auto& d = result.diagnostics[i];
        EXPECT_TRUE(d.parser.empty() && d.sema.empty() && d.validation.empty()) << result.documents[i]->url().buffer();
    }
    for (const auto& t : result.times) {
        for (auto v : {t.parse, t.ast, t.index, t.sema, t.validate}) EXPECT_GE(v, 0);
    }
    bool b_depends_on_a = false;
    graph->visit(WeakDocumentHandle(b.get()), [&](const DocumentSet* dependencies, const DocumentSet*) {
        b_depends_on_a = dependencies && dependencies->contains(WeakDocumentHandle(a.get()));
    });
    EXPECT_TRUE(b_depends_on_a);
}

TEST_F(TwoFiles, ChangingTheReferencedFileRebuildsItsDependent) {
    build({everything(), {}, {}, {}, graph}).rethrow_exception();

    // a loses the definition b uses: rebuilding a and its dependent reports
    // the broken reference in b.
    a.write([](BasicDocument& d) {
        d.set_text_document(TextDocument::create_mt(
            {boost::urls::url(d.url()), d.language(), 2, std::pmr::string("package A { part def Motor; }"), nullptr}));
        d.set_build_state(BuildState::Changed);
    });
    std::vector<basic_shared_document_t> changed{a}, dependents{b};
    auto result = build({changed, dependents, {}, {}, graph});
    result.rethrow_exception();
    EXPECT_EQ(a->build_state(), BuildState::Validated);
    EXPECT_EQ(b->build_state(), BuildState::Validated);
    ASSERT_EQ(result.documents.size(), 2u) << "only the changed file and its dependent are built";
    EXPECT_TRUE(result.diagnostics[0].sema.empty());
    ASSERT_EQ(result.diagnostics[1].sema.size(), 1u);
    EXPECT_NE(result.diagnostics[1].sema[0].message.find("Engine"), std::string::npos)
        << result.diagnostics[1].sema[0].message;
}

TEST_F(TwoFiles, ADeletedDocumentLeavesTheGraph) {
    build({everything(), {}, {}, {}, graph}).rethrow_exception();
    ASSERT_TRUE(graph->contains(WeakDocumentHandle(b.get())));
    std::vector<basic_shared_document_t> deleted{b};
    build({{}, {}, {}, deleted, graph}).rethrow_exception();
    EXPECT_FALSE(graph->contains(WeakDocumentHandle(b.get())));
    EXPECT_EQ(b->build_state(), BuildState::None);
}

TEST_F(TwoFiles, AStopRequestLeavesCancelledDocumentsThatBuildLater) {
    std::stop_source stop;
    stop.request_stop();
    auto all = everything();
    auto result = build({all, {}, {}, {}, graph}, stop.get_token());
    EXPECT_THROW(result.rethrow_exception(), boost::system::system_error);
    for (const auto& d : project) EXPECT_EQ(d->document_state(), DocumentState::Cancelled);
    auto again = build({all, {}, {}, {}, graph});
    again.rethrow_exception();
    for (const auto& d : project) EXPECT_EQ(d->build_state(), BuildState::Validated);
}

}  // namespace
}  // namespace radude::sysml
