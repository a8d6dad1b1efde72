// Turning one build request into the task graph of a schedule: the documents
// are registered once each, then the stages add their tasks in order (parse
// and index, invalidation, link, validation) and the precedence between them.

#include "radude/basic_parser/schedule_data.hpp"

#include <radude/core/contracts.hpp>

#include <spdlog/logger.h>

#include <bit>

namespace radude {
namespace {

constexpr std::uint64_t kDeleted = ~std::uint64_t{0};

// Every linked schedule takes the next generation; the cache stages use it
// to tell whether they are already current.
std::atomic<std::uint64_t> g_link_generation{0};

bool is_built(BuildState s) noexcept { return s == BuildState::Built || s == BuildState::Validated; }

// Records `kind` for the document in the invalidation set, keeping the larger
// of the kind already there and this one; returns the kind now recorded.
std::uint8_t record_kind(ScheduleData& data, const basic_shared_document_t& document, InvalidationKind kind) {
    auto recorded = kind;
    data.invalidation_set.emplace_or_visit(
        WeakDocumentHandle(document.get()), [&] { return ScheduleData::InvalidationItem{document, kind}; },
        [&](auto& entry) {
            if (entry.second.kind < kind) entry.second.kind = kind;
            recorded = entry.second.kind;
        });
    return static_cast<std::uint8_t>(recorded);
}

void register_list(ScheduleData& data, std::span<const basic_shared_document_t> list, InvalidationKind list_kind,
                   bool is_update_list) {
    for (const auto& document : list) {
        const void* identity = document.get();
        auto [it, inserted] = data.index_of.try_emplace(identity, data.documents.size());
        if (!inserted && it->second == kDeleted) continue;
        if (inserted) {
            data.documents.push_back(document);
            data.kinds.push_back(static_cast<std::uint8_t>(list_kind));
        }
        InvalidationKind kind = list_kind;
        if (!is_update_list) {
            // The list's own kind.
        } else if (document->build_state() == BuildState::Changed) {
            kind = InvalidationKind::Changed;
        } else {
            continue;
        }
        data.kinds[it->second] = record_kind(data, document, kind);
    }
}

// A task of the schedule. A stop request cancels the run's graph, but a task
// may already be queued when the stop arrives: its work then does nothing,
// so no stage starts on a stopped run.
ScheduleData::Task add_task(ScheduleData& data, std::function<void()> work) {
    return data.taskflow.emplace([d = &data, work = std::move(work)] {
        if (!d->stop_token.stop_requested()) work();
    });
}

template <class... Args>
void trace(const ScheduleData& data, fmt::format_string<Args...> format, Args&&... args) {
    if (data.options.logger) data.options.logger->trace(format, std::forward<Args>(args)...);
}

} // namespace

ScheduleData::Task& ScheduleData::Task::precede(const Task& other) {
    RADUDE_POSTCONDITION(!empty(), "Accessing empty task!");
    RADUDE_POSTCONDITION(!other.empty(), "Accessing empty task!");
    task.precede(other.task);
    return *this;
}

Schedule Pipeline::ScheduleBuilder::schedule_unchecked(Schedule schedule, std::shared_ptr<const Pipeline> pipeline,
                                                       const ScheduleDocuments& request, ScheduleOptions options) {
    if (schedule.empty()) schedule = Schedule::make_empty_schedule();
    auto& data = *schedule.data();

    // 1. The pipeline and the per-thread stage objects.
    if (data.pipeline != pipeline) {
        data.pipeline = std::move(pipeline);
        for (auto& slot : data.tls.slots) slot->stages.clear();
        initialize_slots(data, std::max<std::size_t>(data.tls.slots.size(), 1), [] { return std::size_t{0}; });
    } else if (data.tls.slots.empty()) {
        initialize_slots(data, 1, [] { return std::size_t{0}; });
    }

    // 2. and 3. Reset, sized for the documents of the request.
    const std::size_t n = std::bit_ceil(std::max<std::size_t>(request.documents.size() + request.invalidated.size(), 1));
    data.validation_rules.clear();
    data.cache_tasks.clear();
    data.documents.clear();
    data.documents.reserve(n);
    data.kinds.clear();
    data.kinds.reserve(n);
    data.index_of.clear();
    data.index_of.reserve(n);
    for (auto* list : {&data.parse_list, &data.link_list, &data.validate_list}) {
        list->clear();
        list->reserve(n);
    }
    for (auto* list : {&data.link_indices, &data.validate_indices}) {
        list->clear();
        list->reserve(n);
    }
    data.graph = request.graph;
    data.invalidation_set.clear();
    data.invalidation_set.reserve(n);

    // 4. Deleted documents are never built.
    for (const auto& document : request.deleted) {
        data.index_of.try_emplace(static_cast<const void*>(document.get()), kDeleted);
        record_kind(data, document, InvalidationKind::Deleted);
    }

    // 5. Update, invalidated and relinked documents, each once.
    register_list(data, request.documents, InvalidationKind::Downstream, true);
    data.update_count = data.documents.size();
    register_list(data, request.invalidated, InvalidationKind::Invalidated, false);
    data.invalidated_count = data.documents.size() - data.update_count;
    register_list(data, request.relinked, InvalidationKind::Locked, false);

    // 6. Per-document tables.
    const std::size_t count = data.documents.size();
    data.tasks.clear();
    data.tasks.resize(count);
    data.document_times.assign(count, DocumentTimes{});
    data.validation_time = std::vector<std::atomic<std::uint64_t>>(count);
    for (auto& results : data.diagnostics) {
        results.parser.clear();
        results.sema.clear();
        results.validation.clear();
    }
    data.diagnostics.resize(count);

    // 7. Run state.
    data.options = std::move(options);
    data.stage_times = {};
    data.parse_started = false;
    data.pending_parses = 0;
    data.validation_started = false;
    data.validation_start_time = 0;
    data.parse_start_time = 0;
    data.results_final = false;
    data.taskflow.clear();
    data.graph_updated = false;

    // 8. The stages.
    parse_and_index(data);
    invalidate(data);
    link(data);
    if (data.options.validation_timing != ValidationTiming::Never) validate(data);

    trace(data, "Queued {} document for update, {} - for invalidation", data.update_count, data.invalidated_count);
    return schedule;
}

void Pipeline::ScheduleBuilder::parse_and_index(ScheduleData& data) {
    if (data.options.cutoff == BuildState::None) return;
    data.parse_list.clear();
    for (std::uint64_t i = 0; i < data.update_count; ++i) {
        const auto& document = data.documents[i];
        const auto state = document->build_state();
        if (state != BuildState::None && state != BuildState::Changed && state != BuildState::Parsed) continue;
        data.parse_list.push_back(document);
        auto* d = &data;
        data.tasks[i].second = add_task(data, [d, document, i] { parse_and_index_document(*d, document, i); });
        ++data.pending_parses;
    }
}

void Pipeline::ScheduleBuilder::invalidate(ScheduleData& data) {
    if (data.options.cutoff == BuildState::None || data.options.cutoff == BuildState::Changed) return;
    auto* d = &data;
    ScheduleData::Task task = add_task(data, [d] { do_invalidate(*d); });
    for (std::uint64_t i = 0; i < data.update_count; ++i) {
        auto& ready = data.tasks[i].second;
        if (ready) {
            task.precede(ready);
        } else {
            ready = task;
        }
    }
    for (std::uint64_t i = data.update_count; i < data.update_count + data.invalidated_count; ++i) {
        data.tasks[i].second = task;
    }
}

void Pipeline::ScheduleBuilder::link(ScheduleData& data) {
    if (data.options.cutoff < BuildState::Built) return;
    auto* d = &data;
    data.link_list.clear();
    ScheduleData::Task sema = add_task(data, [] {});
    for (std::uint64_t i = 0; i < data.documents.size(); ++i) {
        const auto& document = data.documents[i];
        if (is_built(document->build_state()) && data.kinds[i] == 0) continue;
        data.link_list.push_back(document);
        data.link_indices.push_back(i);
        data.tasks[i].first = sema;
        data.document_times[i].sema_group = 0;
    }
    ScheduleData::Task on_indexed;
    if (data.options.on_indexed) {
        on_indexed = add_task(data, [d] { d->options.on_indexed(); });
        on_indexed.precede(sema);
    }
    for (auto& [sema_task, ready] : data.tasks) {
        if (!ready) continue;
        ready.precede(sema);
        if (on_indexed) ready.precede(on_indexed);
    }

    const std::uint64_t generation = g_link_generation.fetch_add(1);
    for (const auto& [language, stages] : data.tls.at(0).stages) {
        auto cache = stages.cache();
        if (!cache) continue;
        ScheduleData::Task task =
            add_task(data, [d, cache, generation] { cache->update(generation, d->stop_token); });
        task.precede(sema);
        for (std::uint64_t i = 0; i < data.documents.size(); ++i) {
            auto& ready = data.tasks[i].second;
            if (ready && data.documents[i]->model_type() == cache->model_type()) ready.precede(task);
        }
        data.cache_tasks.insert_or_assign(language, task);
    }

    if (data.graph) {
        ScheduleData::Task update = add_task(data, [d] { update_graph(*d); });
        sema.precede(update);
    }
    if (!data.link_list.empty()) {
        sema.task.set_work([d, work = sema_work_slice(data, {0, data.link_list.size()})] {
            if (!d->stop_token.stop_requested()) work();
        });
    }
}

void Pipeline::ScheduleBuilder::validate(ScheduleData& data) {
    if (data.options.cutoff < BuildState::Validated) return;
    auto* d = &data;
    for (std::uint64_t i = data.update_count + data.invalidated_count; i < data.documents.size(); ++i) {
        auto& document = data.documents[i];
        if (document->build_state() == BuildState::Validated) document->set_build_state(BuildState::Built);
    }
    data.validate_list.clear();
    ScheduleData::Task final_task = add_task(data, validate_final(data));
    for (std::uint64_t i = 0; i < data.documents.size(); ++i) {
        const auto& document = data.documents[i];
        if (document->build_state() == BuildState::Validated && !data.options.force_revalidation &&
            data.kinds[i] == 0)
            continue;
        if (document->document_tier() < data.options.validation_tier) continue;
        data.validate_list.push_back(document);
        data.validate_indices.push_back(i);

        const StringID language = document->language();
        auto entry = data.validation_rules.find(language);
        if (entry == data.validation_rules.end()) {
            ScheduleData::Task prepare = add_task(data, [d, language] { prepare_rules(*d, language); });
            if (auto cache = data.cache_tasks.find(language); cache != data.cache_tasks.end())
                cache->second.precede(prepare);
            entry = data.validation_rules.emplace(language, std::make_pair(ScheduleData::ModelValidationRules{}, prepare))
                        .first;
        }
        ScheduleData::Task task = add_task(data, [d, document, i] { validate_document(*d, document, i); });
        auto& [sema, ready] = data.tasks[i];
        if (sema) {
            sema.precede(task);
        } else if (ready) {
            ready.precede(task);
        }
        entry->second.second.precede(task);
        task.precede(final_task);
    }
}

} // namespace radude
