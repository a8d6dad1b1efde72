#pragma once

// The stage interfaces through which the pipeline drives a language: parse
// and build the AST, index exported names, keep a language cache fresh, scan
// dependencies, resolve names (sema) and validate. A language supplies one
// object per interface in a `LanguageStages` record, made anew by its
// generator for every per-thread slot of a schedule, so a stage object is
// never used by two threads at once.
//
// The pipeline calls stages only through the non-virtual entry points here,
// which first prove that each document belongs to the model the stage serves:
// a mismatch is a defect of the caller (a contract failure), never a user
// error.

#include "radude/basic_parser/ast_builder.hpp"
#include "radude/basic_parser/diagnostic.hpp"
#include "radude/basic_parser/document.hpp"
#include "radude/basic_parser/validation.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <typeinfo>
#include <utility>
#include <vector>

namespace radude {

class PipelineStage {
public:
    virtual ~PipelineStage() = default;
    /// The model traits the stage works on.
    [[nodiscard]] virtual const std::type_info& model_type() const noexcept = 0;
};

class ParserStage : public PipelineStage {
public:
    /// Parses the document's text into its syntax tree; no model check.
    virtual void parse(BasicDocument& document, const SourceFileBuildOptions& options, std::stop_token stop) = 0;
    /// Builds the document's AST (and model) from its syntax tree.
    void build_ast(BasicDocument& document, const SourceFileBuildOptions& options, std::stop_token stop);

protected:
    virtual void do_build_ast(BasicDocument& document, const SourceFileBuildOptions& options,
                              std::stop_token stop) = 0;
};

class IndexerStage : public PipelineStage {
public:
    /// Records the document's exported names in the build-wide index.
    void index(BasicDocument& document, std::stop_token stop);
    /// Drops what `index` recorded for the document.
    void invalidate(BasicDocument& document, std::stop_token stop);

protected:
    virtual void do_index(BasicDocument& document, std::stop_token stop) = 0;
    virtual void do_invalidate(BasicDocument& document, std::stop_token stop) = 0;
};

/// Where the sema stage sends a diagnostic: `position` is the document's
/// position in the span handed to `resolve`. Called only on the thread that
/// called `resolve`.
struct SemaReporter {
    using Function = void (*)(void* data, std::uint32_t position, DiagnosticArgs&& args, fmt::string_view format,
                              fmt::format_args arguments);
    void* data = nullptr;
    Function function = nullptr;

    void operator()(std::uint32_t position, DiagnosticArgs&& args, fmt::string_view format,
                    fmt::format_args arguments) const {
        function(data, position, std::move(args), format, arguments);
    }
    template <class... Args>
    void report(std::uint32_t position, DiagnosticArgs&& args, fmt::format_string<Args...> format,
                Args&&... arguments) const {
        (*this)(position, std::move(args), fmt::string_view(format), fmt::make_format_args(arguments...));
    }
};

class SemaStage : public PipelineStage {
public:
    /// Resolves the documents together (their references may form cycles);
    /// the caller holds every document's exclusive lock.
    void resolve(std::span<const Ref<BasicDocument>> documents, SemaReporter reporter, std::stop_token stop);
    /// Drops the document's semantic results.
    void invalidate(BasicDocument& document, std::stop_token stop);

protected:
    virtual void do_resolve(std::span<const Ref<BasicDocument>> documents, SemaReporter reporter,
                            std::stop_token stop) = 0;
    virtual void do_invalidate(BasicDocument& document, std::stop_token stop) = 0;
};

/// The receiver of the rules a validation stage hands out for one build.
class ValidationExecutor {
public:
    explicit ValidationExecutor(ValidationTiming timing) noexcept : timing_(timing) {}
    virtual ~ValidationExecutor() = default;
    virtual void accept(std::shared_ptr<ValidationRule> rule) = 0;
    [[nodiscard]] ValidationTiming timing() const noexcept { return timing_; }

private:
    ValidationTiming timing_;
};

/// A typed pointer to the data a validation stage attaches to every
/// validation context.
struct ValidationDataRef {
    const void* data = nullptr;
    const std::type_info* type = nullptr;
};

class ValidationStage : public PipelineStage {
public:
    /// The stage's validation data; a plain integer zero unless overridden.
    [[nodiscard]] virtual ValidationDataRef data() const noexcept;
    /// Hands every rule selected by the executor's timing to the executor.
    virtual void run(ValidationExecutor& executor, std::stop_token stop) = 0;
};

class CacheStage : public PipelineStage {
public:
    /// Brings the language's cache up to date for a link generation.
    void update(std::uint64_t generation, std::stop_token stop) { do_update(generation, std::move(stop)); }

protected:
    virtual void do_update(std::uint64_t generation, std::stop_token stop) = 0;
};

class DependencyScanStage : public PipelineStage {
public:
    std::vector<DocumentID> scan(const BasicDocument& document, std::stop_token stop);

protected:
    virtual std::vector<DocumentID> do_scan(const BasicDocument& document, std::stop_token stop) = 0;
};

/// The stage objects of one language for one thread. The parser, indexer,
/// sema and validator stages are mandatory; cache and dependency scanner may
/// be absent.
class LanguageStages {
public:
    LanguageStages() = default;
    LanguageStages(std::shared_ptr<ParserStage> parser, std::shared_ptr<IndexerStage> indexer,
                   std::shared_ptr<CacheStage> cache, std::shared_ptr<DependencyScanStage> dependency_scanner,
                   std::shared_ptr<SemaStage> sema, std::shared_ptr<ValidationStage> validator)
        : parser_(std::move(parser)), indexer_(std::move(indexer)), cache_(std::move(cache)),
          dependency_scanner_(std::move(dependency_scanner)), sema_(std::move(sema)),
          validator_(std::move(validator)) {}

    [[nodiscard]] std::shared_ptr<ParserStage> parser() const;
    [[nodiscard]] std::shared_ptr<IndexerStage> indexer() const;
    [[nodiscard]] std::shared_ptr<CacheStage> cache() const { return cache_; }
    [[nodiscard]] std::shared_ptr<DependencyScanStage> dependency_scanner() const { return dependency_scanner_; }
    [[nodiscard]] std::shared_ptr<SemaStage> sema() const;
    [[nodiscard]] std::shared_ptr<ValidationStage> validator() const;

    /// The stages without a new reference, for the pipeline's own tasks.
    [[nodiscard]] ParserStage& parser_ref() const;
    [[nodiscard]] IndexerStage& indexer_ref() const;
    [[nodiscard]] SemaStage& sema_ref() const;
    [[nodiscard]] ValidationStage& validator_ref() const;
    [[nodiscard]] CacheStage* cache_ptr() const noexcept { return cache_.get(); }

private:
    std::shared_ptr<ParserStage> parser_;
    std::shared_ptr<IndexerStage> indexer_;
    std::shared_ptr<CacheStage> cache_;
    std::shared_ptr<DependencyScanStage> dependency_scanner_;
    std::shared_ptr<SemaStage> sema_;
    std::shared_ptr<ValidationStage> validator_;
};

} // namespace radude
