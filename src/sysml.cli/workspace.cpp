#include "radude/sysml.cli/workspace.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/document.hpp>

#include <thread>

namespace radude::sysml::cli {

std::unique_ptr<conf::AsyncConfigLoader> make_config_loader(const std::optional<std::filesystem::path>& config,
                                                            const Executor& executor) {
    if (config) {
        conf::ConfigSearchPaths search("radude", "radude.toml", std::nullopt);
        search.user_files.clear();
        search.base_files.clear();
        return std::make_unique<conf::AsyncConfigLoader>(*config, executor, std::move(search), false);
    }
    return std::make_unique<conf::AsyncConfigLoader>(std::filesystem::path(), executor,
                                                     conf::ConfigSearchPaths("radude", "radude.toml",
                                                                             "radude.user.toml"),
                                                     true);
}

namespace {

struct Collected {
    basic_shared_document_t document;
    std::size_t index;
};

// Turns every text read into a model document; each worker appends to its
// own list, so collecting takes no lock.
struct DocumentCollector {
    Executor executor;
    std::vector<std::vector<Collected>>* lists;

    void operator()(const shared_text_document_t& text, IOScheduler::CallbackData data) const {
        const auto worker = executor.this_worker_index();
        RADUDE_PRECONDITION(worker.has_value());
        DocumentOptions options;
        options.url = boost::urls::url(text->document().url());
        options.language = text->document().language_id();
        options.tier = data.tier;
        options.document_id = DocumentID::next();
        auto handle = make_shared_document<SingleThreadedDocument>(std::move(options));
        auto& document = static_cast<GeneratedDocument&>(*handle.document);
        document.ensure_root();
        document.set_text_document(shared_text_document_t(text));
        (*lists)[*worker].push_back({std::move(handle), data.index});
    }
};

}  // namespace

radude::expected<CliWorkspace, int> initialize_cli_workspace(const ConfigurationStep& step,
                                                             const ParseOptions& options, const CliContext& context) {
    Executor executor(std::max<std::uint32_t>(options.threads, 1));
    auto loader = make_config_loader(options.config, executor);

    std::vector<std::vector<Collected>> lists(executor.num_workers());
    EagerIOScheduler io(executor, false, DocumentCollector{executor, &lists});

    auto loaded = loader->wait_or_report(3, context.err);
    if (!loaded) return radude::unexpected(loaded.error());
    const conf::Result* config = *loaded ? &**loaded : nullptr;

    auto resources = step(config);
    for (auto& resource : resources.resources) resource->scan(io);
    io.wait();
    if (io.error_count() != 0) {
        context.err.println("Loading sources failed, aborting.");
        return radude::unexpected(1);
    }

    CliWorkspace workspace{executor, make_cli_pipeline(config ? &config->config.lint : nullptr), {}};
    workspace.documents.resize(io.scheduled_count());
    for (auto& list : lists) {
        for (auto& entry : list) {
            RADUDE_PRECONDITION(entry.index < workspace.documents.size());
            workspace.documents[entry.index] = std::move(entry.document);
        }
    }
    return workspace;
}

}  // namespace radude::sysml::cli
