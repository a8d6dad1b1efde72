#pragma once

// The entry of every build. A `Pipeline` holds the registered languages with
// the generators of their stages; `schedule` checks a request and turns it
// into a `Schedule`: a task graph of parse-and-index tasks, one invalidation
// task, the link stage (cache tasks, one semantic-analysis task over every
// document to link, the document-graph update) and the validation stage (a
// rule-preparation task per language, a validation task per document and a
// final task). `run_schedule` runs it on an `Executor` and hands back an
// `ExecutionResult` with every document's diagnostics and times.
//
// Failure convention: a language the pipeline does not know is a
// `ScheduleError` value; exceptions thrown by stages are kept in the run's
// result and rethrown only on request; a stop request leaves the documents
// Cancelled and stores an operation-cancelled error. Contract failures are
// kept for defects (a stage handed a document of another model).

#include "radude/basic_parser/diagnostic.hpp"
#include "radude/basic_parser/document.hpp"
#include "radude/basic_parser/document_graph.hpp"
#include "radude/core/executor.hpp"
#include "radude/basic_parser/pipeline_stages.hpp"
#include "radude/basic_parser/validation.hpp"

#include <radude/core/signal.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

namespace spdlog {
class logger;
}

namespace radude {

class Pipeline;
struct ScheduleData;
struct ExecutionResult;

/// A function that makes a fresh stage set of one language.
using StageGenerator = std::function<LanguageStages()>;

/// What one build is asked to do.
struct ScheduleDocuments {
    /// Documents to update: parsed and indexed unless already Indexed or
    /// further, then linked and validated as the cutoff allows.
    std::span<const basic_shared_document_t> documents = {};
    /// Documents whose dependencies changed: their sema results are dropped
    /// and they are linked and validated again.
    std::span<const basic_shared_document_t> invalidated = {};
    /// Documents carried along: locked during invalidation and linked again.
    std::span<const basic_shared_document_t> relinked = {};
    /// Documents being removed: never built; their index and AST are dropped
    /// and they leave the document graph.
    std::span<const basic_shared_document_t> deleted = {};
    /// When set, invalidation walks it downstream and a graph update follows
    /// semantic analysis.
    std::shared_ptr<DocumentGraph> graph = {};
};

struct ScheduleOptions {
    /// Cost threshold of validation rules to execute.
    ValidationTiming validation_timing = ValidationTiming::OnType;
    /// The last stage that runs.
    BuildState cutoff = BuildState::Validated;
    bool force_revalidation = false;
    bool attach_comments = false;
    /// Only documents of at least this tier are validated.
    DocumentTier validation_tier = DocumentTier::Project;
    /// Called once after every document is parsed, indexed or invalidated
    /// and before semantic analysis (only when the cutoff is at least Built).
    std::function<void()> on_indexed;
    std::function<void()> on_final_validation_begin;
    std::function<void()> on_final_validation_end;
    /// Called once with the result and whether the run was cancelled.
    std::function<void(ExecutionResult&, bool)> on_completed;
    /// Receives the trace messages of the build; none when empty.
    std::shared_ptr<spdlog::logger> logger;
};

/// Per-document CPU times in microseconds.
struct DocumentTimes {
    std::int64_t parse = 0;
    std::int64_t ast = 0;
    std::int64_t index = 0;
    /// The time of the whole batch the document was resolved in.
    std::int64_t sema = 0;
    std::int64_t validate = 0;
    /// The batch number the document was semantically resolved in.
    std::optional<std::uint32_t> sema_group;
};

/// Wall-clock totals of a run per stage, in microseconds.
struct StageTimes {
    std::int64_t ast = 0;
    std::int64_t sema = 0;
    std::int64_t validate = 0;
    std::int64_t total = 0;
};

/// Why a document takes part in invalidation.
enum class InvalidationKind : std::uint8_t { Downstream = 0, Locked = 1, Invalidated = 2, Changed = 3, Deleted = 4 };

/// One build of a set of documents; move-only. An empty schedule owns no data.
class Schedule {
public:
    Schedule();
    Schedule(Schedule&&) noexcept;
    Schedule& operator=(Schedule&&) noexcept;
    ~Schedule();

    /// A schedule owning fresh data in its initial state.
    static Schedule make_empty_schedule();
    [[nodiscard]] bool empty() const noexcept { return data_ == nullptr; }
    /// Every document of the last build, in registration order.
    [[nodiscard]] std::span<const basic_shared_document_t> documents() const noexcept;
    [[nodiscard]] ScheduleData* data() const noexcept { return data_.get(); }

private:
    friend class Pipeline;
    friend struct ScheduleRun;
    std::unique_ptr<ScheduleData> data_;
};

struct ScheduleError {
    ScheduleError(std::string message, std::optional<Schedule> input) noexcept
        : message(std::move(message)), input(std::move(input)) {}
    explicit ScheduleError(const std::string& message) : message(message) {}

