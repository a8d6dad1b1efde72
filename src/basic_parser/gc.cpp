#include "radude/basic_parser/gc.hpp"
#include "radude/basic_parser/document_graph.hpp"

#include <fmt/chrono.h>
#include <fmt/format.h>
#include <spdlog/logger.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace radude {
namespace {

struct PtrHash {
    std::size_t operator()(const BasicDocument* p) const noexcept { return hash_document_address(p); }
};

/// One working-set document with its scratch state of one collection.
struct Entry {
    basic_shared_document_t handle;
    std::atomic<std::int64_t> count{0};
    /// Its outside references could not be counted (lock busy): it is
    /// treated as held from outside.
    std::atomic<bool> skipped{false};
    bool propagated = false;
};

std::string url_text(const BasicDocument& d) { return std::string(d.url().buffer()); }

} // namespace

struct DocumentsGC::Impl {
    ConcurrentFlatMap<const BasicDocument*, basic_shared_document_t, PtrHash> tracked;
    mutable std::mutex mutex;
    std::optional<Executor> executor;
    GCDebug debug;

    void log(const std::string& line) const {
        if (debug.logger) {
            debug.logger->info(line);
        } else {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    }

    /// Runs `step` for every entry, on the pool when there is one.
    template <class F>
    void each(std::vector<std::unique_ptr<Entry>>& entries, F&& step) {
        if (!executor) {
            for (auto& e : entries) step(*e);
            return;
        }
        std::vector<std::function<void()>> jobs;
        jobs.reserve(entries.size());
        for (auto& e : entries) jobs.emplace_back([&step, entry = e.get()] { step(*entry); });
        executor->run_all(jobs);
    }

    static void message_pass(Entry& e) {
        auto m = e.handle.mutex;
        if (!m.try_lock()) return;
        e.handle->process_messages();
        m.unlock();
    }

    GCStats run_collection() {
        using clock = std::chrono::system_clock;
        const auto start = clock::now();
        if (debug.stats) log("GC: collecting documents...");

        std::vector<std::unique_ptr<Entry>> working;
        working.reserve(tracked.size());
        tracked.cvisit_all([&](const auto& item) {
            auto entry = std::make_unique<Entry>();
            entry->handle = item.second;
            working.push_back(std::move(entry));
        });
        if (working.empty()) {
            if (debug.stats) log("GC: done, 0 reachable, 0 unreachable, 0 collected, 0\u00b5s elapsed");
            return {};
        }
        boost::unordered_flat_map<const BasicDocument*, Entry*, PtrHash> index;
        index.reserve(working.size());
        for (auto& e : working) index.emplace(e->handle.get(), e.get());
        auto counted = [&](const BasicDocument& d) -> Entry* {
            auto it = index.find(&d);
            return it == index.end() ? nullptr : it->second;
        };

        // 1. Apply queued link messages.
        each(working, message_pass);

        // 2. Outside references: own count minus the references of the
        //    tracked set, the working set and this pass; minus every link
        //    from another working-set document.
        each(working, [&](Entry& e) {
            auto m = e.handle.mutex;
            if (!m.try_lock_shared()) {
                e.skipped.store(true);
                return;
            }
            Ref<BasicDocument> temporary(e.handle.get());
            e.count.fetch_add(temporary->use_count() - 2);
            e.handle->for_each_referenced([&](const BasicDocument& target) {
                if (&target != e.handle.get()) {
                    if (Entry* t = counted(target)) t->count.fetch_sub(1);
                }
                return true;
            });
            m.unlock_shared();
        });
        for (auto& e : working) {
            // A skipped document may be held from outside: keep it and what
            // it reaches.
            if (e->skipped.load()) e->count.fetch_add(2);
        }

        // 3. Propagation: everything reachable from a document held from
        //    outside is held too. Runs until no document is left whose count
        //    rose above 1 without having passed it on.
        bool blocked = false;
        for (bool changed = true; changed && !blocked;) {
            changed = false;
            for (auto& e : working) {
                if (e->propagated || e->count.load() <= 1) continue;
                auto m = e->handle.mutex;
                if (!m.try_lock_shared()) {
                    // Its targets cannot be told that they are reachable:
                    // release nothing in this collection.
                    blocked = true;
                    break;
                }
                e->propagated = true;
                changed = true;
                const auto surplus = e->count.load() - 1;
                e->handle->for_each_referenced([&](const BasicDocument& target) {
                    if (&target != e->handle.get()) {
                        if (Entry* t = counted(target)) t->count.fetch_add(surplus);
                    }
                    return true;
                });
                m.unlock_shared();
            }
        }

        // 4. Classification.
        std::atomic<std::uint64_t> reachable{0}, unreachable{0};
        std::mutex log_mutex;
        each(working, [&](Entry& e) {
            auto m = e.handle.mutex;
            if (!blocked && e.count.load() == 1) {
                const bool locked = m.try_lock();
                if (locked) e.handle->release_links();
                unreachable.fetch_add(1);
                if (debug.unreachable) {
                    std::lock_guard lock(log_mutex);
                    log(fmt::format("GC: unreachable document {}", url_text(*e.handle)));
                }
                if (locked) m.unlock();
            } else {
                reachable.fetch_add(1);
                if (debug.reachable && m.try_lock_shared()) {
                    {
                        std::lock_guard lock(log_mutex);
                        log(fmt::format("GC: reachable document {} (refs: {})", url_text(*e.handle),
                                        e.count.load() - 1));
                    }
                    m.unlock_shared();
                }
            }
        });

        // 5. Released links posted messages; applying them drops the
        //    references those messages hold.
        if (unreachable.load() > 0) each(working, message_pass);
        working.clear();
        index.clear();

        GCStats stats{reachable.load(), unreachable.load(), 0};
        if (stats.unreachable > 0) stats.collected = delete_docs();

        if (debug.stats) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start);
            log(fmt::format("GC: done, {} reachable, {} unreachable, {} collected, {} elapsed", stats.reachable,
                            stats.unreachable, stats.collected, elapsed));
        }
        return stats;
    }

    /// Erases every tracked document that only the tracked set still holds.
    std::uint64_t delete_docs() {
        std::vector<basic_shared_document_t> doomed;
        tracked.erase_all_if([&](auto& item) {
            if (item.second->use_count() != 1) return false;
            auto m = item.second.mutex;
            if (debug.collected && m.try_lock_shared()) {
                log(fmt::format("GC: collected document {}", url_text(*item.second)));
                m.unlock_shared();
            }
            doomed.push_back(std::move(item.second));
            return true;
        });
        const auto n = doomed.size();
        if (executor && n > 0) {
            // Destroy the documents off the calling thread.
            auto list = std::make_shared<std::vector<basic_shared_document_t>>(std::move(doomed));
            executor->silent_async([list] { list->clear(); });
        }
        return n;
    }
};

