#include "radude/basic_parser/eager_io_scheduler.hpp"

#include <radude/core/fs/path.hpp>

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace radude {
namespace {

struct TempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("radude-eager-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    TempDir() { std::filesystem::create_directories(path); }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::filesystem::path write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name) << text;
        return path / name;
    }
    static std::atomic<int>& counter() {
        static std::atomic<int> c{0};
        return c;
    }
};

// Captures what the default logger writes while it lives.
struct CapturedLog {
    std::ostringstream out;
    std::shared_ptr<spdlog::logger> previous = spdlog::default_logger();
    CapturedLog() {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out);
        sink->set_pattern("%v");
        spdlog::set_default_logger(std::make_shared<spdlog::logger>("captured", sink));
    }
    ~CapturedLog() { spdlog::set_default_logger(previous); }
};

struct Reads {
    std::mutex mutex;
    std::map<std::string, std::size_t> index_of;
    void add(const shared_text_document_t& d, IOScheduler::CallbackData data) {
        std::lock_guard lock(mutex);
        index_of[std::string(d->document().url().buffer())] = data.index;
    }
};

TEST(EagerIOScheduler, ReadsEachUrlOnceInSchedulingOrder) {
    TempDir dir;
    auto a = dir.write("a.sysml", "package A;");
    auto b = dir.write("b.sysml", "package B;");
    Executor pool(3);
    Reads reads;
    EagerIOScheduler io(pool, false, [&](auto& d, auto data) { reads.add(d, data); });
    EXPECT_FALSE(io.get_future().has_value()) << "nothing pending";
    io.wait();
    io.schedule_file(a, StringID("sysml"), DocumentTier::Project);
    io.schedule_file(b, StringID("sysml"), DocumentTier::Project);
    io.schedule_file(a, StringID("sysml"), DocumentTier::Project);
    io.schedule_source(boost::urls::url("FILE://" + a.string()), std::pmr::string("x"), {StringID("sysml")});
    io.wait();
    EXPECT_EQ(io.scheduled_count(), 2u);
    EXPECT_EQ(io.error_count(), 0u);
    ASSERT_EQ(reads.index_of.size(), 2u);
    EXPECT_EQ(reads.index_of.at(std::string(fs::uri_from_path(a).buffer())), 0u);
    EXPECT_EQ(reads.index_of.at(std::string(fs::uri_from_path(b).buffer())), 1u);
}

TEST(EagerIOScheduler, AMissingFileIsCountedAndLoggedWithoutACompletion) {
    TempDir dir;
    CapturedLog log;
    Executor pool(2);
    Reads reads;
    EagerIOScheduler io(pool, true, [&](auto& d, auto data) { reads.add(d, data); });
    io.schedule_file(dir.path / "missing.sysml", StringID("sysml"), DocumentTier::Project);
    io.schedule_source(boost::urls::url("file:///mem.sysml"), std::pmr::string("package M;"), {StringID("sysml")});
    if (auto future = io.get_future()) future->get();
    EXPECT_EQ(io.error_count(), 1u);
    EXPECT_EQ(reads.index_of.size(), 1u);
    const std::string text = log.out.str();
    EXPECT_NE(text.find("Loading " + (dir.path / "missing.sysml").string() + " failed with: "), std::string::npos)
        << text;
    EXPECT_EQ(text.find(R"([""] [""])"), std::string::npos) << "the empty path lists are cut off";
}

TEST(EagerIOScheduler, DocumentsGoIntoTheStoreAndAThrowingCallbackStillLetsWaitReturn) {
    Executor pool(1);
    auto store = std::make_shared<TextDocuments>(TextDocuments::create_st());
    EagerIOScheduler io(pool, store, [](auto&, auto) { throw std::runtime_error("callback failed"); });
    io.schedule_source(boost::urls::url("file:///a.sysml"), std::pmr::string("package A;"), {StringID("sysml")});
    io.schedule_source(boost::urls::url("file:///b.sysml"), std::pmr::string("package B;"), {StringID("sysml")});
    // Waiting from a task of the same one-worker pool runs the reads itself.
    pool.async([&] { io.wait(); }).get();
    EXPECT_EQ(io.error_count(), 0u);
    EXPECT_TRUE(store->find(boost::urls::url("file:///a.sysml")).has_value());
    EXPECT_TRUE(store->find(boost::urls::url("file:///b.sysml")).has_value());
}

TEST(EagerIOScheduler, DefaultErrorCallbackWritesToStandardErrorWithoutALogger) {
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(nullptr);
    auto callback = EagerIOScheduler::default_error_callback();
    spdlog::set_default_logger(previous);
    ::testing::internal::CaptureStderr();
    callback(boost::urls::url("file:///dir/a%20b.sysml"), std::runtime_error(R"(no such file [""] [""])"), {});
    callback(boost::urls::url("file:///x.sysml"), std::runtime_error(R"( [""] [""])"), {});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Loading /dir/a b.sysml failed with: no such file\nLoading /x.sysml failed with: \n");
}

TEST(EagerIOSchedulerDeathTest, ACallbackIsRequiredWithoutAStore) {
    EXPECT_DEATH(EagerIOScheduler(Executor(1), false, nullptr),
                 "Empty callback makes no sense without TextDocuments output!");
}

} // namespace
} // namespace radude
