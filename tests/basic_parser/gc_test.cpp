#include "radude/basic_parser/gc.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>
#include <thread>

namespace radude {
namespace {

using testing::as_test;
using testing::g_live_documents;
using testing::make_test_document;

// Every scenario runs on the calling thread and on a pool.
class CollectorTest : public ::testing::TestWithParam<bool> {
protected:
    CollectorTest() {
        if (GetParam()) gc.set_executor(Executor(4));
    }

    /// Tracks a new document and returns a raw pointer to it; the collector
    /// holds the only reference.
    testing::TestDocument* tracked(std::string_view url) {
        auto doc = make_test_document(url);
        auto* raw = &as_test(doc);
        EXPECT_TRUE(gc.track(std::move(doc)));
        return raw;
    }

    void wait_for_live(int expected) {
        // With a pool, collected documents are destroyed on a worker.
        for (int i = 0; i < 2000 && g_live_documents.load() != expected; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(g_live_documents.load(), expected);
    }

    DocumentsGC gc;
};

TEST_P(CollectorTest, FreesAnUnreachableCycle) {
    const int before = g_live_documents.load();
    auto* a = tracked("file:///a.sysml");
    auto* b = tracked("file:///b.sysml");
    a->link_to(*b);
    b->link_to(*a);
    auto stats = gc.collect();
    EXPECT_EQ(stats, (GCStats{0, 2, 2}));
    EXPECT_TRUE(gc.empty());
    wait_for_live(before);
}

TEST_P(CollectorTest, FreesACycleThroughBackLinks) {
    // Each document keeps a back-link from a node of the other, so each holds
    // the other only through its back-link records.
    const int before = g_live_documents.load();
    auto* a = tracked("file:///a.sysml");
    auto* b = tracked("file:///b.sysml");
    auto& in_a = a->add_node();
    auto& in_b = b->add_node();
    a->add_back_link(in_a, in_b, 0, 1);
    b->add_back_link(in_b, in_a, 0, 1);
    EXPECT_EQ(gc.collect(), (GCStats{0, 2, 2}));
    EXPECT_TRUE(gc.empty());
    wait_for_live(before);
}

TEST_P(CollectorTest, KeepsWhatIsHeldFromOutside) {
    auto held = make_test_document("file:///held.sysml");
    auto* b = tracked("file:///b.sysml");
    auto* c = tracked("file:///c.sysml");
    auto* loner = tracked("file:///loner.sysml");
    // held -> c -> b, and b -> c: only `loner` is unreachable.
    as_test(held).link_to(*c);
    c->link_to(*b);
    b->link_to(*c);
    ASSERT_TRUE(gc.track(held));
    const auto counts = std::vector<std::int64_t>{held->use_count(), b->use_count(), c->use_count()};
    auto stats = gc.collect();
    EXPECT_EQ(stats, (GCStats{3, 1, 1}));
    EXPECT_TRUE(gc.is_tracked(b));
    EXPECT_TRUE(gc.is_tracked(c));
    EXPECT_FALSE(gc.is_tracked(loner));
    EXPECT_EQ(b->released, 0);
    EXPECT_EQ(c->released, 0);
    EXPECT_EQ((std::vector<std::int64_t>{held->use_count(), b->use_count(), c->use_count()}), counts);

    // Once the outside handle is gone the whole group goes.
    held = {};
    EXPECT_EQ(gc.collect(), (GCStats{0, 3, 3}));
}

TEST_P(CollectorTest, ChainIsReachableInAnyOrder) {
    // Documents are tracked so that the held one is visited last.
    auto* c = tracked("file:///c.sysml");
    auto* b = tracked("file:///b.sysml");
    auto a = make_test_document("file:///a.sysml");
    as_test(a).link_to(*b);
    b->link_to(*c);
    ASSERT_TRUE(gc.track(a));
    EXPECT_EQ(gc.collect(), (GCStats{3, 0, 0}));
    EXPECT_EQ(gc.count(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Threads, CollectorTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Pool" : "CallingThread"; });

TEST(Collector, TrackingTwiceKeepsOneReference) {
    DocumentsGC gc;
    auto doc = make_test_document("file:///x.sysml");
    EXPECT_TRUE(gc.track(doc));
    const auto count = doc->use_count();
    EXPECT_FALSE(gc.track(doc));
    EXPECT_EQ(doc->use_count(), count);
    EXPECT_TRUE(gc.untrack(doc.get()));
    EXPECT_FALSE(gc.untrack(doc.get()));
    EXPECT_EQ(doc->use_count(), count - 1);
}

TEST(Collector, LockedDocumentIsNotReleased) {
    DocumentsGC gc;
    auto doc = make_test_document("file:///busy.sysml");
    auto* raw = &as_test(doc);
    gc.track(std::move(doc));
    // Another thread writes the document: the collector must not treat it as
    // garbage it could free under the writer's feet.
    auto mutex = raw->mutex();
    mutex.lock();
    auto stats = gc.collect();
    mutex.unlock();
    EXPECT_EQ(stats.collected, 0u);
    EXPECT_EQ(raw->released, 0);
    EXPECT_TRUE(gc.is_tracked(raw));
}

TEST(Collector, DebugLines) {
    std::ostringstream out;
    auto logger = std::make_shared<spdlog::logger>("gc", std::make_shared<spdlog::sinks::ostream_sink_mt>(out));
    logger->set_pattern("%v");
    DocumentsGC gc;
    gc.set_debug({true, true, true, true, logger});
    gc.collect();
    EXPECT_EQ(out.str(), "GC: collecting documents...\nGC: done, 0 reachable, 0 unreachable, 0 collected, 0\u00b5s elapsed\n");

    out.str("");
    auto kept = make_test_document("file:///kept.sysml");
    gc.track(kept);
    gc.track(make_test_document("file:///gone.sysml"));
    gc.collect();
    const auto text = out.str();
    EXPECT_NE(text.find("GC: reachable document file:///kept.sysml (refs: 1)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GC: unreachable document file:///gone.sysml\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GC: collected document file:///gone.sysml\n"), std::string::npos) << text;
    EXPECT_NE(text.find("GC: done, 1 reachable, 1 unreachable, 1 collected, "), std::string::npos) << text;
}

TEST(Collector, TryCollectGivesWayToARunningCollection) {
    DocumentsGC gc;
    std::atomic<bool> inside{false}, release{false};
    // A document whose walk blocks keeps the first collection running.
    struct SlowDocument : testing::TestDocument {
        using TestDocument::TestDocument;
        std::atomic<bool>* inside = nullptr;
        std::atomic<bool>* release = nullptr;
        bool for_each_referenced_document(void* ctx, ReferencedDocumentCallback cb) const override {
            inside->store(true);
            while (!release->load()) std::this_thread::yield();
            return TestDocument::for_each_referenced_document(ctx, cb);
        }
    };
    DocumentOptions o;
    o.url = boost::urls::url("file:///slow.sysml");
    o.language = StringID("test");
    auto slow = make_shared_document<SlowDocument>(std::move(o));
    static_cast<SlowDocument&>(*slow).inside = &inside;
    static_cast<SlowDocument&>(*slow).release = &release;
    gc.track(slow);
    std::thread first([&] { gc.collect(); });
    while (!inside.load()) std::this_thread::yield();
    EXPECT_FALSE(gc.try_collect());
    release = true;
    first.join();
    EXPECT_TRUE(gc.try_collect());
}

TEST(DocumentIds, CountersAreIndependent) {
    const auto d0 = DocumentID::next();
    const auto d1 = DocumentID::next();
    const auto l0 = LibraryID::next();
    const auto l1 = LibraryID::next();
    EXPECT_EQ(d1.value, d0.value + 1);
    EXPECT_EQ(l1.value, l0.value + 1);
}

} // namespace
} // namespace radude
