// Building Parsed documents for the whole standard library through the
// schedule entry, on one worker and on all of them, in the same run: every
// text is parsed with its model grammar and its syntax tree walked by the
// source-file builder (syntax errors would be reported on the way).

#include "radude/basic_parser/ast_builder.hpp"
#include "radude/basic_parser/pipeline.hpp"

#include <radude/core/fs/path.hpp>
#include <radude/languageserver.documents/shared_mutex.hpp>
#include <radude/languageserver.documents/text_document.hpp>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <shared_mutex>
#include <sstream>
#include <thread>

#include "radude/grammars/kerml.h"
#include "radude/grammars/sysml.h"

namespace radude {
namespace {

struct BenchTraits {};

/// A node that owns no nodes.
class LeafNode : public BasicAstNode {
public:
    using BasicAstNode::BasicAstNode;
    void do_visit(AstNodeVisitor<BasicAstNode>&) const override {}
};

class BenchDocument : public BasicDocument {
public:
    BenchDocument(DocumentOptions options, const std::string& text) : BasicDocument(std::move(options)) {
        set_text_document(TextDocument::create_st({url(), language(), 1, std::pmr::string(text), nullptr}));
        nodes.push_back(std::make_unique<LeafNode>(*this, 0));
        set_root_node(nodes.back().get());
    }
    const std::type_info& model_type() const noexcept override { return typeid(BenchTraits); }
    SharedMutexRef mutex() const noexcept override { return SharedMutexRef(mutex_); }

    std::vector<std::unique_ptr<BasicAstNode>> nodes;

protected:
    void release_nodes() override {}

private:
    mutable std::shared_mutex mutex_;
};

const LanguageTables& tables_of(const TSLanguage* grammar) {
    auto make = [](const TSLanguage* g) {
        tree_sitter::LanguageRef language(g);
        LanguageTablesOptions options;
        options.special = special_symbols(language, "SINGLE_LINE_NOTE", "MULTILINE_NOTE", "{", "UNEXPECTED");
        return LanguageTables(std::move(language), options);
    };
    static const LanguageTables sysml = make(tree_sitter_sysml());
    static const LanguageTables kerml = make(tree_sitter_kerml());
    return grammar == tree_sitter_sysml() ? sysml : kerml;
}

// The parse stage of the benchmark: the source-file builder walks the whole
// syntax tree; the other stages do nothing.
class BenchParser final : public ParserStage {
public:
    const std::type_info& model_type() const noexcept override { return typeid(BenchTraits); }
    void parse(BasicDocument&, const SourceFileBuildOptions&, std::stop_token) override {}

protected:
    void do_build_ast(BasicDocument& doc, const SourceFileBuildOptions& options, std::stop_token stop) override {
        auto& builder = doc.language() == "kerml" ? kerml_ : sysml_;
        builder.begin(Ref<BasicDocument>(doc), nullptr, options);
        run_builder(
            builder,
            [](SourceFileBuilder& b, BuildFrame& frame) {
                for (const auto& child : b.children(frame.cst, frame.parent)) b.push(frame.parent, child);
            },
            stop);
        builder.finish();
    }

private:
    SourceFileBuilder sysml_{tables_of(tree_sitter_sysml())};
    SourceFileBuilder kerml_{tables_of(tree_sitter_kerml())};
};

class NoIndexer final : public IndexerStage {
public:
    const std::type_info& model_type() const noexcept override { return typeid(BenchTraits); }

protected:
    void do_index(BasicDocument&, std::stop_token) override {}
    void do_invalidate(BasicDocument&, std::stop_token) override {}
};

class NoSema final : public SemaStage {
public:
    const std::type_info& model_type() const noexcept override { return typeid(BenchTraits); }

protected:
    void do_resolve(std::span<const Ref<BasicDocument>>, SemaReporter, std::stop_token) override {}
    void do_invalidate(BasicDocument&, std::stop_token) override {}
};

class NoValidator final : public ValidationStage {
public:
    const std::type_info& model_type() const noexcept override { return typeid(BenchTraits); }
    void run(ValidationExecutor&, std::stop_token) override {}
};

struct Sources {
    struct File {
        boost::urls::url url;
        StringID language;
        std::shared_ptr<const std::string> text;
    };
    std::vector<File> files;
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
            s.files.push_back({fs::uri_from_path(entry.path()), StringID(ext == ".kerml" ? "kerml" : "sysml"),
                               std::make_shared<const std::string>(text.str())});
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
    auto stages = [] {
        return LanguageStages(std::make_shared<BenchParser>(), std::make_shared<NoIndexer>(), nullptr, nullptr,
                              std::make_shared<NoSema>(), std::make_shared<NoValidator>());
    };
    auto pipeline = PipelineBuilder().add_language(StringID("kerml"), stages).add_language(StringID("sysml"), stages).build();
    std::atomic<std::size_t> syntax_diagnostics{0};
    auto counting = pipeline->on_document_parsed().connect(
        [&](const Ref<BasicDocument>&, std::span<const Diagnostic> d) { syntax_diagnostics += d.size(); });
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<basic_shared_document_t> documents;
        for (const auto& file : sources.files) {
            DocumentOptions options;
            options.url = file.url;
            options.language = file.language;
            options.tier = DocumentTier::StandardLibrary;
            documents.push_back(make_shared_document<BenchDocument>(std::move(options), *file.text));
        }
        state.ResumeTiming();
        ScheduleOptions options;
        options.cutoff = BuildState::Parsed;
        auto schedule = std::get<Schedule>(pipeline->schedule({documents, {}}, std::move(options)));
        auto result = run_schedule(executor, std::move(schedule), {}).get();
        result.rethrow_exception();
        state.PauseTiming();
        documents.clear();
        result = {};
        state.ResumeTiming();
    }
    if (syntax_diagnostics.load() != 0) state.SkipWithError("the standard library has syntax diagnostics");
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
