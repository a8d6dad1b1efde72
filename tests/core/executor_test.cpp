#include "radude/core/concurrent_map.hpp"
#include "radude/core/executor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace radude {
namespace {

TEST(Executor, WorkerCountFollowsTheRequest) {
    struct Case {
        std::size_t requested;
        std::size_t expected;
    };
    for (auto c : {Case{0, 1}, Case{1, 1}, Case{8, 8}}) {
        EXPECT_EQ(Executor(c.requested).num_workers(), c.expected) << c.requested;
    }
    EXPECT_GE(Executor().num_workers(), 1u);
}

TEST(Executor, WorkerIndexIsKnownOnlyInsideThePool) {
    Executor pool(4);
    Executor other(2);
    EXPECT_FALSE(pool.this_worker_index());
    std::vector<std::function<void()>> jobs;
    std::mutex m;
    std::set<std::size_t> seen;
    std::atomic<bool> foreign_seen{false};
    for (int i = 0; i < 64; ++i) {
        jobs.emplace_back([&] {
            auto idx = pool.this_worker_index();
            ASSERT_TRUE(idx.has_value());
            ASSERT_LT(*idx, 4u);
            if (other.this_worker_index()) foreign_seen = true;
            std::lock_guard lock(m);
            seen.insert(*idx);
        });
    }
    pool.run_all(jobs);
    EXPECT_FALSE(foreign_seen);
    EXPECT_FALSE(seen.empty());
}

TEST(Executor, GraphRunsTasksAfterTheirPredecessors) {
    Executor pool(4);
    TaskGraph graph;
    std::mutex m;
    std::vector<std::string> order;
    auto log = [&](std::string s) {
        return [&, s] {
            std::lock_guard lock(m);
            order.push_back(s);
        };
    };
    auto a = graph.emplace(log("a"));
    auto b = graph.emplace(log("b"));
    auto c = graph.emplace(log("c"));
    auto d = graph.emplace(log("d"));
    a.precede(b).precede(c);
    d.succeed(b).succeed(c);
    for (int round = 0; round < 2; ++round) {
        order.clear();
        pool.run(graph).get();
        ASSERT_EQ(order.size(), 4u);
        EXPECT_EQ(order.front(), "a");
        EXPECT_EQ(order.back(), "d");
    }
}

TEST(Executor, GraphKeepsTheFirstExceptionAndSkipsLaterTasks) {
    Executor pool(2);
    TaskGraph graph;
    std::atomic<int> after{0};
    auto fail = graph.emplace([] { throw std::runtime_error("task failed"); });
    auto next = graph.emplace([&] { ++after; });
    fail.precede(next);
    auto run = pool.run(graph);
    run.wait();
    ASSERT_TRUE(run.exception());
    EXPECT_THROW(run.get(), std::runtime_error);
    EXPECT_EQ(after.load(), 0);
}

TEST(Executor, CancelledRunSkipsTasksNotYetStarted) {
    Executor pool(1);
    TaskGraph graph;
    std::atomic<bool> release{false};
    std::atomic<int> ran{0};
    auto gate = graph.emplace([&] {
        while (!release) std::this_thread::yield();
    });
    for (int i = 0; i < 10; ++i) graph.emplace([&] { ++ran; }).succeed(gate);
    auto run = pool.run(graph);
    run.cancel();
    release = true;
    run.get();
    EXPECT_TRUE(run.cancelled());
    EXPECT_EQ(ran.load(), 0);
}

TEST(Executor, WaitingWorkerRunsOtherTasksOfItsPool) {
    // With one worker, a task that waits for tasks it queued can only finish
    // when the waiting worker runs them itself.
    Executor pool(1);
    auto outer = pool.async([&] {
        std::vector<std::future<int>> inner;
        for (int i = 0; i < 8; ++i) inner.push_back(pool.async([i] { return i; }));
        int sum = 0;
        for (auto& f : inner) {
            pool.wait(f);
            sum += f.get();
        }
        TaskGraph graph;
        std::atomic<int> n{0};
        for (int i = 0; i < 5; ++i) graph.emplace([&] { ++n; });
        pool.run(graph).wait();
        std::vector<int> items{1, 2, 3};
        pool.for_each(items.begin(), items.end(), [&](int v) { n += v; });
        return sum + n.load();
    });
    EXPECT_EQ(outer.get(), 28 + 5 + 6);
}

TEST(Executor, RunAllRethrowsAfterEveryJobFinished) {
    Executor pool(3);
    std::atomic<int> done{0};
    std::vector<std::function<void()>> jobs;
    for (int i = 0; i < 20; ++i) {
        jobs.emplace_back([&, i] {
            if (i == 7) throw std::logic_error("bad item");
            ++done;
        });
    }
    EXPECT_THROW(pool.run_all(jobs), std::logic_error);
    EXPECT_EQ(done.load(), 19);
}

TEST(Executor, LastHandleMayBeDroppedByItsOwnWorker) {
    std::promise<void> dropped;
    {
        auto pool = std::make_unique<Executor>(2);
        auto* raw = pool.release();
        raw->silent_async([raw, &dropped] {
            delete raw;
            dropped.set_value();
        });
    }
    EXPECT_EQ(dropped.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(ConcurrentFlatMap, OneInsertionWinsPerKey) {
    ConcurrentFlatMap<int, int> map;
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < 200; ++k) {
                if (map.try_emplace(k, t)) ++winners;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners.load(), 200);
    EXPECT_EQ(map.size(), 200u);
    int v = -1;
    EXPECT_TRUE(map.cvisit(5, [&](const auto& e) { v = e.second; }));
    EXPECT_GE(v, 0);
    EXPECT_EQ(map.erase_if(5, [](auto&) { return false; }), 0u);
    EXPECT_EQ(map.erase_if(5, [](auto&) { return true; }), 1u);
    EXPECT_FALSE(map.contains(5));
    int count = 0;
    EXPECT_FALSE(map.cvisit_while([&](const auto&) { return ++count < 3; }));
    EXPECT_EQ(count, 3);
}

} // namespace
} // namespace radude
