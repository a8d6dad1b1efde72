#include "radude/basic_parser/pipeline.hpp"

#include <boost/system/system_error.hpp>
#include <fmt/format.h>

namespace radude {

struct ScheduleData {
    std::shared_ptr<const Pipeline> pipeline;
    ScheduleOptions options;
    std::vector<basic_shared_document_t> documents;
    std::vector<basic_shared_document_t> invalidated;
    /// The documents given a parse task.
    std::vector<basic_shared_document_t> parsed;
    TaskGraph graph;
    std::atomic<bool> completed{false};
    std::stop_token stop;
};

Schedule::Schedule() = default;
Schedule::Schedule(Schedule&&) noexcept = default;
Schedule& Schedule::operator=(Schedule&&) noexcept = default;
Schedule::~Schedule() = default;

Schedule Schedule::make_empty_schedule() {
    Schedule s;
    s.data_ = std::make_unique<ScheduleData>();
    return s;
}

bool Schedule::empty() const noexcept { return !data_ || !data_->pipeline; }

std::span<const basic_shared_document_t> Schedule::documents() const noexcept {
    if (!data_) return {};
    return data_->documents;
}

PipelineBuilder& PipelineBuilder::add_language(StringID language, StageGenerator stages) {
    languages_.try_emplace(std::move(language), std::move(stages));
    return *this;
}

std::shared_ptr<Pipeline> PipelineBuilder::build() {
    std::shared_ptr<Pipeline> pipeline(new Pipeline());
    for (auto& [language, generator] : languages_) pipeline->stages_.emplace(language, generator());
    pipeline->generators_ = std::move(languages_);
    languages_.clear();
    return pipeline;
}

const LanguageStages* Pipeline::stages(const StringID& language) const {
    auto it = stages_.find(language);
    return it == stages_.end() ? nullptr : &it->second;
}

std::optional<std::string> Pipeline::check_languages(const basic_shared_document_t& document) const {
    const StringID language = document->language();
    if (generators_.contains(language)) return std::nullopt;
    std::string supported;
    for (const auto& [id, _] : generators_) {
        if (!supported.empty()) supported += "', '";
        supported += id.view();
    }
    return document.read([&](const BasicDocument& d) {
        return fmt::format("Cannot create a schedule because language '{}' is not supported by the pipeline. "
                           "Supported languages are: '{}'. While scheduling {}.",
                           language.view(), supported, std::string_view(d.url().buffer()));
    });
}

std::optional<std::string> Pipeline::check_all(const ScheduleDocuments& documents) const {
    for (auto list : {documents.documents, documents.invalidated}) {
        for (const auto& d : list) {
            if (auto message = check_languages(d)) return message;
        }
    }
    return std::nullopt;
}

ScheduleResult Pipeline::schedule(ScheduleDocuments documents, ScheduleOptions options) const {
    if (auto message = check_all(documents)) return ScheduleError(std::move(*message), std::nullopt);
    return schedule_unchecked(Schedule::make_empty_schedule(), documents, std::move(options));
}

ScheduleResult Pipeline::schedule_into(Schedule input, ScheduleDocuments documents, ScheduleOptions options) const {
    if (auto message = check_all(documents)) return ScheduleError(std::move(*message), std::move(input));
    if (!input.data_) input = Schedule::make_empty_schedule();
    return schedule_unchecked(std::move(input), documents, std::move(options));
}

Schedule Pipeline::schedule_unchecked(Schedule schedule, ScheduleDocuments documents, ScheduleOptions options) const {
    auto& data = *schedule.data_;
    data.pipeline = shared_from_this();
    data.options = std::move(options);
    data.graph.clear();
    data.documents.assign(documents.documents.begin(), documents.documents.end());
    data.invalidated.assign(documents.invalidated.begin(), documents.invalidated.end());

    for (const auto& doc : data.invalidated) {
        data.graph.emplace([doc] {
            doc.write([](BasicDocument& d) {
                d.release_links();
                d.set_build_state(BuildState::Changed);
            });
        });
    }
    const bool parse = data.options.cutoff >= BuildState::Parsed;
    data.parsed.clear();
    std::vector<TaskGraph::Task> parse_tasks;
    for (const auto& doc : data.documents) {
        const auto* language = stages(doc->language());
        if (!parse || !language || !language->parse || doc->build_state() >= BuildState::Parsed) continue;
        data.parsed.push_back(doc);
        auto* data_ptr = &data;
        parse_tasks.push_back(data.graph.emplace([this, doc, language, data_ptr] {
            if (data_ptr->stop.stop_requested()) return;
            doc.write([&](BasicDocument& d) {
                auto diagnostics = language->parse(d, data_ptr->stop);
                on_document_parsed_(doc.document, diagnostics);
            });
        }));
    }
    if (!parse_tasks.empty()) {
        auto* data_ptr = &data;
        auto finished = data.graph.emplace([this, data_ptr] {
            if (!data_ptr->stop.stop_requested()) on_parse_finished_(data_ptr->parsed);
        });
        for (auto& t : parse_tasks) finished.succeed(t);
    }
    return schedule;
}

// A run: the schedule with its start time and the promise of its result.
struct ScheduleRun {
    static std::future<ExecutionResult> start(const Executor& executor, Schedule schedule, std::stop_token stop) {
        struct Block {
            Schedule schedule;
            std::chrono::steady_clock::time_point start;
            std::promise<ExecutionResult> promise;
        };
        auto block = std::make_shared<Block>();
        block->schedule = std::move(schedule);
        block->start = std::chrono::steady_clock::now();
        auto future = block->promise.get_future();
        if (block->schedule.empty()) {
            ExecutionResult result;
            result.schedule = std::move(block->schedule);
            block->promise.set_value(std::move(result));
            return future;
        }
        auto& data = *block->schedule.data_;
        data.completed.store(false);
        data.stop = std::move(stop);
        for (const auto& d : data.documents) d->set_document_state(DocumentState::Building);
        executor.silent_async([executor, block] {
            auto& data = *block->schedule.data_;
            auto run = executor.run(data.graph);
            std::stop_callback cancel(data.stop, [run] { run.cancel(); });
            run.wait();
            ExecutionResult result;
            result.exception = run.exception();
            const bool cancelled = data.stop.stop_requested();
            if (!result.exception && !cancelled) data.completed.store(true);
            DocumentState state = DocumentState::Error;
            if (cancelled) {
                state = DocumentState::Cancelled;
                result.exception = std::make_exception_ptr(
                    boost::system::system_error(boost::system::errc::make_error_code(boost::system::errc::operation_canceled)));
            } else if (data.completed.load()) {
                state = DocumentState::Completed;
            }
            for (const auto& d : data.documents) d->set_document_state(state);
            result.documents = std::move(data.documents);
            data.documents.clear();
            data.graph.clear();
            result.total_time = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - block->start);
            auto on_completed = std::move(data.options.on_completed);
            result.schedule = std::move(block->schedule);
            if (on_completed) on_completed(result, cancelled);
            block->promise.set_value(std::move(result));
        });
        return future;
    }
};

std::future<ExecutionResult> run_schedule(const Executor& executor, Schedule schedule, std::stop_token stop) {
    return ScheduleRun::start(executor, std::move(schedule), std::move(stop));
}

} // namespace radude
