// The KerML and SysML pipeline stages and their registration.

#include "radude/sysml.sema/stages.hpp"

#include "radude/sysml.sema/sema_reset.hpp"

#include <radude/sysml.model/exports.hpp>
#include <radude/sysml.model/traits.hpp>

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <vector>

namespace radude::sysml {

namespace {

const std::type_info& sysml_model() noexcept { return typeid(SysMLTraits); }

const StringID& kerml_id() {
    static const StringID id("kerml");
    return id;
}
const StringID& sysml_id() {
    static const StringID id("sysml");
    return id;
}

template <class T>
std::shared_ptr<T> non_null(std::shared_ptr<T> pointer) {
    RADUDE_PRECONDITION(pointer != nullptr);
    return pointer;
}

void check_library(const Library& lib) {
    std::visit([](const auto& pointer) { RADUDE_PRECONDITION(pointer != nullptr); }, lib);
}

}  // namespace

// ---------------------------------------------------------------- parser

Parser::Parser(ModelLanguage language) : language_(language), builder_(language) {}

const std::type_info& Parser::model_type() const noexcept { return sysml_model(); }

void Parser::parse(BasicDocument&, const SourceFileBuildOptions&, std::stop_token) {
    // The build brings the syntax tree up to date itself.
}

void Parser::do_build_ast(BasicDocument& document, const SourceFileBuildOptions& options, std::stop_token stop) {
    auto& model = static_cast<GeneratedDocument&>(document);
    // A rebuild starts from an empty model: links and tables of the last
    // build go first.
    model.release_parse_links();
    if (auto* tables = model.parse_result()) tables->clear();
    model.clear();
    builder_.build(model, options, std::move(stop));
}

// ---------------------------------------------------------------- indexer

const std::type_info& Indexer::model_type() const noexcept { return sysml_model(); }

void Indexer::do_index(BasicDocument& document, std::stop_token) {
    collect_exports(static_cast<GeneratedDocument&>(document));
    index_->insert(document);
}

void Indexer::do_invalidate(BasicDocument& document, std::stop_token) { index_->erase(document); }

// ---------------------------------------------------------------- sema

Sema::Sema(std::shared_ptr<StaticIndex> index, Library lib)
    : linker_(std::move(index)), lib_(std::move(lib)), worker_(std::make_unique<AstWorker>()) {}

Sema::~Sema() = default;

const std::type_info& Sema::model_type() const noexcept { return sysml_model(); }

void Sema::do_resolve(std::span<const Ref<BasicDocument>> documents, SemaReporter reporter, std::stop_token stop) {
    boost::container::small_vector<GeneratedDocument*, 64> models;
    for (const auto& document : documents) {
        RADUDE_PRECONDITION(document.get() != nullptr);
        models.push_back(static_cast<GeneratedDocument*>(document.get()));
    }
    // A fixed order of documents keeps every choice of the analysis
    // independent of how the pipeline happened to hand them over; the
    // reporter is told each document's position in the span it passed.
    std::vector<std::uint32_t> order(models.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return models[a]->url().buffer() < models[b]->url().buffer();
    });
    std::vector<GeneratedDocument*> sorted;
    for (auto i : order) sorted.push_back(models[i]);
    struct Remap {
        SemaReporter inner;
        const std::vector<std::uint32_t>* order;
        static void forward(void* self, std::uint32_t position, DiagnosticArgs&& args, fmt::string_view format,
                            fmt::format_args arguments) {
            auto& remap = *static_cast<Remap*>(self);
            remap.inner(remap.order->at(position), std::move(args), format, arguments);
        }
    } remap{reporter, &order};
    SemaReporter sorted_reporter{&remap, &Remap::forward};
    if (reporter.function == nullptr) sorted_reporter = {};
    with_library_shared(lib_, [&](const stdlib::Cached& cached) {
        worker_->run({&linker_, &cached, sorted_reporter}, sorted, stop);
    });
}

void Sema::do_invalidate(BasicDocument& document, std::stop_token) {
    sema_reset(static_cast<GeneratedDocument&>(document));
}

// ---------------------------------------------------------------- validator

