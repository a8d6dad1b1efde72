// The validation stage's task bodies: per language, the rules selected by the
// build's timing; per document, the element rules in chunks that run in
// parallel with reports gathered per thread; and the final task that runs the
// document rules and closes the stage.

#include "radude/basic_parser/schedule_data.hpp"

#include <spdlog/logger.h>

#include <mutex>
#include <shared_mutex>
#include <thread>

namespace radude {
namespace {

template <class... Args>
void trace(const ScheduleData& data, fmt::format_string<Args...> format, Args&&... args) {
    if (data.options.logger) data.options.logger->trace(format, std::forward<Args>(args)...);
}

// Sorts a language's rules into the two lists of the build.
class RuleSorter final : public ValidationExecutor {
public:
    RuleSorter(ValidationTiming timing, ScheduleData::ModelValidationRules& target)
        : ValidationExecutor(timing), target_(&target) {}
    void accept(std::shared_ptr<ValidationRule> rule) override {
        auto& list = rule->descriptor().kind == 1 ? target_->element_rules : target_->document_rules;
        list.push_back(std::move(rule));
    }

private:
    ScheduleData::ModelValidationRules* target_;
};

// Runs rules on one document with reports going to one slot's list.
void run_rules(ScheduleData& data, ScheduleData::Slot& slot, const Ref<BasicDocument>& document,
               std::uint64_t index, std::span<const std::shared_ptr<ValidationRule>> rules) {
    const std::int64_t cpu_start = thread_cpu_now_ns();
    auto* graph = data.graph.get();
    auto& reports = slot.diagnostics.at(index);
    BasicValidationContext::Reporter reporter = [graph, &reports](Ref<BasicDocument> reporting, DiagnosticArgs&& args,
                                                                  fmt::string_view format,
                                                                  fmt::format_args arguments) {
        if (graph) {
            for (const auto& related : args.related_information) {
                if (!related.related_document || related.related_document == reporting.get()) continue;
                graph->add_link(DocumentHandle(*related.related_document), DocumentHandle(*reporting),
                                related.mutual != 0);
            }
        }
        reports.push_back(make_diagnostic(std::move(args), format, arguments));
    };
    // The language's validation data goes to every rule run.
    const ValidationDataRef stage_data = data.stages_of(slot, document->language()).validator_ref().data();
    ErasedRef erased;
    erased.pointer = stage_data.data;
    erased.type = stage_data.type;
    for (const auto& rule : rules) {
        BasicValidationContext context(*rule, *document, reporter, data.stop_token, erased);
        rule->run_document(context);
    }
    const std::int64_t cpu_now = cpu_start == 0 ? 0 : thread_cpu_now_ns();
    if (cpu_start != 0 && cpu_now != 0) data.validation_time[index] += static_cast<std::uint64_t>((cpu_now - cpu_start) / 1000);
}

std::size_t chunk_size(std::size_t rules, std::size_t documents) {
    const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
    if (documents >= processors) return std::max<std::size_t>(1, rules / 4);
    return std::max<std::size_t>(1, rules / processors / 2);
}

} // namespace

void Pipeline::ScheduleBuilder::prepare_rules(ScheduleData& data, const StringID& language) {
    ValidationStage& validator = data.stages_of(language).validator_ref();
    auto& entry = data.validation_rules.at(language);
    RuleSorter sorter(data.options.validation_timing, entry.first);
    validator.run(sorter, data.stop_token);
}

void Pipeline::ScheduleBuilder::validate_document(ScheduleData& data, const basic_shared_document_t& handle,
                                                  std::uint64_t index) {
    if (!data.validation_started.exchange(true)) {
        data.validation_start_time = steady_now_ns();
        trace(data, "Validation started");
    }
    if (handle->build_state() == BuildState::Validated && !data.options.force_revalidation) return;
    SharedMutexRef mutex = handle.mutex;
    std::shared_lock lock(mutex);
    const Ref<BasicDocument>& document = handle.document;
    if (is_ide_scheme_url(document->url())) return;

    const auto& rules = data.validation_rules.at(document->language()).first;
    const std::size_t r = rules.element_rules.size();
    const std::size_t c = chunk_size(r, data.validate_list.size());
    trace(data, "Validating {}", fmt::ptr(document.get()));
    if (data.graph) data.graph->clear_links(WeakDocumentHandle(document.get()));

    std::vector<std::function<void()>> jobs;
    for (std::size_t s = 0; s < r; s += c) {
        std::span<const std::shared_ptr<ValidationRule>> chunk(rules.element_rules.data() + s, std::min(c, r - s));
        jobs.emplace_back([&data, &document, index, chunk] {
            Ref<BasicDocument> keep = document;
            run_rules(data, data.tls.current(), keep, index, chunk);
        });
    }
    data.executor ? data.executor->run_all(jobs) : [&] { for (auto& job : jobs) job(); }();
    trace(data, "Done validating {}", fmt::ptr(document.get()));
    if (rules.document_rules.empty()) finish_document_validation(data, document, index);
}

void Pipeline::ScheduleBuilder::finish_document_validation(ScheduleData& data, const Ref<BasicDocument>& document,
                                                           std::uint64_t index) {
    document->set_build_state(BuildState::Validated);
    gather_validation_diagnostics(data, index);
    data.pipeline->on_document_validated()(document,
                                           std::span<const Diagnostic>(data.diagnostics.at(index).validation));
    data.document_times.at(index).validate = static_cast<std::int64_t>(data.validation_time.at(index).load());
}

void Pipeline::ScheduleBuilder::gather_validation_diagnostics(ScheduleData& data, std::uint64_t index) {
    auto& validation = data.diagnostics.at(index).validation;
    if (!validation.empty()) return;
    for (auto& slot : data.tls.slots) {
        if (index >= slot->diagnostics.size()) continue;
        auto taken = std::move(slot->diagnostics[index]);
        slot->diagnostics[index].clear();
        for (auto& d : taken) validation.push_back(std::move(d));
    }
    sort_diagnostics(validation);
}

std::function<void()> Pipeline::ScheduleBuilder::validate_final(ScheduleData& data) {
    return [d = &data] {
        auto& data = *d;
        if (data.options.on_final_validation_begin) data.options.on_final_validation_begin();
        struct EndCall {
            ScheduleData& data;
            ~EndCall() {
                if (data.options.on_final_validation_end) data.options.on_final_validation_end();
            }
        } end_call{data};
        bool stopped = false;
        for (const std::uint64_t i : data.validate_indices) {
            const auto& handle = data.documents[i];
            auto& rules = data.validation_rules.at(handle->language()).first;
            if (rules.document_rules.empty()) continue;
            SharedMutexRef mutex = handle.mutex;
            std::shared_lock lock(mutex);
            if (is_ide_scheme_url(handle->url())) continue;
            run_rules(data, data.tls.at(0), handle.document, i, rules.document_rules);
            finish_document_validation(data, handle.document, i);
            lock.unlock();
            if (data.stop_token.stop_requested()) {
                stopped = true;
                break;
            }
        }
        if (stopped) return;
        trace(data, "Done validation");
        data.stage_times.validate =
            data.validation_start_time == 0 ? 0 : (steady_now_ns() - data.validation_start_time) / 1000;
        data.pipeline->on_validation_finished()(
            std::span<const basic_shared_document_t>(data.validate_list.data(), data.validate_list.size()));
        data.validate_list.clear();
        data.results_final = true;
    };
}

} // namespace radude