    std::string message;
    std::optional<Schedule> input;
};

/// A schedule, or why there is none.
using ScheduleResult = std::variant<Schedule, ScheduleError>;

struct ExecutionResult {
    /// The schedule that ran, ready to be rebuilt and run again.
    std::optional<Schedule> schedule;
    /// Documents that were scheduled.
    std::vector<basic_shared_document_t> documents;
    std::vector<DiagnosticResults> diagnostics;
    std::vector<DocumentTimes> times;
    StageTimes total_times;
    std::exception_ptr exception;

    void rethrow_exception() const {
        if (exception) std::rethrow_exception(exception);
    }
};

/// The number of consecutive documents from `start` that are library or
/// external documents, not validated, without any diagnostic: the check
/// report folds them into one line.
std::size_t quiet_prefix_length(const ExecutionResult& result, std::size_t start);

class PipelineBuilder {
public:
    /// The first registration of a name wins.
    PipelineBuilder& add_language(StringID language, StageGenerator stages);
    [[nodiscard]] std::shared_ptr<Pipeline> build();

private:
    boost::unordered_flat_map<StringID, StageGenerator, std::hash<StringID>> languages_;
};

class Pipeline : public std::enable_shared_from_this<Pipeline> {
public:
    using DocumentsSignal = Signal<void(std::span<const basic_shared_document_t>)>;
    using DiagnosticsSignal = Signal<void(const Ref<BasicDocument>&, std::span<const Diagnostic>)>;
    using Generators = boost::unordered_flat_map<StringID, StageGenerator, std::hash<StringID>>;

    /// Once per run, when the parse stage ends: the documents it parsed.
    DocumentsSignal& on_parse_finished() const noexcept { return on_parse_finished_; }
    /// Per parsed document, under its exclusive lock, with its syntax
    /// diagnostics.
    DiagnosticsSignal& on_document_parsed() const noexcept { return on_document_parsed_; }
    /// Once per run, after the sema task released its locks.
    DocumentsSignal& on_sema_finished() const noexcept { return on_sema_finished_; }
    /// Per resolved document, under its exclusive lock.
    DiagnosticsSignal& on_document_resolved() const noexcept { return on_document_resolved_; }
    /// Once per run, by the final validation task unless a stop was requested.
    DocumentsSignal& on_validation_finished() const noexcept { return on_validation_finished_; }
    /// Per validated document, under its shared lock.
    DiagnosticsSignal& on_document_validated() const noexcept { return on_document_validated_; }

    ScheduleResult schedule(const ScheduleDocuments& documents, ScheduleOptions options) const;
    ScheduleResult schedule_into(Schedule input, const ScheduleDocuments& documents, ScheduleOptions options) const;

    /// The error text when the document's language has no stages here.
    [[nodiscard]] std::optional<std::string> check_languages(const basic_shared_document_t& document) const;
    [[nodiscard]] const Generators& generators() const noexcept { return generators_; }

    /// Builds schedules; its task bodies live beside it.
    struct ScheduleBuilder;

private:
    friend class PipelineBuilder;
    Pipeline() = default;
    std::optional<std::string> check_all(const ScheduleDocuments& documents) const;

    Generators generators_;
    // Connecting to a signal does not change what the pipeline builds.
    mutable DocumentsSignal on_parse_finished_;
    mutable DiagnosticsSignal on_document_parsed_;
    mutable DocumentsSignal on_sema_finished_;
    mutable DiagnosticsSignal on_document_resolved_;
    mutable DocumentsSignal on_validation_finished_;
    mutable DiagnosticsSignal on_document_validated_;
};

/// Starts a schedule on the pool; the future gets the result. A stop request
/// cancels the tasks that have not started yet.
std::future<ExecutionResult> run_schedule(const Executor& executor, Schedule schedule, std::stop_token stop);

/// Returns when the future is ready; a worker of the executor runs other
/// tasks meanwhile, any other thread blocks.
template <class Future>
void wait_on_executor(const Executor& executor, const Future& future) {
    executor.wait(future);
}

/// Whether the URL is one an editor shows under its own scheme (documents
/// that are never validated).
bool is_ide_scheme_url(const boost::urls::url_view_base& url) noexcept;
/// Whether the URL names no file: an editor scheme, "untitled", or only a
/// scheme (documents that are never indexed).
bool is_virtual_document_url(const boost::urls::url_view_base& url) noexcept;

} // namespace radude
