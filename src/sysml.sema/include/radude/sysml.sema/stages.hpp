#pragma once
// The pipeline stages of the KerML and SysML languages and their
// registration: parse and build the model, index the top-level names,
// resolve references, hand out validation rules and keep the
// standard-library cache filled. Both languages share one model, so both
// registrations use the same stage classes and differ only in the grammar.

#include "radude/sysml.sema/ast_worker.hpp"
#include "radude/sysml.sema/linker.hpp"

#include <radude/basic_parser/pipeline.hpp>
#include <radude/basic_parser/validation.hpp>
#include <radude/sysml.parser/model_builder.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <utility>
#include <variant>

namespace radude::sysml {

/// The library cache shared by the stages of several threads, with its
/// reader-writer lock.
struct CacheMutex {
    stdlib::Cached cached;
    std::shared_mutex mutex;
};
/// The library cache of single-threaded use: no lock.
struct CacheHolder {
    stdlib::Cached cached;
};
/// The library cache a pipeline uses; the first form is the normal one.
using Library = std::variant<std::shared_ptr<CacheMutex>, std::shared_ptr<CacheHolder>>;

/// Calls `f(const stdlib::Cached&)` under the library's shared lock.
template <class F>
decltype(auto) with_library_shared(const Library& library, F&& f) {
    if (const auto* shared = std::get_if<0>(&library)) {
        std::shared_lock lock((*shared)->mutex);
        return f(std::as_const((*shared)->cached));
    }
    return f(std::as_const(std::get<1>(library)->cached));
}
/// Calls `f(stdlib::Cached&)` under the library's exclusive lock.
template <class F>
decltype(auto) with_library_exclusive(const Library& library, F&& f) {
    if (const auto* shared = std::get_if<0>(&library)) {
        std::unique_lock lock((*shared)->mutex);
        return f((*shared)->cached);
    }
    return f(std::get<1>(library)->cached);
}

struct PipelineOptions {
    /// The top-level names of every indexed document; consulted for a name
    /// only after every enclosing scope failed.
    std::shared_ptr<StaticIndex> static_index = std::make_shared<StaticIndex>();
    Library lib = std::make_shared<CacheMutex>();
    /// Rules run on "kerml" and on "sysml" documents; none when empty.
    std::shared_ptr<ModelValidationRegistry> kerml_registry;
    std::shared_ptr<ModelValidationRegistry> sysml_registry;
};

/// What validation rules of these languages read besides the model.
struct ValidationData {
    const stdlib::Cached* lib = nullptr;
    std::shared_ptr<StaticIndex> static_index;
};

namespace detail {
/// Shared by the cache stages of both languages of one pipeline.
struct CacheState {
    /// The library cache is complete.
    std::atomic<bool> valid{false};
    /// One cache stage is refilling the library cache.
    std::atomic<bool> refreshing{false};
};
}  // namespace detail

class Parser final : public ParserStage {
public:
    explicit Parser(ModelLanguage language);
    [[nodiscard]] const std::type_info& model_type() const noexcept override;
    void parse(BasicDocument& document, const SourceFileBuildOptions& options, std::stop_token stop) override;

protected:
    void do_build_ast(BasicDocument& document, const SourceFileBuildOptions& options, std::stop_token stop) override;

private:
    ModelLanguage language_;
    ModelBuilder builder_;
};

class Indexer final : public IndexerStage {
public:
    explicit Indexer(std::shared_ptr<StaticIndex> index) : index_(std::move(index)) {}
    [[nodiscard]] const std::type_info& model_type() const noexcept override;

protected:
    void do_index(BasicDocument& document, std::stop_token stop) override;
    void do_invalidate(BasicDocument& document, std::stop_token stop) override;

private:
    std::shared_ptr<StaticIndex> index_;
};

class Sema final : public SemaStage {
public:
    Sema(std::shared_ptr<StaticIndex> index, Library lib);
    ~Sema() override;
    [[nodiscard]] const std::type_info& model_type() const noexcept override;
    [[nodiscard]] Linker& linker() noexcept { return linker_; }

protected:
    void do_resolve(std::span<const Ref<BasicDocument>> documents, SemaReporter reporter,
                    std::stop_token stop) override;
    void do_invalidate(BasicDocument& document, std::stop_token stop) override;

private:
    Linker linker_;
    Library lib_;
    std::unique_ptr<AstWorker> worker_;
};

class Validator final : public ValidationStage {
public:
    Validator(std::shared_ptr<ModelValidationRegistry> registry, Library lib, std::shared_ptr<StaticIndex> index);
    [[nodiscard]] const std::type_info& model_type() const noexcept override;
    [[nodiscard]] ValidationDataRef data() const noexcept override;
    void run(ValidationExecutor& executor, std::stop_token stop) override;

private:
    std::shared_ptr<ModelValidationRegistry> registry_;
    Library lib_;
    ValidationData data_;
};

class Cache final : public CacheStage {
public:
    Cache(std::shared_ptr<detail::CacheState> state, std::shared_ptr<StaticIndex> index, Library lib);
    [[nodiscard]] const std::type_info& model_type() const noexcept override;

protected:
    void do_update(std::uint64_t generation, std::stop_token stop) override;

private:
    std::shared_ptr<detail::CacheState> state_;
    std::shared_ptr<StaticIndex> index_;
    Library lib_;
    std::atomic<std::uint64_t> last_generation_{~std::uint64_t{0}};
};

/// Makes the stage set of one language; copies share the index, the
/// library, the cache state and the registry.
class StagesGenerator {
public:
    StagesGenerator(bool kerml, std::shared_ptr<detail::CacheState> cache_state,
                    std::shared_ptr<StaticIndex> static_index, Library lib,
                    std::shared_ptr<ModelValidationRegistry> validation_registry);
    LanguageStages operator()() const;

    [[nodiscard]] bool kerml() const noexcept { return kerml_; }
    [[nodiscard]] const std::shared_ptr<StaticIndex>& static_index() const noexcept { return static_index_; }
    [[nodiscard]] const Library& lib() const noexcept { return lib_; }

private:
    bool kerml_;
    std::shared_ptr<detail::CacheState> cache_state_;
    std::shared_ptr<StaticIndex> static_index_;
    Library lib_;
    std::shared_ptr<ModelValidationRegistry> validation_registry_;
};

/// A pipeline that knows the languages "kerml" and "sysml".
std::shared_ptr<Pipeline> make_pipeline(PipelineOptions options = {});
/// The two generators (KerML first) without a pipeline, with a fresh index.
std::pair<StagesGenerator, StagesGenerator> make_stages_generators(
    Library lib, std::shared_ptr<ModelValidationRegistry> kerml_registry = {},
    std::shared_ptr<ModelValidationRegistry> sysml_registry = {});
std::pair<StagesGenerator, StagesGenerator> make_stages_generators();

}  // namespace radude::sysml