DocumentsGC::DocumentsGC() : impl_(std::make_unique<Impl>()) {}
DocumentsGC::~DocumentsGC() = default;

bool DocumentsGC::track(basic_shared_document_t document) {
    const BasicDocument* key = document.get();
    return impl_->tracked.try_emplace(key, std::move(document));
}

bool DocumentsGC::untrack(const BasicDocument* document) {
    std::optional<basic_shared_document_t> dropped;
    const bool erased = impl_->tracked.erase_if(document, [&](auto& item) {
        dropped = std::move(item.second);
        return true;
    }) > 0;
    // The reference goes after the table's lock was released.
    dropped.reset();
    return erased;
}

bool DocumentsGC::is_tracked(const BasicDocument* document) const { return impl_->tracked.contains(document); }

std::uint64_t DocumentsGC::count() const { return impl_->tracked.size(); }

GCStats DocumentsGC::collect() {
    std::lock_guard lock(impl_->mutex);
    return impl_->run_collection();
}

std::optional<GCStats> DocumentsGC::try_collect() {
    std::unique_lock lock(impl_->mutex, std::try_to_lock);
    if (!lock.owns_lock()) return std::nullopt;
    return impl_->run_collection();
}

std::optional<Executor> DocumentsGC::get_executor() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->executor;
}

void DocumentsGC::set_executor(std::optional<Executor> executor) {
    std::lock_guard lock(impl_->mutex);
    impl_->executor = std::move(executor);
}

GCDebug DocumentsGC::get_debug() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->debug;
}

void DocumentsGC::set_debug(GCDebug debug) {
    std::lock_guard lock(impl_->mutex);
    impl_->debug = std::move(debug);
}

} // namespace radude
