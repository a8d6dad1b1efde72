// Running a schedule: the run task runs the task graph once, finishes what
// the graph left open (pending invalidation, the graph update, diagnostics
// not yet gathered), sets every document's state and hands back the result.

#include "radude/basic_parser/schedule_data.hpp"

#include <boost/system/system_error.hpp>

namespace radude {

// A run: the schedule with its start time and the promise of its result.
struct ScheduleRun {
    struct ControlBlock {
        Schedule schedule;
        std::int64_t start = 0;
        std::promise<ExecutionResult> promise;
    };

    static std::future<ExecutionResult> start(const Executor& executor, Schedule schedule, std::stop_token stop) {
        auto block = std::make_shared<ControlBlock>();
        block->schedule = std::move(schedule);
        block->start = steady_now_ns();
        auto future = block->promise.get_future();
        if (block->schedule.empty()) {
            ExecutionResult result;
            result.schedule = std::move(block->schedule);
            block->promise.set_value(std::move(result));
            return future;
        }
        auto& data = *block->schedule.data();
        data.stop_token = std::move(stop);
        data.results_final = false;
        data.executor = executor;
        initialize_slots(data, executor.num_workers(),
                         [executor] { return executor.this_worker_index().value_or(0); });
        for (const auto& d : data.documents) d->set_document_state(DocumentState::Building);
        executor.silent_async([executor, block] { run(executor, *block); });
        return future;
    }

    static void run(const Executor& executor, ControlBlock& block) {
        auto& data = *block.schedule.data();
        std::exception_ptr exception;
        // A stop requested before the run starts no task at all.
        if (!data.stop_token.stop_requested()) {
            GraphRun graph_run = executor.run(data.taskflow);
            std::stop_callback cancel(data.stop_token, [graph_run] { graph_run.cancel(); });
            if (executor.is_worker()) {
                executor.corun_until([&] { return graph_run.ready(); });
            } else {
                graph_run.wait();
            }
            exception = graph_run.exception();
        }

        for (auto& row : data.tasks) row = {};
        data.tasks.clear();
        data.parse_list.clear();
        data.link_list.clear();
        data.link_indices.clear();
        data.validate_list.clear();

        const bool invalidation_pending = !data.invalidation_set.empty();
        const bool graph_pending = data.graph && !data.graph_updated;
        std::future<void> follow_up;
        if (invalidation_pending || graph_pending) {
            ScheduleData* d = &data;
            follow_up = executor.async([d, invalidation_pending, graph_pending] {
                if (invalidation_pending) Pipeline::ScheduleBuilder::do_invalidate(*d);
                if (graph_pending) Pipeline::ScheduleBuilder::update_graph(*d);
            });
        }

        const bool cancelled = data.stop_token.stop_requested();
        DocumentState state = DocumentState::Error;
        if (cancelled) {
            state = DocumentState::Cancelled;
            exception = std::make_exception_ptr(boost::system::system_error(
                boost::system::errc::make_error_code(boost::system::errc::operation_canceled)));
        } else if (data.results_final) {
            state = DocumentState::Completed;
        }
        for (const auto& d : data.documents) d->set_document_state(state);
        if (!data.results_final) {
            for (std::uint64_t i = 0; i < data.documents.size(); ++i)
                Pipeline::ScheduleBuilder::gather_validation_diagnostics(data, i);
        }
        if (follow_up.valid()) {
            executor.wait(follow_up);
            try {
                follow_up.get();
            } catch (...) {
                // The follow-up's outcome does not change the run's result.
            }
        }

        ExecutionResult result;
        result.documents = std::move(data.documents);
        data.documents.clear();
        result.diagnostics = std::move(data.diagnostics);
        data.diagnostics.clear();
        result.times = std::move(data.document_times);
        data.document_times.clear();
        result.total_times = data.stage_times;
        result.total_times.total = block.start == 0 ? 0 : (steady_now_ns() - block.start) / 1000;
        result.exception = exception;

        data.tls.index = [] { return std::size_t{0}; };
        data.taskflow.clear();
        data.executor.reset();
        auto on_completed = std::move(data.options.on_completed);
        data.options.on_completed = nullptr;
        result.schedule = std::move(block.schedule);
        if (on_completed) on_completed(result, cancelled);
        block.promise.set_value(std::move(result));
    }
};

std::future<ExecutionResult> run_schedule(const Executor& executor, Schedule schedule, std::stop_token stop) {
    return ScheduleRun::start(executor, std::move(schedule), std::move(stop));
}

} // namespace radude
