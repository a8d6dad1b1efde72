#include "radude/core/executor.hpp"

#include <malloc.h>

#include <condition_variable>
#include <deque>
#include <thread>

namespace radude {
namespace detail {

/// The queues and threads of one pool. Workers hold it too, so that the last
/// `Executor` may go away on one of its own workers.
struct PoolCore {
    struct alignas(64) WorkerQueue {
        std::mutex mutex;
        std::deque<std::function<void()>> tasks;
    };

    explicit PoolCore(std::size_t n) : queues(n) {}

    std::vector<WorkerQueue> queues;
    std::mutex inject_mutex;
    std::deque<std::function<void()>> injected;

    std::mutex sleep_mutex;
    std::condition_variable wake;
    std::atomic<std::size_t> queued{0};
    std::atomic<bool> stopping{false};

    void push(std::function<void()> work, std::optional<std::size_t> own) {
        if (own) {
            std::lock_guard lock(queues[*own].mutex);
            queues[*own].tasks.push_back(std::move(work));
        } else {
            std::lock_guard lock(inject_mutex);
            injected.push_back(std::move(work));
        }
        queued.fetch_add(1);
        {
            // Taking the mutex orders the increment before a sleeper's check.
            std::lock_guard lock(sleep_mutex);
        }
        wake.notify_one();
    }

    /// A task for worker `self` (own newest, then injected, then stolen oldest).
    std::function<void()> take(std::size_t self) {
        std::function<void()> out;
        {
            auto& q = queues[self];
            std::lock_guard lock(q.mutex);
            if (!q.tasks.empty()) {
                out = std::move(q.tasks.back());
                q.tasks.pop_back();
            }
        }
        if (!out) {
            std::lock_guard lock(inject_mutex);
            if (!injected.empty()) {
                out = std::move(injected.front());
                injected.pop_front();
            }
        }
        for (std::size_t i = 1; !out && i < queues.size(); ++i) {
            auto& q = queues[(self + i) % queues.size()];
            std::lock_guard lock(q.mutex);
            if (!q.tasks.empty()) {
                out = std::move(q.tasks.front());
                q.tasks.pop_front();
            }
        }
        if (out) queued.fetch_sub(1);
        return out;
    }

    void worker_loop(std::size_t self);
};

thread_local PoolCore* tl_pool = nullptr;
thread_local std::size_t tl_worker = 0;

void PoolCore::worker_loop(std::size_t self) {
    tl_pool = this;
    tl_worker = self;
    for (;;) {
        if (auto task = take(self)) {
            task();
            continue;
        }
        std::unique_lock lock(sleep_mutex);
        wake.wait(lock, [&] { return queued.load() > 0 || stopping.load(); });
        if (stopping.load() && queued.load() == 0) return;
    }
}

struct GraphNode {
    std::function<void()> work;
    std::vector<GraphNode*> successors;
    std::size_t predecessors = 0;
    std::size_t index = 0;
};

/// The shared state of one graph run.
struct RunState {
    const TaskGraph* graph = nullptr;
    std::shared_ptr<PoolCore> core;
    std::unique_ptr<std::atomic<std::size_t>[]> pending;
    std::atomic<std::size_t> remaining{0};
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;

    void schedule(std::shared_ptr<RunState> self, GraphNode* node) {
        auto own = tl_pool == core.get() ? std::optional<std::size_t>(tl_worker) : std::nullopt;
        core->push([self = std::move(self), node] { self->execute(self, node); }, own);
    }

    void execute(const std::shared_ptr<RunState>& self, GraphNode* node) {
        if (!cancel.load()) {
            try {
                if (node->work) node->work();
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
                cancel.store(true);
            }
        }
        for (auto* next : node->successors) {
            if (pending[next->index].fetch_sub(1) == 1) schedule(self, next);
        }
        if (remaining.fetch_sub(1) == 1) finish();
    }

