#include "radude/basic_parser/pipeline.hpp"

#include "test_document.hpp"

#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

namespace radude {
namespace {

using testing::make_test_document;

basic_shared_document_t doc_of(std::string_view url, std::string_view language) {
    DocumentOptions o;
    o.url = boost::urls::url(url);
    o.language = StringID(language);
    return testing::make_test_document(o);
}

std::shared_ptr<Pipeline> test_pipeline(std::atomic<int>* parsed = nullptr) {
    return PipelineBuilder()
        .add_language(StringID("test"),
                      [parsed] {
                          LanguageStages stages;
                          stages.parse = [parsed](BasicDocument& d, const std::stop_token&) {
                              if (parsed) ++*parsed;
                              d.set_build_state(BuildState::Parsed);
                              Diagnostic d1;
                              d1.message = "one";
                              return std::vector<Diagnostic>{d1};
                          };
                          return stages;
                      })
        .build();
}

TEST(Pipeline, UnknownLanguageIsAScheduleError) {
    auto pipeline = test_pipeline();
    std::vector<basic_shared_document_t> build{doc_of("file:///ok.sysml", "test"),
                                               doc_of("file:///notes.txt", "plaintext")};
    std::vector<basic_shared_document_t> invalidated{doc_of("file:///other.txt", "markdown")};
    auto result = pipeline->schedule({build, invalidated}, {});
    ASSERT_TRUE(std::holds_alternative<ScheduleError>(result));
    const auto& error = std::get<ScheduleError>(result);
    EXPECT_EQ(error.message,
              "Cannot create a schedule because language 'plaintext' is not supported by the pipeline. "
              "Supported languages are: 'test'. While scheduling file:///notes.txt.");
    EXPECT_FALSE(error.input);
    for (const auto& d : build) EXPECT_EQ(d->document_state(), DocumentState::Created);

    auto reused = Schedule::make_empty_schedule();
    auto into = pipeline->schedule_into(std::move(reused), {{}, invalidated}, {});
    ASSERT_TRUE(std::holds_alternative<ScheduleError>(into));
    EXPECT_NE(std::get<ScheduleError>(into).message.find("language 'markdown'"), std::string::npos);
    EXPECT_TRUE(std::get<ScheduleError>(into).input.has_value()) << "the schedule comes back";
}

TEST(Pipeline, FirstRegistrationOfALanguageWins) {
    std::atomic<int> first{0}, second{0};
    auto stage = [](std::atomic<int>* counter) {
        return [counter] {
            LanguageStages s;
            s.parse = [counter](BasicDocument&, const std::stop_token&) {
                ++*counter;
                return std::vector<Diagnostic>{};
            };
            return s;
        };
    };
    auto pipeline = PipelineBuilder()
                        .add_language(StringID("test"), stage(&first))
                        .add_language(StringID("test"), stage(&second))
                        .build();
    std::vector<basic_shared_document_t> docs{doc_of("file:///a.sysml", "test")};
    Executor pool(2);
    auto result = run_schedule(pool, std::get<Schedule>(pipeline->schedule({docs, {}}, {})), {}).get();
    EXPECT_EQ(first.load(), 1);
    EXPECT_EQ(second.load(), 0);
}

TEST(Pipeline, RunParsesAndMarksDocumentsCompleted) {
    std::atomic<int> parsed{0};
    auto pipeline = test_pipeline(&parsed);
    std::vector<basic_shared_document_t> docs;
    for (int i = 0; i < 20; ++i) docs.push_back(doc_of(fmt::format("file:///d{}.sysml", i), "test"));
    std::atomic<int> parsed_signals{0};
    std::vector<std::size_t> finished;
    auto c1 = pipeline->on_document_parsed().connect([&](const Ref<BasicDocument>&, std::span<const Diagnostic> d) {
        EXPECT_EQ(d.size(), 1u);
        ++parsed_signals;
    });
    auto c2 = pipeline->on_parse_finished().connect(
        [&](std::span<const basic_shared_document_t> docs) { finished.push_back(docs.size()); });
    Executor pool(1);
    bool callback_cancelled = true;
    ScheduleOptions options;
    options.on_completed = [&](ExecutionResult&, bool cancelled) { callback_cancelled = cancelled; };
    auto result = run_schedule(pool, std::get<Schedule>(pipeline->schedule({docs, {}}, std::move(options))), {}).get();
    EXPECT_FALSE(result.exception);
    EXPECT_FALSE(callback_cancelled);
    EXPECT_EQ(parsed.load(), 20);
    EXPECT_EQ(parsed_signals.load(), 20);
    EXPECT_EQ(finished, std::vector<std::size_t>{20}) << "once per run, after every parse";
    EXPECT_EQ(result.documents.size(), 20u);
    for (const auto& d : docs) {
        EXPECT_EQ(d->document_state(), DocumentState::Completed);
        EXPECT_EQ(d->build_state(), BuildState::Parsed);
    }
    ASSERT_TRUE(result.schedule);
    EXPECT_TRUE(result.schedule->documents().empty());
}

TEST(Pipeline, StopBeforeTheRunCancels) {
    auto pipeline = test_pipeline();
    std::vector<basic_shared_document_t> docs{doc_of("file:///a.sysml", "test")};
    Executor pool(2);
    std::stop_source stop;
    stop.request_stop();
    auto result = run_schedule(pool, std::get<Schedule>(pipeline->schedule({docs, {}}, {})), stop.get_token()).get();
    EXPECT_EQ(docs[0]->document_state(), DocumentState::Cancelled);
    EXPECT_EQ(docs[0]->build_state(), BuildState::None);
    try {
        result.rethrow_exception();
        FAIL() << "expected the cancellation error";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code().value(), 125) << "ECANCELED on this platform";
    }
}

TEST(Pipeline, EmptyScheduleCompletesAtOnce) {
    Executor pool(1);
    auto result = run_schedule(pool, Schedule::make_empty_schedule(), {}).get();
    EXPECT_TRUE(result.schedule.has_value());
    EXPECT_TRUE(result.documents.empty());
    EXPECT_FALSE(result.exception);
}

} // namespace
} // namespace radude
