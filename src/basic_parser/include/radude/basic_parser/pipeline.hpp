#pragma once

// The entry of every build: a `Pipeline` holds the registered languages with
// their stages; `schedule` checks a request and turns it into a `Schedule`,
// which `run_schedule` runs on an `Executor`.

#include "radude/basic_parser/diagnostic.hpp"
#include "radude/basic_parser/document.hpp"
#include "radude/basic_parser/executor.hpp"

#include <radude/core/signal.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <chrono>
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

namespace radude {

class Pipeline;
struct ScheduleData;
struct ExecutionResult;

/// The stages a language runs; a stage left empty is skipped.
struct LanguageStages {
    /// Parses a document and builds its AST (the document is locked
    /// exclusively by the caller); leaves it `Parsed` and returns its
    /// syntax diagnostics.
    std::function<std::vector<Diagnostic>(BasicDocument&, const std::stop_token&)> parse;
};
using StageGenerator = std::function<LanguageStages()>;

struct ScheduleDocuments {
    std::span<const basic_shared_document_t> documents;
    std::span<const basic_shared_document_t> invalidated;
};

struct ScheduleOptions {
    /// The last stage that runs.
    BuildState cutoff = BuildState::Validated;
    bool force_revalidation = false;
    bool attach_comments = false;
    DocumentTier validation_tier = DocumentTier::Project;
    /// Called once with the result and whether the run was cancelled.
    std::function<void(ExecutionResult&, bool)> on_completed;
};

/// One build of a set of documents; move-only. An empty schedule has no
/// pipeline.
class Schedule {
public:
    Schedule();
    Schedule(Schedule&&) noexcept;
    Schedule& operator=(Schedule&&) noexcept;
    ~Schedule();

    static Schedule make_empty_schedule();
    [[nodiscard]] bool empty() const noexcept;
    [[nodiscard]] std::span<const basic_shared_document_t> documents() const noexcept;

private:
    friend class Pipeline;
    friend class Executor;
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
    std::optional<Schedule> schedule;
    std::vector<basic_shared_document_t> documents;
    std::chrono::microseconds total_time{0};
    std::exception_ptr exception;

    void rethrow_exception() const {
        if (exception) std::rethrow_exception(exception);
    }
};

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

    /// Once per run, when the parse stage ends: the documents it parsed.
    DocumentsSignal& on_parse_finished() const noexcept { return on_parse_finished_; }
    /// Per parsed document, under its exclusive lock, with its syntax
    /// diagnostics.
    DiagnosticsSignal& on_document_parsed() const noexcept { return on_document_parsed_; }
    DocumentsSignal& on_sema_finished() const noexcept { return on_sema_finished_; }
    DiagnosticsSignal& on_document_resolved() const noexcept { return on_document_resolved_; }
    DocumentsSignal& on_validation_finished() const noexcept { return on_validation_finished_; }
    DiagnosticsSignal& on_document_validated() const noexcept { return on_document_validated_; }

    ScheduleResult schedule(ScheduleDocuments documents, ScheduleOptions options) const;
    ScheduleResult schedule_into(Schedule input, ScheduleDocuments documents, ScheduleOptions options) const;

    /// The error text when the document's language has no stages here.
    [[nodiscard]] std::optional<std::string> check_languages(const basic_shared_document_t& document) const;
    [[nodiscard]] const LanguageStages* stages(const StringID& language) const;

private:
    friend class PipelineBuilder;
    Pipeline() = default;
    std::optional<std::string> check_all(const ScheduleDocuments& documents) const;
    Schedule schedule_unchecked(Schedule schedule, ScheduleDocuments documents, ScheduleOptions options) const;

    boost::unordered_flat_map<StringID, StageGenerator, std::hash<StringID>> generators_;
    boost::unordered_flat_map<StringID, LanguageStages, std::hash<StringID>> stages_;
    // Connecting to a signal does not change what the pipeline builds.
    mutable DocumentsSignal on_parse_finished_;
    mutable DiagnosticsSignal on_document_parsed_;
    mutable DocumentsSignal on_sema_finished_;
    mutable DiagnosticsSignal on_document_resolved_;
    mutable DocumentsSignal on_validation_finished_;
    mutable DiagnosticsSignal on_document_validated_;
};

/// Starts a schedule on the pool; the future gets the result.
std::future<ExecutionResult> run_schedule(const Executor& executor, Schedule schedule, std::stop_token stop);

} // namespace radude
