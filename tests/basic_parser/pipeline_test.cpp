#include "radude/basic_parser/pipeline.hpp"
#include "radude/basic_parser/schedule_data.hpp"

#include "test_stages.hpp"

#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <thread>

namespace radude {
namespace {

using namespace testing;
using Docs = std::vector<basic_shared_document_t>;

std::shared_ptr<Pipeline> pipeline_for(StageLog& log, std::vector<std::shared_ptr<ValidationRule>> rules = {
                                                           std::make_shared<WarnRule>()}) {
    return PipelineBuilder().add_language(StringID("test"), test_stages(log, std::move(rules))).build();
}

ExecutionResult run(const std::shared_ptr<Pipeline>& pipeline, const ScheduleDocuments& request,
                    ScheduleOptions options = {}, std::size_t workers = 4, std::stop_token stop = {}) {
    Executor pool(workers);
    auto scheduled = pipeline->schedule(request, std::move(options));
    return run_schedule(pool, std::get<Schedule>(std::move(scheduled)), std::move(stop)).get();
}

// Two documents where b refers to a, built to Validated with a graph.
struct TwoDocuments : ::testing::Test {
    StageLog log;
    std::shared_ptr<Pipeline> pipeline = pipeline_for(log);
    basic_shared_document_t a = test_source("a.json", R"({"bad": 1})");
    basic_shared_document_t b = test_source("warn-b.json", R"({"r": "ref:file:///a.json"})");
    std::shared_ptr<DocumentGraph> graph = std::make_shared<DocumentGraph>();
    Docs docs{a, b};

    void SetUp() override {
        log.known(a);
        log.known(b);
    }
    ExecutionResult build(const ScheduleDocuments& request, ScheduleOptions options = {}) {
        return run(pipeline, request, std::move(options));
    }
};

TEST_F(TwoDocuments, BuildToValidatedWithDiagnosticsTimesAndSignalsInOrder) {
    std::mutex m;
    std::vector<std::string> signals;
    auto note = [&](std::string s) {
        std::lock_guard lock(m);
        signals.push_back(std::move(s));
    };
    auto c1 = pipeline->on_document_parsed().connect([&](auto&, auto) { note("parsed"); });
    auto c2 = pipeline->on_parse_finished().connect([&](auto docs) { note(fmt::format("parse-finished {}", docs.size())); });
    auto c3 = pipeline->on_document_resolved().connect([&](auto&, auto) { note("resolved"); });
    auto c4 = pipeline->on_sema_finished().connect([&](auto docs) { note(fmt::format("sema-finished {}", docs.size())); });
    auto c5 = pipeline->on_document_validated().connect([&](auto&, auto) { note("validated"); });
    auto c6 = pipeline->on_validation_finished().connect(
        [&](auto docs) { note(fmt::format("validation-finished {}", docs.size())); });

    bool completed_cancelled = true;
    ScheduleOptions options;
    options.on_completed = [&](ExecutionResult&, bool cancelled) { completed_cancelled = cancelled; };
    auto result = build({docs, {}, {}, {}, graph}, std::move(options));
    result.rethrow_exception();
    EXPECT_FALSE(completed_cancelled);

    EXPECT_EQ(signals, (std::vector<std::string>{"parsed", "parsed", "parse-finished 2", "resolved", "resolved",
                                                  "sema-finished 2", "validated", "validated",
                                                  "validation-finished 2"}));
    ASSERT_EQ(result.documents.size(), 2u);
    ASSERT_EQ(result.diagnostics.size(), 2u);
    ASSERT_EQ(result.times.size(), 2u);
    for (const auto& d : result.documents) {
        EXPECT_EQ(d->build_state(), BuildState::Validated);
        EXPECT_EQ(d->document_state(), DocumentState::Completed);
    }
    EXPECT_EQ(result.diagnostics[0].sema.size(), 1u);
    EXPECT_EQ(result.diagnostics[0].sema[0].message, "a.json is bad");
    EXPECT_TRUE(result.diagnostics[1].sema.empty());
    ASSERT_EQ(result.diagnostics[1].validation.size(), 1u);
    EXPECT_EQ(result.diagnostics[1].validation[0].message, "warn-b.json warns");
    EXPECT_TRUE(result.diagnostics[0].validation.empty());
    for (const auto& t : result.times) {
        for (auto v : {t.parse, t.ast, t.index, t.sema, t.validate}) EXPECT_GE(v, 0);
        EXPECT_EQ(t.sema_group, 0u);
    }
    EXPECT_GE(result.total_times.total, 0);
    EXPECT_EQ(a->version().sema, 1u);

    // The graph knows that b depends on a, and that a's validation report
    // related to b's.
    bool b_depends_on_a = false;
    graph->visit(WeakDocumentHandle(b.get()), [&](const DocumentSet* dependencies, const DocumentSet*) {
        b_depends_on_a = dependencies && dependencies->contains(WeakDocumentHandle(a.get()));
    });
    EXPECT_TRUE(b_depends_on_a);
}

TEST_F(TwoDocuments, ChangingADocumentRebuildsItAndItsDependent) {
    build({docs, {}, {}, {}, graph}).rethrow_exception();
    log.take();

    // The editor changed a: it becomes Changed, and b, downstream of it, is
    // rebuilt from its index.
    a->set_build_state(BuildState::Changed);
    Docs changed{a}, dependents{b};
    auto result = build({changed, dependents, {}, {}, graph});
    result.rethrow_exception();
    auto events = log.take();
    auto position = [&](std::string_view e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    EXPECT_LT(position("unindex a.json"), position("parse a.json"));
    EXPECT_LT(position("unresolve warn-b.json"), position("resolve a.json,warn-b.json"));
    EXPECT_EQ(std::count(events.begin(), events.end(), "parse warn-b.json"), 0) << "b is not parsed again";
    EXPECT_EQ(a->build_state(), BuildState::Validated);
    EXPECT_EQ(b->build_state(), BuildState::Validated);
    ASSERT_EQ(result.diagnostics.size(), 2u);
    EXPECT_EQ(result.diagnostics[1].validation.size(), 1u);
}

TEST_F(TwoDocuments, DeletedDocumentLeavesTheGraphAndIsNeverBuilt) {
    build({docs, {}, {}, {}, graph}).rethrow_exception();
    ASSERT_TRUE(graph->contains(WeakDocumentHandle(b.get())));
    Docs deleted{b};
    auto result = build({docs, {}, {}, deleted, graph});
    result.rethrow_exception();
    EXPECT_FALSE(graph->contains(WeakDocumentHandle(b.get())));
    EXPECT_EQ(b->build_state(), BuildState::None);
    ASSERT_EQ(result.documents.size(), 1u) << "the deleted document has no row";
    EXPECT_EQ(result.documents[0].get(), a.get());
}

TEST_F(TwoDocuments, StopRequestDuringTheRunLeavesCancelledDocumentsInAWholeState) {
    std::stop_source stop;
    ScheduleOptions options;
    options.on_indexed = [&] { stop.request_stop(); };
    bool completed_cancelled = false;
    options.on_completed = [&](ExecutionResult&, bool cancelled) { completed_cancelled = cancelled; };
    auto result = run(pipeline, {docs, {}, {}, {}, graph}, std::move(options), 2, stop.get_token());
    EXPECT_TRUE(completed_cancelled);
    for (const auto& d : docs) {
        EXPECT_EQ(d->document_state(), DocumentState::Cancelled);
        EXPECT_EQ(d->build_state(), BuildState::Indexed) << "parsed and indexed, never half-resolved";
    }
    try {
        result.rethrow_exception();
        FAIL() << "expected the cancellation error";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code(), boost::system::errc::make_error_code(boost::system::errc::operation_canceled));
    }
    // The schedule comes back and a second run finishes the work.
    auto again = pipeline->schedule_into(std::move(*result.schedule), {docs, {}, {}, {}, graph}, {});
    Executor pool(2);
    run_schedule(pool, std::get<Schedule>(std::move(again)), {}).get().rethrow_exception();
    for (const auto& d : docs) EXPECT_EQ(d->build_state(), BuildState::Validated);
}

TEST(Pipeline, StopBeforeTheRunCancelsEverything) {
    StageLog log;
    auto pipeline = pipeline_for(log);
    Docs docs{test_source("a.json", "{}")};
    std::stop_source stop;
    stop.request_stop();
    auto result = run(pipeline, {docs}, {}, 2, stop.get_token());
    EXPECT_EQ(docs[0]->document_state(), DocumentState::Cancelled);
    EXPECT_EQ(docs[0]->build_state(), BuildState::None);
    EXPECT_THROW(result.rethrow_exception(), boost::system::system_error);
}

TEST(Pipeline, CutoffDecidesWhereDocumentsStopAndHowTheRunEnds) {
    struct Case {
        BuildState cutoff;
        ValidationTiming timing;
        BuildState reached;
        DocumentState state;
    };
    const Case cases[] = {
        {BuildState::Changed, ValidationTiming::OnType, BuildState::None, DocumentState::Error},
        {BuildState::Parsed, ValidationTiming::OnType, BuildState::Parsed, DocumentState::Error},
        {BuildState::Indexed, ValidationTiming::OnType, BuildState::Indexed, DocumentState::Error},
        {BuildState::Built, ValidationTiming::OnType, BuildState::Built, DocumentState::Error},
        {BuildState::Validated, ValidationTiming::Never, BuildState::Built, DocumentState::Error},
        {BuildState::Validated, ValidationTiming::OnType, BuildState::Validated, DocumentState::Completed},
    };
    for (const auto& c : cases) {
        StageLog log;
        auto pipeline = pipeline_for(log);
        Docs docs{test_source("warn.json", "{}")};
        std::atomic<int> indexed_calls{0};
        ScheduleOptions options;
        options.cutoff = c.cutoff;
        options.validation_timing = c.timing;
        options.on_indexed = [&] { ++indexed_calls; };
        auto result = run(pipeline, {docs}, std::move(options));
        result.rethrow_exception();
        EXPECT_EQ(docs[0]->build_state(), c.reached) << to_string(c.cutoff);
        EXPECT_EQ(docs[0]->document_state(), c.state) << to_string(c.cutoff);
        EXPECT_EQ(indexed_calls.load(), c.cutoff >= BuildState::Built ? 1 : 0) << to_string(c.cutoff);
        const bool validated = c.reached == BuildState::Validated;
        EXPECT_EQ(result.diagnostics.at(0).validation.size(), validated ? 1u : 0u) << to_string(c.cutoff);
    }
}

TEST(Pipeline, RegistrationKeepsEachDocumentOnceWithItsStrongestKind) {
    StageLog log;
    auto pipeline = pipeline_for(log);
    auto a = test_source("a.json", "{}");
    auto b = test_source("b.json", "{}");
    auto gone = test_source("gone.json", "{}");
    Docs update{a, b, a, gone}, invalidated{b}, deleted{gone};
    auto schedule = std::get<Schedule>(pipeline->schedule({update, invalidated, {}, deleted}, {}));
    const auto& data = *schedule.data();
    ASSERT_EQ(data.documents.size(), 2u);
    EXPECT_EQ(data.update_count, 2u);
    EXPECT_EQ(data.invalidated_count, 0u) << "b counts at its update position";
    EXPECT_EQ(data.kinds[0], 0);
    EXPECT_EQ(data.kinds[1], static_cast<std::uint8_t>(InvalidationKind::Invalidated));
    EXPECT_EQ(data.index_of.at(gone.get()), ~std::uint64_t{0});
    EXPECT_EQ(data.invalidation_set.size(), 2u);
    EXPECT_EQ(data.parse_list.size(), 2u);
    EXPECT_EQ(data.diagnostics.size(), 2u);
    EXPECT_EQ(data.document_times.size(), 2u);
    EXPECT_EQ(data.validation_time.size(), 2u);
}

TEST(Pipeline, BuiltDocumentsAreOnlyRevisitedWhenAsked) {
    StageLog log;
    auto pipeline = pipeline_for(log);
    auto project = test_source("warn-p.json", "{}");
    auto library = test_source("warn-l.json", "{}", DocumentTier::StandardLibrary);
    Docs docs{project, library};
    run(pipeline, {docs}).rethrow_exception();
    EXPECT_EQ(project->build_state(), BuildState::Validated);
    EXPECT_EQ(library->build_state(), BuildState::Built) << "below the validation tier: linked, not validated";
    log.take();

    // Nothing changed: nothing runs again.
    run(pipeline, {docs}).rethrow_exception();
    EXPECT_TRUE(log.take().empty());

    // A relinked document is validated again without being invalidated; it is
    // still Built, so sema leaves it alone.
    Docs relinked{project};
    auto result = run(pipeline, {{}, {}, relinked});
    result.rethrow_exception();
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(project->build_state(), BuildState::Validated);
    EXPECT_EQ(result.diagnostics.at(0).validation.size(), 1u);

    // Forced revalidation.
    ScheduleOptions options;
    options.force_revalidation = true;
    result = run(pipeline, {docs}, std::move(options));
    EXPECT_EQ(result.diagnostics.at(0).validation.size(), 1u);
    EXPECT_TRUE(log.take().empty()) << "validation only";
}

TEST(Pipeline, DocumentRulesRunInTheFinalTask) {
    StageLog log;
    auto pipeline = pipeline_for(log, {std::make_shared<WarnRule>(1), std::make_shared<WarnRule>(2)});
    Docs docs{test_source("warn.json", "{}")};
    int begin = 0, end = 0;
    ScheduleOptions options;
    options.on_final_validation_begin = [&] { ++begin; };
    options.on_final_validation_end = [&] { ++end; };
    auto result = run(pipeline, {docs}, std::move(options));
    result.rethrow_exception();
    EXPECT_EQ(begin, 1);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(result.diagnostics.at(0).validation.size(), 2u) << "one report from each kind of rule";
    EXPECT_EQ(docs[0]->document_state(), DocumentState::Completed);
}

TEST(Pipeline, ARuleThatThrowsEndsTheRunWithItsError) {
    struct Throwing final : ValidationRule {
        Throwing() : ValidationRule(WarnRule::descriptor(1), {}, nullptr) {}
        void run(BasicValidationContext&, const BasicAstNode&) const override {}
        void run_document(BasicValidationContext&) const override { throw std::runtime_error("rule failed"); }
    };
    StageLog log;
    auto pipeline = pipeline_for(log, {std::make_shared<WarnRule>(), std::make_shared<Throwing>()});
    Docs docs{test_source("warn.json", "{}")};
    auto result = run(pipeline, {docs}, {}, 1);
    EXPECT_THROW(result.rethrow_exception(), std::runtime_error);
    EXPECT_EQ(docs[0]->document_state(), DocumentState::Error);
    EXPECT_EQ(docs[0]->build_state(), BuildState::Built) << "not validated";
    EXPECT_EQ(result.diagnostics.at(0).validation.size(), 1u) << "reports made before the failure are kept";
}

TEST(Pipeline, HeterogeneousLinkingIsRefusedAndReleasesEveryLock) {
    // A second language whose sema stage serves another model.
    struct OtherSema final : SemaStage {
        const std::type_info& model_type() const noexcept override { return typeid(int); }
        void do_resolve(std::span<const Ref<BasicDocument>>, SemaReporter, std::stop_token) override {}
        void do_invalidate(BasicDocument&, std::stop_token) override {}
    };
    StageLog log;
    auto base = test_stages(log);
    auto other = [base] {
        auto s = base();
        return LanguageStages(s.parser(), s.indexer(), s.cache(), nullptr, std::make_shared<OtherSema>(),
                              s.validator());
    };
    auto pipeline = PipelineBuilder().add_language(StringID("test"), base).add_language(StringID("other"), other).build();
    Docs docs{test_source("a.json", "{}"), test_source("b.json", "{}", DocumentTier::Project, "other")};
    auto result = run(pipeline, {docs});
    try {
        result.rethrow_exception();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Heterogeneous linking is not supported (languages test and other)!");
    }
    for (const auto& d : docs) {
        auto guard = d.mutex;
        EXPECT_TRUE(guard.try_lock()) << "unlocked after the failure";
        guard.unlock();
        EXPECT_EQ(d->document_state(), DocumentState::Error);
    }
}

TEST(Pipeline, RebuildingKeepsStageObjectsForTheSamePipeline) {
    StageLog log;
    auto pipeline = pipeline_for(log);
    Docs docs{test_source("a.json", "{}")};
    Executor pool(3);
    auto result = run_schedule(pool, std::get<Schedule>(pipeline->schedule({docs}, {})), {}).get();
    const int made = log.generators.load();
    EXPECT_EQ(made, 3) << "one stage set per worker slot";
    auto again = pipeline->schedule_into(std::move(*result.schedule), {docs}, {});
    run_schedule(pool, std::get<Schedule>(std::move(again)), {}).get();
    EXPECT_EQ(log.generators.load(), made);

    StageLog other_log;
    auto other = pipeline_for(other_log);
    auto third = run_schedule(pool, std::get<Schedule>(pipeline->schedule({docs}, {})), {}).get();
    auto moved = other->schedule_into(std::move(*third.schedule), {docs}, {});
    EXPECT_GT(other_log.generators.load(), 0) << "another pipeline replaces every slot's stages";
    EXPECT_GE(log.cache_updates.load(), 1);
}

TEST(Pipeline, UnknownLanguageIsAScheduleError) {
    StageLog log;
    auto pipeline = pipeline_for(log);
    Docs build{test_source("ok.json", "{}"), test_source("notes.txt", "", DocumentTier::Project, "plaintext")};
    Docs invalidated{test_source("other.txt", "", DocumentTier::Project, "markdown")};
    auto result = pipeline->schedule({build, invalidated}, {});
    ASSERT_TRUE(std::holds_alternative<ScheduleError>(result));
    const auto& error = std::get<ScheduleError>(result);
    EXPECT_EQ(error.message,
              "Cannot create a schedule because language 'plaintext' is not supported by the pipeline. "
              "Supported languages are: 'test'. While scheduling file:///notes.txt.");
    EXPECT_FALSE(error.input);
    auto into = pipeline->schedule_into(Schedule::make_empty_schedule(), {{}, invalidated}, {});
    ASSERT_TRUE(std::holds_alternative<ScheduleError>(into));
    EXPECT_NE(std::get<ScheduleError>(into).message.find("language 'markdown'"), std::string::npos);
    EXPECT_TRUE(std::get<ScheduleError>(into).input.has_value()) << "the schedule comes back";
}

TEST(Pipeline, EmptyScheduleAndEmptyRequestComplete) {
    Executor pool(1);
    auto result = run_schedule(pool, Schedule(), {}).get();
    EXPECT_TRUE(result.schedule.has_value());
    EXPECT_TRUE(result.documents.empty());

    StageLog log;
    auto pipeline = pipeline_for(log);
    int finished = -1;
    auto c = pipeline->on_validation_finished().connect([&](auto docs) { finished = static_cast<int>(docs.size()); });
    run(pipeline, {}).rethrow_exception();
    EXPECT_EQ(finished, 0) << "the final validation task runs without documents";
}

TEST(Pipeline, VirtualDocumentsAreParsedButNotIndexed) {
    StageLog log;
    auto pipeline = pipeline_for(log);
    DocumentOptions o;
    o.url = boost::urls::url("untitled:Untitled-1");
    o.language = StringID("test");
    auto doc = make_test_document(o);
    doc->set_text_document(TextDocument::create_st({boost::urls::url(doc->url()), doc->language(), 1,
                                                    std::pmr::string("{}"), nullptr}));
    ScheduleOptions options;
    options.cutoff = BuildState::Indexed;
    run(pipeline, {Docs{doc}}, std::move(options)).rethrow_exception();
    EXPECT_EQ(doc->build_state(), BuildState::Parsed);
}

TEST(Pipeline, EditingWhileSchedulesRunKeepsEveryDocumentWhole) {
    StageLog log;
    auto pipeline = pipeline_for(log);
    Docs docs;
    for (int i = 0; i < 8; ++i) docs.push_back(test_source(fmt::format("d{}.json", i), R"({"a": [1, 2, 3]})"));
    auto graph = std::make_shared<DocumentGraph>();
    Executor pool(4);
    std::atomic<bool> done{false};
    std::thread editor([&] {
        for (int round = 0; !done; ++round) {
            auto& d = docs[round % docs.size()];
            d.write([&](BasicDocument& doc) {
                doc.set_text_document(TextDocument::create_st(
                    {boost::urls::url(doc.url()), doc.language(), round + 2, std::pmr::string("{\"b\": 1}"), nullptr}));
                doc.set_build_state(BuildState::Changed);
            });
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        auto result = run_schedule(pool, std::get<Schedule>(pipeline->schedule({docs, {}, {}, {}, graph}, {})), {}).get();
        result.rethrow_exception();
    }
    done = true;
    editor.join();
    auto result = run_schedule(pool, std::get<Schedule>(pipeline->schedule({docs, {}, {}, {}, graph}, {})), {}).get();
    result.rethrow_exception();
    for (const auto& d : docs) EXPECT_EQ(d->build_state(), BuildState::Validated);
}

TEST(Pipeline, QuietPrefixCountsUntroubledLibraryDocuments) {
    ExecutionResult result;
    for (int i = 0; i < 3; ++i)
        result.documents.push_back(test_source(fmt::format("l{}.json", i), "{}", DocumentTier::StandardLibrary));
    result.documents.push_back(test_source("p.json", "{}"));
    result.diagnostics.resize(4);
    EXPECT_EQ(quiet_prefix_length(result, 0), 3u);
    EXPECT_EQ(quiet_prefix_length(result, 3), 0u);
    result.diagnostics[1].sema.emplace_back();
    EXPECT_EQ(quiet_prefix_length(result, 0), 1u);
}

TEST(DocumentUrls, EditorSchemesAndVirtualDocuments) {
    struct Case {
        std::string_view url;
        bool ide;
        bool is_virtual;
    };
    const Case cases[] = {
        {"file:///a.sysml", false, false}, {"vi:x", true, true},           {"git:/a.sysml", true, true},
        {"gitlens:/a", true, true},        {"vscode-notebook:/a", true, true}, {"vscod:/a", false, false},
        {"eclipse:/a", true, true},        {"eclips:/a", false, false},     {"untitled:Untitled-1", false, true},
        {"nvim:/a", true, true},           {"zed:/a", true, true},          {"ze:/a", false, false},
        {"http://", false, true},          {"https:", false, true},         {"a.sysml", false, false},
    };
    for (const auto& c : cases) {
        boost::urls::url url(c.url);
        EXPECT_EQ(is_ide_scheme_url(url), c.ide) << c.url;
        EXPECT_EQ(is_virtual_document_url(url), c.is_virtual) << c.url;
    }
}

} // namespace
} // namespace radude
