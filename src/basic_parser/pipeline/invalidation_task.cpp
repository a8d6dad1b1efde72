// Invalidation before a run's documents are parsed again: the walk from the
// changed, invalidated and deleted documents to everything downstream of them
// in the document graph, then all these documents locked together while the
// listed ones drop what was built from their old state.

#include "radude/basic_parser/schedule_data.hpp"

#include <spdlog/logger.h>

#include <algorithm>
#include <functional>
#include <mutex>

namespace radude {
namespace {

template <class... Args>
void trace(const ScheduleData& data, fmt::format_string<Args...> format, Args&&... args) {
    if (data.options.logger) data.options.logger->trace(format, std::forward<Args>(args)...);
}

bool is_seed(InvalidationKind kind) noexcept { return kind >= InvalidationKind::Invalidated; }

// Adds every document downstream of the seeds, each once: the walk goes in
// rounds, each round visiting the documents the previous one added, so a
// cycle of the graph ends it.
void collect_downstream(ScheduleData& data, const DocumentGraph& graph) {
    std::vector<basic_shared_document_t> frontier;
    data.invalidation_set.cvisit_all([&](const auto& entry) {
        if (is_seed(entry.second.kind)) frontier.push_back(entry.second.document);
    });
    std::mutex found_mutex;
    while (!frontier.empty()) {
        std::vector<basic_shared_document_t> found;
        std::vector<std::function<void()>> jobs;
        jobs.reserve(frontier.size());
        for (const auto& document : frontier) {
            jobs.emplace_back([&, document] {
                std::vector<basic_shared_document_t> dependents;
                graph.visit(WeakDocumentHandle(document.get()), [&](const DocumentSet*, const DocumentSet* set) {
                    if (!set) return;
                    for (const auto& handle : *set) dependents.push_back(handle.shared());
                });
                for (auto& dependent : dependents) {
                    const bool inserted = data.invalidation_set.try_emplace(
                        WeakDocumentHandle(dependent.get()),
                        ScheduleData::InvalidationItem{dependent, InvalidationKind::Downstream});
                    if (!inserted) continue;
                    std::lock_guard lock(found_mutex);
                    found.push_back(std::move(dependent));
                }
            });
        }
        data.executor ? data.executor->run_all(jobs) : [&] { for (auto& job : jobs) job(); }();
        frontier = std::move(found);
    }
}

struct LockedItem {
    basic_shared_document_t document;
    InvalidationKind kind;
    bool held = false;
};

// Owns the exclusive locks of the invalidation: leaving by an exception
// releases every lock still held.
struct LockedList {
    std::vector<LockedItem> items;

    ~LockedList() { release(); }
    void lock(basic_shared_document_t document, InvalidationKind kind) {
        auto& item = items.emplace_back(LockedItem{std::move(document), kind});
        item.document.mutex.lock();
        item.held = true;
    }
    void release() noexcept {
        for (auto& item : items) {
            if (!item.held) continue;
            item.document.mutex.unlock();
            item.held = false;
        }
        items.clear();
    }
};

void invalidate_one(ScheduleData& data, BasicDocument& document, InvalidationKind kind) {
    const LanguageStages& stages = data.stages_of(document.language());
    const BuildState state = document.build_state();
    if (state == BuildState::Changed || kind == InvalidationKind::Changed || kind == InvalidationKind::Deleted) {
        stages.indexer_ref().invalidate(document, data.stop_token);
        document.release_links();
        document.set_build_state(BuildState::None);
        trace(data, "{} {}", kind == InvalidationKind::Deleted ? "Deleted" : "Invalidated", fmt::ptr(&document));
    } else if (state == BuildState::Built || state == BuildState::Validated) {
        stages.sema_ref().invalidate(document, data.stop_token);
        document.set_build_state(BuildState::Indexed);
        trace(data, "Invalidated sema {}", fmt::ptr(&document));
    }
    if (kind == InvalidationKind::Deleted && data.graph) {
        data.graph->erase_one(WeakDocumentHandle(&document));
        trace(data, "Erased {} from document graph", fmt::ptr(&document));
    }
}

} // namespace

void Pipeline::ScheduleBuilder::do_invalidate(ScheduleData& data) {
    trace(data, "Invalidation started");
    if (data.graph) {
        trace(data, "Collecting documents downstream via graph");
        std::shared_ptr<DocumentGraph> graph = data.graph;
        collect_downstream(data, *graph);
        trace(data, "Done collecting {} documents downstream via graph", data.invalidation_set.size());
    }

    std::vector<std::pair<basic_shared_document_t, InvalidationKind>> entries;
    data.invalidation_set.cvisit_all(
        [&](const auto& entry) { entries.emplace_back(entry.second.document, entry.second.kind); });
    // Every writer takes exclusive document locks in ascending address order,
    // so two builds locking overlapping sets cannot deadlock.
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return std::less<>()(a.first.get(), b.first.get()); });
    LockedList locked;
    locked.items.reserve(entries.size());
    for (auto& [document, kind] : entries) locked.lock(std::move(document), kind);

    std::vector<std::function<void()>> jobs;
    for (auto& item : locked.items) {
        if (!is_seed(item.kind)) continue;
        jobs.emplace_back([&data, &item] { invalidate_one(data, *item.document, item.kind); });
    }
    data.executor ? data.executor->run_all(jobs) : [&] { for (auto& job : jobs) job(); }();
    trace(data, "Invalidation completed");

    locked.release();
    data.invalidation_set.clear();
}

} // namespace radude
