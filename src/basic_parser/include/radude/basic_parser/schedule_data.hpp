#pragma once

// What one build holds: the task graph, the documents in build order with
// one row per document in the per-document tables, the invalidation set, the
// per-thread slots with their stage objects, the run's flags and counters,
// and the result tables. A schedule that ran can be rebuilt in place: the
// same record is reset and refilled, keeping its stage objects, pools and
// container capacities.

#include "radude/core/concurrent_map.hpp"
#include "radude/basic_parser/pipeline.hpp"

#include <boost/unordered/unordered_flat_map.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

namespace radude {

struct ScheduleData {
    /// A nullable handle of one task of the schedule's graph.
    struct Task {
        TaskGraph::Task task;

        Task() = default;
        Task(TaskGraph::Task t) noexcept : task(t) {}
        [[nodiscard]] bool empty() const noexcept { return task.empty(); }
        explicit operator bool() const noexcept { return !empty(); }
        /// `this` runs before `other`; both must be set.
        Task& precede(const Task& other);
    };

    struct InvalidationItem {
        basic_shared_document_t document;
        InvalidationKind kind = InvalidationKind::Downstream;
    };

    /// The rules of one language for one build: element rules run per
    /// document in chunks, document rules by the final validation task.
    struct ModelValidationRules {
        std::vector<std::shared_ptr<ValidationRule>> element_rules;
        std::vector<std::shared_ptr<ValidationRule>> document_rules;
    };

    /// One worker's slot: its diagnostics per document, its own stage objects
    /// and its scratch memory.
    struct alignas(128) Slot {
        std::vector<std::vector<Diagnostic>> diagnostics;
        boost::unordered_flat_map<StringID, LanguageStages, std::hash<StringID>> stages;
        std::unique_ptr<std::pmr::unsynchronized_pool_resource> pool =
            std::make_unique<std::pmr::unsynchronized_pool_resource>();
    };

    struct ThreadSlots {
        std::vector<std::unique_ptr<Slot>> slots;
        std::function<std::size_t()> index = [] { return std::size_t{0}; };

        /// The calling thread's slot; an index beyond the slots throws
        /// std::out_of_range.
        [[nodiscard]] Slot& current() const { return *slots.at(index()); }
        [[nodiscard]] Slot& at(std::size_t i) const { return *slots.at(i); }
    };

    using InvalidationSet = ConcurrentFlatMap<WeakDocumentHandle, InvalidationItem, DocumentHash, DocumentEqual>;

    ScheduleData();
    ~ScheduleData();
    ScheduleData(const ScheduleData&) = delete;
    ScheduleData& operator=(const ScheduleData&) = delete;

    /// The stage set of `language` in the calling thread's slot; throws
    /// std::bad_optional_access when the slot has none.
    [[nodiscard]] const LanguageStages& stages_of(const StringID& language) const;
    [[nodiscard]] const LanguageStages& stages_of(const Slot& slot, const StringID& language) const;
    [[nodiscard]] std::size_t size() const noexcept { return documents.size(); }

    std::pmr::unsynchronized_pool_resource pool;
    TaskGraph taskflow;
    boost::unordered_flat_map<StringID, std::pair<ModelValidationRules, Task>, std::hash<StringID>> validation_rules;
    boost::unordered_flat_map<StringID, Task, std::hash<StringID>> cache_tasks;
    std::shared_ptr<const Pipeline> pipeline;
    ScheduleOptions options;
    std::vector<basic_shared_document_t> documents;
    std::vector<std::uint8_t> kinds;
    std::uint64_t update_count = 0;
    std::uint64_t invalidated_count = 0;
    /// All ones marks a deleted document, which has no position.
    boost::unordered_flat_map<const void*, std::uint64_t, std::hash<const void*>, std::equal_to<const void*>,
                              std::pmr::polymorphic_allocator<std::pair<const void* const, std::uint64_t>>>
        index_of{&pool};
    /// Per document: its sema task, then its ready task.
    std::pmr::vector<std::pair<Task, Task>> tasks{&pool};
    std::pmr::vector<basic_shared_document_t> parse_list{&pool};
    std::pmr::vector<basic_shared_document_t> link_list{&pool};
    std::pmr::vector<std::uint64_t> link_indices{&pool};
    std::pmr::vector<basic_shared_document_t> validate_list{&pool};
    std::pmr::vector<std::uint64_t> validate_indices{&pool};
    std::atomic<bool> parse_started{false};
    std::int64_t parse_start_time = 0;
    std::atomic<std::uint64_t> pending_parses{0};
    std::atomic<bool> validation_started{false};
    std::int64_t validation_start_time = 0;
    ThreadSlots tls;
    std::stop_token stop_token;
    std::vector<DiagnosticResults> diagnostics;
    std::vector<std::atomic<std::uint64_t>> validation_time;
    std::vector<DocumentTimes> document_times;
    StageTimes stage_times;
    bool results_final = false;
    std::shared_ptr<DocumentGraph> graph;
    InvalidationSet invalidation_set;
    std::atomic<bool> graph_updated{false};
    /// The executor of the current run, for tasks that start subtasks.
    std::optional<Executor> executor;
};

/// Sizes the per-thread slots and fills every slot that has no stage objects
/// from the pipeline's generators; each slot's per-document diagnostics lists
/// are emptied and sized to the documents.
void initialize_slots(ScheduleData& data, std::size_t count, std::function<std::size_t()> index);

/// The steady clock in nanoseconds, and the calling thread's CPU time in
/// nanoseconds (0 when unavailable).
std::int64_t steady_now_ns() noexcept;
std::int64_t thread_cpu_now_ns() noexcept;

/// Sorts a diagnostics list by the byte offset at which each starts.
void sort_diagnostics(std::vector<Diagnostic>& diagnostics);

struct Pipeline::ScheduleBuilder {
    static Schedule schedule_unchecked(Schedule schedule, std::shared_ptr<const Pipeline> pipeline,
                                       const ScheduleDocuments& documents, ScheduleOptions options);
    static void parse_and_index(ScheduleData& data);
    static void invalidate(ScheduleData& data);
    static void link(ScheduleData& data);
    static void validate(ScheduleData& data);

    // Task bodies.
    static void parse_and_index_document(ScheduleData& data, const basic_shared_document_t& document,
                                         std::uint64_t index);
    static void do_invalidate(ScheduleData& data);
    static void update_graph(ScheduleData& data);
    static std::function<void()> sema_work_slice(ScheduleData& data, std::pair<std::size_t, std::size_t> slice);
    static void prepare_rules(ScheduleData& data, const StringID& language);
    static void validate_document(ScheduleData& data, const basic_shared_document_t& document, std::uint64_t index);
    static std::function<void()> validate_final(ScheduleData& data);
    static void finish_document_validation(ScheduleData& data, const Ref<BasicDocument>& document,
                                           std::uint64_t index);
    static void gather_validation_diagnostics(ScheduleData& data, std::uint64_t index);
};

} // namespace radude
