// Building Parsed documents for the whole standard library through the
// schedule entry, on one worker and on all of them, in the same run.
//
// Until the model grammars are in the build, the JSON test grammar stands in
// for them: every standard-library text is parsed and walked by the
// source-file builder with it (most of the text then lands in error nodes,
// so the error-reporting path is exercised heavily).

#include "radude/basic_parser/ast_builder.hpp"
#include "radude/basic_parser/pipeline.hpp"

#include <radude/core/fs/path.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <shared_mutex>
#include <sstream>
#include <thread>

extern "C" const TSLanguage* tree_sitter_json();

namespace radude {
namespace {

struct BenchTraits {};

class BenchDocument : public BasicDocument {
public:
    BenchDocument(DocumentOptions options, std::shared_ptr<const std::string> text)
        : BasicDocument(std::move(options)), text(std::move(text)) {}
    const std::type_info& model_type() const noexcept override { return typeid(BenchTraits); }
    SharedMutexRef mutex() const noexcept override { return SharedMutexRef::of(mutex_); }

    std::shared_ptr<const std::string> text;
    std::vector<std::unique_ptr<BasicAstNode>> nodes;
    std::vector<Diagnostic> diagnostics;

protected:
    void release_nodes() override { nodes.clear(); }

private:
    mutable std::shared_mutex mutex_;
};

constexpr std::string_view kTypes[] = {"document", "object", "pair", "array", "string", "number"};
constexpr std::string_view kFields[] = {"key", "value"};

const LanguageTables& tables() {
    static const LanguageTables t = [] {
        tree_sitter::LanguageRef language(tree_sitter_json());
        LanguageTablesOptions options;
        options.types = kTypes;
        options.fields = kFields;
        options.special = special_symbols(language, "comment", "comment", "{", std::nullopt);
        return LanguageTables(std::move(language), options);
    }();
    return t;
}

void parse_stage(BasicDocument& base, const std::stop_token& stop) {
    thread_local SourceFileBuilder builder(tables());
    auto& doc = static_cast<BenchDocument&>(base);
    builder.begin(Ref<BasicDocument>(doc), *doc.text, 1, {collecting_reporter(doc.diagnostics)});
    run_builder(
        builder,
        [&](SourceFileBuilder& b, BuildFrame& frame) {
            BasicAstNode* owner = frame.parent;
            if (auto type = b.symbol_type(frame.cst)) {
                doc.nodes.push_back(std::make_unique<BasicAstNode>(doc, type->type));
                doc.nodes.back()->set_parent(frame.parent);
                frame.node = owner = doc.nodes.back().get();
            }
            for (const auto& child : b.children(frame.cst, owner)) b.push(owner, child);
        },
        stop);
    builder.finish();
}

struct Sources {
    std::vector<std::pair<boost::urls::url, std::shared_ptr<const std::string>>> files;
    std::size_t bytes = 0;
};

const Sources& stdlib() {
    static const Sources sources = [] {
        Sources s;
        const std::filesystem::path root = RADUDE_SHARED_DIR "/stdlib/sysml.library";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            const auto ext = entry.path().extension();
            if (ext != ".sysml" && ext != ".kerml") continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            s.bytes += text.str().size();
            s.files.emplace_back(fs::uri_from_path(entry.path()), std::make_shared<const std::string>(text.str()));
        }
        return s;
    }();
    return sources;
}

void BM_BuildStandardLibrary(benchmark::State& state) {
    const auto& sources = stdlib();
    if (sources.files.empty()) {
        state.SkipWithError("no standard library found");
        return;
    }
    Executor executor(static_cast<std::size_t>(state.range(0)));
    auto pipeline = PipelineBuilder()
                        .add_language(StringID("sysml"),
                                      [] {
                                          LanguageStages stages;
                                          stages.parse = parse_stage;
                                          return stages;
                                      })
                        .build();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<basic_shared_document_t> documents;
        for (const auto& [url, text] : sources.files) {
            DocumentOptions options;
            options.url = url;
            options.language = StringID("sysml");
            options.tier = DocumentTier::StandardLibrary;
            documents.push_back(make_shared_document<BenchDocument>(std::move(options), text));
        }
        state.ResumeTiming();
        auto schedule = std::get<Schedule>(pipeline->schedule({documents, {}}, {}));
        auto result = run_schedule(executor, std::move(schedule), {}).get();
        result.rethrow_exception();
        state.PauseTiming();
        documents.clear();
        result = {};
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sources.bytes));
    state.counters["documents"] = static_cast<double>(sources.files.size());
    state.counters["workers"] = static_cast<double>(executor.num_workers());
}

BENCHMARK(BM_BuildStandardLibrary)
    ->Arg(1)
    ->Arg(static_cast<std::int64_t>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace radude

BENCHMARK_MAIN();
