// The link stage's task bodies: the document-graph update after semantic
// analysis, and the semantic analysis of the documents to link, which are
// locked together (in ascending address order) and resolved in one call of
// their language's sema stage because their references may form cycles.

#include "radude/basic_parser/schedule_data.hpp"

#include <spdlog/logger.h>

#include <algorithm>
#include <memory_resource>
#include <numeric>
#include <stdexcept>

namespace radude {
namespace {

template <class... Args>
void trace(const ScheduleData& data, fmt::format_string<Args...> format, Args&&... args) {
    if (data.options.logger) data.options.logger->trace(format, std::forward<Args>(args)...);
}

// The documents of a slice, each locked exclusively, and those of them that
// still need analysis. Destroying it drops the references, then the locks.
struct LockedSlice {
    std::vector<basic_shared_document_t> guards;
    std::vector<Ref<BasicDocument>> documents;

    LockedSlice() = default;
    LockedSlice(const LockedSlice&) = delete;
    ~LockedSlice() {
        documents.clear();
        for (auto& guard : guards) guard.mutex.unlock();
    }
};

std::unique_ptr<LockedSlice> lock_slice(std::span<const basic_shared_document_t> slice) {
    std::vector<std::uint32_t> order(slice.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return std::less<>()(slice[a].get(), slice[b].get()); });
    auto locked = std::make_unique<LockedSlice>();
    locked->guards.reserve(slice.size());
    for (auto i : order) {
        auto& guard = locked->guards.emplace_back(slice[i]);
        guard.mutex.lock();
    }
    locked->documents.reserve(slice.size());
    for (const auto& document : slice) {
        if (document->build_state() <= BuildState::Indexed) locked->documents.push_back(document.document);
    }
    return locked;
}

struct SemaReportData {
    ScheduleData* data;
    std::uint64_t first;
};

void report_sema(void* opaque, std::uint32_t position, DiagnosticArgs&& args, fmt::string_view format,
                 fmt::format_args arguments) {
    auto* report = static_cast<SemaReportData*>(opaque);
    auto& data = *report->data;
    const std::uint64_t i = data.link_indices.at(report->first + position);
    data.diagnostics.at(i).sema.push_back(make_diagnostic(std::move(args), format, arguments));
}

void resolve_slice(ScheduleData& data, std::size_t first, std::size_t second) {
    const std::int64_t cpu_start = thread_cpu_now_ns();
    const std::int64_t wall_start = steady_now_ns();
    trace(data, "Starting sema [{}, {})", first, second);
    if (second == ~std::size_t{0}) second = data.link_list.size();
    if (first > second || second > data.link_list.size()) throw std::out_of_range("sema slice outside the link list");
    std::span<const basic_shared_document_t> slice(data.link_list.data() + first, second - first);
    auto locked = lock_slice(slice);
    trace(data, "Sema locked {} documents", locked->documents.size());
    if (locked->documents.empty()) return;

    // Only the documents that need analysis go to the stage: make position i
    // of that span map to entry first + i of the link indices.
    for (std::size_t i = 0, j = 0; i < locked->documents.size(); ++i, ++j) {
        while (slice[j].get() != locked->documents[i].get()) ++j;
        data.link_indices[first + i] = data.link_indices[first + j];
    }

    const auto& first_document = *locked->documents.front();
    SemaStage& stage = data.stages_of(first_document.language()).sema_ref();
    const std::type_info& model = stage.model_type();
    for (const auto& document : locked->documents) {
        if (document->language() == first_document.language()) continue;
        const auto& slot = data.tls.current();
        auto it = slot.stages.find(document->language());
        if (it == slot.stages.end() || it->second.sema_ref().model_type() != model) {
            throw std::runtime_error(fmt::format("Heterogeneous linking is not supported (languages {} and {})!",
                                                 first_document.language().view(), document->language().view()));
        }
    }

    SemaReportData report{&data, first};
    stage.resolve(locked->documents, SemaReporter{&report, &report_sema}, data.stop_token);
    for (auto& results : data.diagnostics) sort_diagnostics(results.sema);

    const std::int64_t cpu_now = cpu_start == 0 ? 0 : thread_cpu_now_ns();
    const std::int64_t sema_time = cpu_start == 0 || cpu_now == 0 ? 0 : (cpu_now - cpu_start) / 1000;
    for (std::size_t k = 0; k < locked->documents.size(); ++k) {
        const std::uint64_t i = data.link_indices.at(first + k);
        auto& document = locked->documents[k];
        document->increment_version();
        document->set_build_state(BuildState::Built);
        data.pipeline->on_document_resolved()(document,
                                              std::span<const Diagnostic>(data.diagnostics.at(i).sema));
        data.document_times.at(i).sema = sema_time;
    }
    locked.reset();
    trace(data, "Completed sema [{}, {})", first, second);
    data.stage_times.sema = wall_start == 0 ? 0 : (steady_now_ns() - wall_start) / 1000;
    data.pipeline->on_sema_finished()(
        std::span<const basic_shared_document_t>(data.link_list.data(), data.link_list.size()));
    data.link_list.clear();
}

} // namespace

std::function<void()> Pipeline::ScheduleBuilder::sema_work_slice(ScheduleData& data,
                                                                 std::pair<std::size_t, std::size_t> slice) {
    return [d = &data, slice] { resolve_slice(*d, slice.first, slice.second); };
}

void Pipeline::ScheduleBuilder::update_graph(ScheduleData& data) {
    data.graph_updated = true;
    trace(data, "Updating document graph");
    std::shared_ptr<DocumentGraph> graph = data.graph;
    std::vector<std::function<void()>> jobs;
    jobs.reserve(data.documents.size());
    for (const auto& document : data.documents) jobs.emplace_back([&graph, &document] { graph->update_one(document); });
    data.executor ? data.executor->run_all(jobs) : [&] { for (auto& job : jobs) job(); }();
    trace(data, "Done updating document graph");
}

} // namespace radude
