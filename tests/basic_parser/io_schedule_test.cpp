#include "radude/basic_parser/io_schedule.hpp"

#include <radude/core/fs/path.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>

namespace radude {
namespace {

class IOScheduleTest : public ::testing::TestWithParam<std::size_t> {
protected:
    IOScheduleTest() {
        dir = std::filesystem::temp_directory_path() /
              ("radude-io-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "a.sysml") << "package A;";
        std::ofstream(dir / "b.sysml") << "package B;";
    }
    ~IOScheduleTest() override { std::filesystem::remove_all(dir); }

    std::filesystem::path dir;
    Executor pool{GetParam()};
};

TEST_P(IOScheduleTest, ReadsEachDistinctSourceOnce) {
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    IOSchedule schedule(false);
    std::mutex m;
    std::vector<std::size_t> reported;
    schedule.add_file("a.sysml", StringID("sysml"), DocumentTier::Project)
        .add_file(dir / "a.sysml", StringID("sysml"), DocumentTier::Project)
        .add_source("untitled:scratch", std::pmr::string("part x;"), StringID("sysml"), DocumentTier::External)
        .add_file_at(default_base_handle(), "b.sysml", dir, StringID("sysml"), DocumentTier::StandardLibrary)
        .set_completion_callback([&](const shared_text_document_t&, IOScheduleCallbackData data) {
            std::lock_guard lock(m);
            reported.push_back(data.index);
        });
    EXPECT_EQ(schedule.size(), 4u);
    auto [back, documents] = run_io_schedule(pool, std::move(schedule), {}).get();
    std::filesystem::current_path(cwd);

    ASSERT_EQ(documents.size(), 4u);
    EXPECT_EQ(documents[0], documents[1]) << "one document per absolute URL";
    EXPECT_EQ(documents[0]->document().text(), "package A;");
    EXPECT_EQ(documents[0]->document().version(), 0);
    EXPECT_EQ(documents[2]->document().url().buffer(), "untitled:scratch");
    EXPECT_EQ(documents[3]->document().text(), "package B;");
    EXPECT_EQ(reported.size(), 3u) << "the callback hears of created documents only";
    if (GetParam() == 1) {
        EXPECT_EQ(reported, (std::vector<std::size_t>{0, 2, 3}));
        EXPECT_EQ(documents[0]->mutex().mutex_type(), typeid(noop_mutex));
    }
    EXPECT_EQ(back.size(), 0u) << "the schedule comes back empty";
    EXPECT_FALSE(back.is_multithreaded());
    EXPECT_TRUE(run_io_schedule(pool, std::move(back), {}).get().second.empty());
}

TEST_P(IOScheduleTest, FailuresAreReportedTogether) {
    IOSchedule schedule;
    schedule.add_file(dir / "missing-1.sysml", StringID("sysml"), DocumentTier::Project)
        .add_file(dir / "a.sysml", StringID("sysml"), DocumentTier::Project)
        .add_file(dir / "missing-2.sysml", StringID("sysml"), DocumentTier::Project);
    try {
        run_io_schedule(pool, std::move(schedule), {}).get();
        FAIL() << "expected the failures";
    } catch (const IOError& e) {
        const std::string text = e.what();
        const auto first = text.find("\n  " + (dir / "missing-1.sysml").string() + ": ");
        const auto second = text.find("\n  " + (dir / "missing-2.sysml").string() + ": ");
        EXPECT_TRUE(text.starts_with("IOSchedule failed:\n  ")) << text;
        EXPECT_NE(first, std::string::npos) << text;
        EXPECT_NE(second, std::string::npos) << text;
        if (GetParam() == 1) {
            EXPECT_LT(first, second) << "in entry order";
        }
    }
}

TEST_P(IOScheduleTest, OpensIntoAnAssignedStore) {
    // A single-threaded store with the multithreaded flag set: the store
    // decides what kind of documents are made.
    auto store = std::make_shared<TextDocuments>(TextDocuments::create_st());
    IOSchedule schedule;
    EXPECT_EQ(schedule.text_documents(), nullptr);
    std::atomic<int> reported{0};
    schedule.assign_text_documents(store)
        .add_file(dir / "a.sysml", StringID("sysml"), DocumentTier::Project)
        .add_file(dir / "a.sysml", StringID("sysml"), DocumentTier::Project)
        .add_source("untitled:scratch", std::pmr::string("part x;"), StringID("sysml"), DocumentTier::External)
        .set_completion_callback([&](const shared_text_document_t&, IOScheduleCallbackData) { ++reported; });
    EXPECT_EQ(schedule.text_documents(), store);
    auto [back, documents] = run_io_schedule(pool, std::move(schedule), {}).get();

    ASSERT_EQ(documents.size(), 3u);
    EXPECT_EQ(reported.load(), 2);
    const auto a = store->find(fs::uri_from_path(dir / "a.sysml"));
    ASSERT_TRUE(a.has_value()) << "read files are opened in the store";
    EXPECT_EQ(*a, documents[0]);
    EXPECT_EQ(documents[0], documents[1]);
    EXPECT_EQ((*a)->document().text(), "package A;");
    EXPECT_EQ((*a)->mutex().mutex_type(), typeid(noop_mutex));
    const auto scratch = store->find(boost::urls::url("untitled:scratch"));
    ASSERT_TRUE(scratch.has_value());
    EXPECT_EQ(*scratch, documents[2]);
    EXPECT_EQ(back.text_documents(), store) << "the schedule keeps its store";

    back.assign_text_documents(nullptr);
    EXPECT_EQ(store.use_count(), 1) << "assigning releases the previous store";
}

INSTANTIATE_TEST_SUITE_P(Workers, IOScheduleTest, ::testing::Values(std::size_t{1}, std::size_t{4}));

class RecordingScheduler : public IOScheduler {
public:
    using IOScheduler::schedule_file;
    void schedule_file(boost::urls::url&& url, BaseHandle&&, std::filesystem::path&& path, Options) override {
        urls.emplace_back(url.buffer());
        paths.push_back(path);
    }
    void schedule_source(boost::urls::url&&, std::pmr::string&&, Options) override {}
    std::vector<std::string> urls;
    std::vector<std::filesystem::path> paths;
};

TEST(IOScheduler, UrlsOfScheduledFiles) {
    const auto cwd = std::filesystem::current_path();
    RecordingScheduler s;
    s.schedule_file("rel/a.sysml", StringID("sysml"), DocumentTier::Project);
    s.schedule_file(nullptr, "rel/a.sysml", StringID("sysml"), DocumentTier::Project, std::nullopt);
    s.schedule_file(nullptr, "rel/a.sysml", StringID("sysml"), DocumentTier::Project, std::filesystem::path("/base"));
    s.schedule_file(nullptr, "/abs/b.sysml", StringID("sysml"), DocumentTier::Project, std::filesystem::path("/base"));
    const auto here = fs::uri_from_path(cwd / "rel/a.sysml");
    EXPECT_EQ(s.urls, (std::vector<std::string>{std::string(here.buffer()), std::string(here.buffer()),
                                                "file:///base/rel/a.sysml", "file:///abs/b.sysml"}));
    EXPECT_EQ(s.paths[0], cwd / "rel/a.sysml") << "the three-argument form hands the absolute path on";
    EXPECT_EQ(s.paths[1], "rel/a.sysml") << "the base-handle form hands the path on as given";
}

} // namespace
} // namespace radude
