#pragma once

// The worker pool on which every build runs.
//
// `Executor` is a small work-stealing pool: each worker owns a deque (it pops
// its own newest task, thieves take the oldest), threads outside the pool
// submit into a shared injection queue. On top of it sit asynchronous tasks
// (`async`, `silent_async`), task graphs with dependencies (`TaskGraph`,
// `run`) whose runs can be cancelled and keep the first exception of a task
// for the caller, a worker number for per-thread slots, and waiting that keeps
// a worker busy: a worker that waits for a result of its own pool runs other
// tasks of the pool instead of blocking, so even a one-worker pool makes
// progress when a task waits for the tasks it started.
//
// Copies of an `Executor` share one pool; the pool stops when the last copy
// is gone, after running every task that was already queued.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace radude {

class Executor;

namespace detail {
struct PoolCore;
struct RunState;
struct GraphNode;
} // namespace detail

/// A graph of tasks with dependencies, run with `Executor::run`.
///
/// The graph must outlive its runs; one graph may be run again once a run has
/// finished. Nodes are kept in emplacement order and never move.
class TaskGraph {
public:
    /// A node handle; cheap to copy, valid while its graph lives.
    class Task {
    public:
        Task() = default;
        /// `this` runs before `other`.
        Task& precede(Task other);
        /// `other` runs before `this`.
        Task& succeed(Task other);
        /// Replaces the work of the task (before the graph runs).
        Task& set_work(std::function<void()> work);
        [[nodiscard]] bool empty() const noexcept { return node_ == nullptr; }

    private:
        friend class TaskGraph;
        explicit Task(detail::GraphNode* node) noexcept : node_(node) {}
        detail::GraphNode* node_ = nullptr;
    };

    TaskGraph();
    TaskGraph(TaskGraph&&) noexcept;
    TaskGraph& operator=(TaskGraph&&) noexcept;
    TaskGraph(const TaskGraph&) = delete;
    TaskGraph& operator=(const TaskGraph&) = delete;
    ~TaskGraph();

    Task emplace(std::function<void()> work);
    [[nodiscard]] std::size_t size() const noexcept;
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    void clear();

private:
    friend class Executor;
    std::vector<std::unique_ptr<detail::GraphNode>> nodes_;
};

/// One run of a `TaskGraph`. Waiting helps the pool when called from one of
/// its workers; `get` rethrows the first exception a task threw.
class GraphRun {
public:
    GraphRun() = default;

    /// Tasks that have not started yet are skipped; running ones finish.
    void cancel() const noexcept;
    [[nodiscard]] bool cancelled() const noexcept;
    [[nodiscard]] bool ready() const noexcept;
    [[nodiscard]] bool valid() const noexcept { return state_ != nullptr; }
    /// Waits for the end of the run.
    void wait() const;
    /// Waits, then rethrows the first exception of a task, if any.
    void get() const;
    /// The first exception of a task, or null (after the run has ended).
    [[nodiscard]] std::exception_ptr exception() const;

private:
    friend class Executor;
    std::shared_ptr<detail::RunState> state_;
};

class Executor {
public:
    /// As many workers as the machine has processors, at least one.
    Executor();
    /// `count` workers; 0 and 1 both give one worker.
    explicit Executor(std::size_t count);

    [[nodiscard]] std::size_t num_workers() const noexcept;

    /// The worker number (0 to workers - 1) of the calling thread in this
    /// pool; empty for any thread that is not one of its workers.
    [[nodiscard]] std::optional<std::size_t> this_worker_index() const noexcept;
    [[nodiscard]] bool is_worker() const noexcept { return this_worker_index().has_value(); }

    /// Queues `work`; an exception it throws is dropped.
    void silent_async(std::function<void()> work) const;

    /// Queues `work` and returns the future of its result (or exception).
    template <class F>
    auto async(F&& work) const -> std::future<std::invoke_result_t<std::decay_t<F>>> {
        using R = std::invoke_result_t<std::decay_t<F>>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(work));
        auto future = task->get_future();
        submit([task = std::move(task)] { (*task)(); });
        return future;
    }

    /// Starts one run of `graph`; does not wait.
    GraphRun run(TaskGraph& graph) const;

    /// Returns when `done()` holds. A worker of this pool runs queued tasks
    /// meanwhile; any other thread sleeps between polls.
    void corun_until(const std::function<bool()>& done) const;

    /// Returns when the future is ready (or has no state), helping the pool
    /// when called from one of its workers.
    template <class Future>
    void wait(const Future& future) const {
        if (!future.valid()) return;
        if (is_worker()) {
            corun_until([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        } else {
            future.wait();
        }
    }

    /// Runs `work(item)` for every item of [first, last) as tasks of the pool
    /// and waits for all of them; the first exception is rethrown afterwards.
    template <class It, class F>
    void for_each(It first, It last, F&& work) const {
        std::vector<std::function<void()>> jobs;
        for (; first != last; ++first) {
            jobs.emplace_back([&work, it = first] { work(*it); });
        }
        run_all(jobs);
    }

    /// Runs every job as a task of the pool and waits for all of them; the
    /// first exception is rethrown afterwards.
    void run_all(std::vector<std::function<void()>>& jobs) const;

    friend bool operator==(const Executor& a, const Executor& b) noexcept { return a.data_ == b.data_; }

private:
    void submit(std::function<void()> work) const;

    struct Data;
    std::shared_ptr<Data> data_;
    friend struct detail::RunState;
};

} // namespace radude