Validator::Validator(std::shared_ptr<ModelValidationRegistry> registry, Library lib,
                     std::shared_ptr<StaticIndex> index)
    : registry_(std::move(registry)), lib_(std::move(lib)) {
    data_.static_index = std::move(index);
    data_.lib = with_library_shared(lib_, [](const stdlib::Cached& cached) { return &cached; });
}

const std::type_info& Validator::model_type() const noexcept { return sysml_model(); }

ValidationDataRef Validator::data() const noexcept { return {&data_, &typeid(ValidationData)}; }

void Validator::run(ValidationExecutor& executor, std::stop_token) {
    if (!registry_) return;
    auto mutex = registry_->mutex();
    mutex.lock_shared();
    try {
        registry_->run_rules(executor.timing(), [&](const std::shared_ptr<ValidationRule>& rule) { executor.accept(rule); });
    } catch (...) {
        mutex.unlock_shared();
        throw;
    }
    mutex.unlock_shared();
}

// ---------------------------------------------------------------- cache

Cache::Cache(std::shared_ptr<detail::CacheState> state, std::shared_ptr<StaticIndex> index, Library lib)
    : state_(std::move(state)), index_(std::move(index)), lib_(std::move(lib)) {
    const bool complete = with_library_shared(lib_, [](const stdlib::Cached& cached) { return cached.all_complete(); });
    if (complete) state_->valid.store(true);
}

const std::type_info& Cache::model_type() const noexcept { return sysml_model(); }

void Cache::do_update(std::uint64_t generation, std::stop_token) {
    if (state_->valid.load()) return;
    bool expected = false;
    if (!state_->refreshing.compare_exchange_strong(expected, true)) return;
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag.store(false); }
    } done{state_->refreshing};
    if (last_generation_.exchange(generation) == generation) return;
    const bool complete = with_library_exclusive(lib_, [&](stdlib::Cached& cached) { return cached.update(*index_); });
    state_->valid.store(complete);
}

// ---------------------------------------------------------------- registration

StagesGenerator::StagesGenerator(bool kerml, std::shared_ptr<detail::CacheState> cache_state,
                                 std::shared_ptr<StaticIndex> static_index, Library lib,
                                 std::shared_ptr<ModelValidationRegistry> validation_registry)
    : kerml_(kerml), cache_state_(non_null(std::move(cache_state))), static_index_(non_null(std::move(static_index))),
      lib_(std::move(lib)), validation_registry_(std::move(validation_registry)) {
    check_library(lib_);
}

LanguageStages StagesGenerator::operator()() const {
    check_library(lib_);
    auto parser = std::make_shared<Parser>(kerml_ ? ModelLanguage::KerML : ModelLanguage::SysML);
    auto indexer = std::make_shared<Indexer>(static_index_);
    auto cache = std::make_shared<Cache>(cache_state_, static_index_, lib_);
    auto sema = std::make_shared<Sema>(static_index_, lib_);
    auto validator = std::make_shared<Validator>(validation_registry_, lib_, static_index_);
    return LanguageStages(std::move(parser), std::move(indexer), std::move(cache), nullptr, std::move(sema),
                          std::move(validator));
}

std::shared_ptr<Pipeline> make_pipeline(PipelineOptions options) {
    auto state = std::make_shared<detail::CacheState>();
    StagesGenerator kerml(true, state, options.static_index, options.lib, options.kerml_registry);
    StagesGenerator sysml(false, state, options.static_index, options.lib, options.sysml_registry);
    return PipelineBuilder().add_language(kerml_id(), kerml).add_language(sysml_id(), sysml).build();
}

std::pair<StagesGenerator, StagesGenerator> make_stages_generators(
    Library lib, std::shared_ptr<ModelValidationRegistry> kerml_registry,
    std::shared_ptr<ModelValidationRegistry> sysml_registry) {
    auto state = std::make_shared<detail::CacheState>();
    auto index = std::make_shared<StaticIndex>();
    return {StagesGenerator(true, state, index, lib, std::move(kerml_registry)),
            StagesGenerator(false, state, index, lib, std::move(sysml_registry))};
}

std::pair<StagesGenerator, StagesGenerator> make_stages_generators() {
    return make_stages_generators(std::make_shared<CacheMutex>());
}

}  // namespace radude::sysml