    void finish() {
        {
            std::lock_guard lock(mutex);
            done.store(true);
        }
        finished.notify_all();
    }
};

} // namespace detail

using detail::GraphNode;
using detail::PoolCore;
using detail::RunState;

// ---------------------------------------------------------------- TaskGraph

TaskGraph::TaskGraph() = default;
TaskGraph::TaskGraph(TaskGraph&&) noexcept = default;
TaskGraph& TaskGraph::operator=(TaskGraph&&) noexcept = default;
TaskGraph::~TaskGraph() = default;

TaskGraph::Task TaskGraph::emplace(std::function<void()> work) {
    auto node = std::make_unique<GraphNode>();
    node->work = std::move(work);
    node->index = nodes_.size();
    nodes_.push_back(std::move(node));
    return Task(nodes_.back().get());
}

std::size_t TaskGraph::size() const noexcept { return nodes_.size(); }

void TaskGraph::clear() { nodes_.clear(); }

TaskGraph::Task& TaskGraph::Task::set_work(std::function<void()> work) {
    node_->work = std::move(work);
    return *this;
}

TaskGraph::Task& TaskGraph::Task::precede(Task other) {
    node_->successors.push_back(other.node_);
    other.node_->predecessors += 1;
    return *this;
}

TaskGraph::Task& TaskGraph::Task::succeed(Task other) {
    other.precede(*this);
    return *this;
}

// ---------------------------------------------------------------- GraphRun

void GraphRun::cancel() const noexcept {
    if (state_) state_->cancel.store(true);
}

bool GraphRun::cancelled() const noexcept { return state_ && state_->cancel.load(); }

bool GraphRun::ready() const noexcept { return !state_ || state_->done.load(); }

void GraphRun::wait() const {
    if (!state_ || state_->done.load()) return;
    if (detail::tl_pool == state_->core.get()) {
        // A worker of the pool keeps running tasks while it waits.
        while (!state_->done.load()) {
            if (auto task = state_->core->take(detail::tl_worker)) {
                task();
                continue;
            }
            // Nothing to help with: sleep briefly instead of spinning, so the
            // core goes to the workers still running tasks of this run.
            std::unique_lock lock(state_->mutex);
            state_->finished.wait_for(lock, std::chrono::microseconds(200), [&] { return state_->done.load(); });
        }
        return;
    }
    std::unique_lock lock(state_->mutex);
    state_->finished.wait(lock, [&] { return state_->done.load(); });
}

void GraphRun::get() const {
    wait();
    if (auto e = exception()) std::rethrow_exception(e);
}

std::exception_ptr GraphRun::exception() const {
    if (!state_) return nullptr;
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

// ---------------------------------------------------------------- Executor

struct Executor::Data {
    std::shared_ptr<PoolCore> core;
    std::vector<std::thread> threads;

    explicit Data(std::size_t n) : core(std::make_shared<PoolCore>(n)) {
        threads.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            threads.emplace_back([core = core, i] { core->worker_loop(i); });
        }
    }

    ~Data() {
        {
            std::lock_guard lock(core->sleep_mutex);
            core->stopping.store(true);
        }
        core->wake.notify_all();
        for (auto& t : threads) {
            // The last handle may be dropped by a task on one of the workers.
            if (t.get_id() == std::this_thread::get_id()) {
                t.detach();
            } else {
                t.join();
            }
        }
    }
};

Executor::Executor() : Executor(std::thread::hardware_concurrency()) {}

namespace {

// Every worker thread allocates from its own malloc arena, which the C library
// grows a few pages at a time; each step is an mprotect call holding the
// process-wide memory-map lock, so workers building models at once queue on
// that lock (about 16,000 calls for the standard library and a corpus of 250
// files). Arenas made with a 64 MiB top pad start with their whole heap
// usable, which leaves a few dozen calls; the pages are only made accessible,
// not touched, so resident memory does not change. The setting must be made
// before the workers make their arenas.
void grow_malloc_arenas_in_large_steps() {
    static const bool once = [] {
        mallopt(M_TOP_PAD, 64 << 20);
        return true;
    }();
    (void)once;
}

}  // namespace

Executor::Executor(std::size_t count)
    : data_((grow_malloc_arenas_in_large_steps(), std::make_shared<Data>(count < 2 ? 1 : count))) {}

std::size_t Executor::num_workers() const noexcept { return data_->threads.size(); }

std::optional<std::size_t> Executor::this_worker_index() const noexcept {
    if (detail::tl_pool == data_->core.get()) return detail::tl_worker;
    return std::nullopt;
}

void Executor::submit(std::function<void()> work) const { data_->core->push(std::move(work), this_worker_index()); }

void Executor::silent_async(std::function<void()> work) const {
    submit([work = std::move(work)] {
        try {
            work();
        } catch (...) {
            // A silent task has nobody to report to.
        }
    });
}

GraphRun Executor::run(TaskGraph& graph) const {
    auto state = std::make_shared<RunState>();
    state->graph = &graph;
    state->core = data_->core;
    GraphRun handle;
    handle.state_ = state;
    const auto n = graph.nodes_.size();
    if (n == 0) {
        state->done.store(true);
        return handle;
    }
    state->pending = std::make_unique<std::atomic<std::size_t>[]>(n);
    std::vector<GraphNode*> roots;
    for (auto& node : graph.nodes_) {
        state->pending[node->index].store(node->predecessors);
        if (node->predecessors == 0) roots.push_back(node.get());
    }
    state->remaining.store(n);
    for (auto* root : roots) state->schedule(state, root);
    return handle;
}

void Executor::corun_until(const std::function<bool()>& done) const {
    const auto self = this_worker_index();
    while (!done()) {
        if (self) {
            if (auto task = data_->core->take(*self)) {
                task();
                continue;
            }
            std::this_thread::yield();
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }
}

void Executor::run_all(std::vector<std::function<void()>>& jobs) const {
    struct Shared {
        std::atomic<std::size_t> left;
        std::mutex mutex;
        std::condition_variable cv;
        std::exception_ptr error;
    };
    if (jobs.empty()) return;
    auto shared = std::make_shared<Shared>();
    shared->left.store(jobs.size());
    for (auto& job : jobs) {
        submit([shared, &job] {
            try {
                job();
            } catch (...) {
                std::lock_guard lock(shared->mutex);
                if (!shared->error) shared->error = std::current_exception();
            }
            if (shared->left.fetch_sub(1) == 1) {
                std::lock_guard lock(shared->mutex);
                shared->cv.notify_all();
            }
        });
    }
    if (is_worker()) {
        corun_until([&] { return shared->left.load() == 0; });
    } else {
        std::unique_lock lock(shared->mutex);
        shared->cv.wait(lock, [&] { return shared->left.load() == 0; });
    }
    if (shared->error) std::rethrow_exception(shared->error);
}

} // namespace radude
