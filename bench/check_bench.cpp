// `radude check --diagnose all` of the standard library plus the corpus
// against parsing the same files alone, both on every processor, in the same
// run: the cost of everything check adds to the bare parse (model building,
// analysis, validation, the report).
#include <radude/core/executor.hpp>
#include <radude/grammars/kerml.h>
#include <radude/grammars/sysml.h>
#include <radude/sysml.cli/command_line.hpp>
#include <radude/sysml.cli/commands.hpp>
#include <tree_sitter/api.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

const fs::path kLibrary = fs::path(RADUDE_SHARED_DIR) / "stdlib" / "sysml.library";
const fs::path kCorpus = fs::path(RADUDE_SHARED_DIR) / "corpus";

std::vector<std::pair<std::string, bool>> sources() {
    std::vector<std::pair<std::string, bool>> out;
    for (const auto& root : {kLibrary, kCorpus}) {
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".sysml" && extension != ".kerml")) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            out.emplace_back(text.str(), extension == ".kerml");
        }
    }
    return out;
}

unsigned workers() { return std::max(1u, std::thread::hardware_concurrency()); }

void BM_ParseOnly(benchmark::State& state) {
    const auto texts = sources();
    radude::Executor executor(workers());
    for (auto _ : state) {
        std::vector<std::function<void()>> jobs;
        for (const auto& [text, kerml] : texts) {
            jobs.emplace_back([&text, kerml] {
                TSParser* parser = ts_parser_new();
                ts_parser_set_language(parser, kerml ? tree_sitter_kerml() : tree_sitter_sysml());
                TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
                benchmark::DoNotOptimize(tree);
                ts_tree_delete(tree);
                ts_parser_delete(parser);
            });
        }
        executor.run_all(jobs);
    }
    state.counters["files"] = double(texts.size());
}

void BM_CheckDiagnoseAll(benchmark::State& state) {
    using namespace radude::sysml::cli;
    const std::string jobs = std::to_string(workers());
    std::vector<std::string> arguments{"radude", "check",      "--quiet", "--diagnose", "all",
                                       "-j",     jobs,         "--std",   kLibrary.string(), kCorpus.string()};
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    for (auto _ : state) {
        fmt::memory_buffer out, err;
        CliContext context;
        context.out = radude::OutputTarget(out);
        context.err = radude::OutputTarget(err);
        const auto status = run_command_line(
            context,
            [&](const radude::clap::ArgumentParser& parser) {
                radude::clap::ArgumentParser::Subcommand root{
                    [&](radude::clap::CommandContext& c) { register_commands(c, &context); }, {}};
                return parser.parse([](const auto&, radude::clap::CommandBuilder b) { b.name("radude"); },
                                    std::span<const std::string_view>(views), &root);
            },
            false);
        // Status 1 only says that diagnostics were found; 2 and 3 mean the run did not happen.
        if (status >= 2) state.SkipWithError(fmt::to_string(err).c_str());
    }
}

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CheckDiagnoseAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
