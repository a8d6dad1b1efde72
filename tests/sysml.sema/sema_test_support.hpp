#pragma once
// Building model documents from text or files and running them through the
// KerML/SysML pipeline, for the analysis tests.

#include "radude/sysml.sema/stages.hpp"

#include <radude/core/executor.hpp>
#include <radude/sysml.model/sexpr.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace radude::sysml::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// A document at the file path `url` of the given language and tier
/// holding `text`, not built yet.
inline basic_shared_document_t make_source(const std::string& url, std::string_view text, bool kerml = false,
                                           DocumentTier tier = DocumentTier::Project) {
    const StringID language(kerml ? "kerml" : "sysml");
    boost::urls::url address;
    address.set_scheme("file");
    address.set_encoded_host("");
    address.set_path(url);
    TextDocumentData data{address, language, 0, std::pmr::string(text), nullptr};
    DocumentOptions options;
    options.url = address;
    options.language = language;
    options.tier = tier;
    options.document_id = DocumentID::next();
    auto handle = make_shared_document<ProtectedDocument>(std::move(options));
    static_cast<GeneratedDocument&>(*handle.document).set_text_document(TextDocument::create_mt(std::move(data)));
    return handle;
}

/// The .sysml and .kerml files under a directory of the shared inputs, sorted.
inline std::vector<std::filesystem::path> model_files(const char* root) {
    std::vector<std::filesystem::path> files;
    const auto dir = std::filesystem::path(RADUDE_SHARED_DIR) / root;
    if (!std::filesystem::exists(dir)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".sysml" || ext == ".kerml")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

inline basic_shared_document_t file_source(const std::filesystem::path& path, DocumentTier tier) {
    return make_source(path.string(), read_file(path), path.extension() == ".kerml", tier);
}

/// The standard library's documents.
inline std::vector<basic_shared_document_t> library_sources() {
    std::vector<basic_shared_document_t> out;
    for (const auto& path : model_files("stdlib/sysml.library"))
        out.push_back(file_source(path, DocumentTier::StandardLibrary));
    return out;
}

/// Runs one build of the documents to the cutoff on `workers` threads.
inline ExecutionResult run_pipeline(const std::shared_ptr<Pipeline>& pipeline,
                                    const std::vector<basic_shared_document_t>& documents, std::size_t workers = 4,
                                    BuildState cutoff = BuildState::Validated) {
    Executor pool(workers);
    ScheduleOptions options;
    options.cutoff = cutoff;
    auto scheduled = pipeline->schedule({documents, {}, {}, {}, {}}, std::move(options));
    auto result = run_schedule(pool, std::get<Schedule>(std::move(scheduled)), {}).get();
    result.rethrow_exception();
    return result;
}

/// The messages of every parser and sema diagnostic, with their documents.
inline std::vector<std::string> all_messages(const ExecutionResult& result) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < result.documents.size() && i < result.diagnostics.size(); ++i) {
        const auto& d = result.diagnostics[i];
        for (const auto* list : {&d.parser, &d.sema})
            for (const auto& diagnostic : *list)
                out.push_back(fmt::format("{}:{}: {}", result.documents[i]->url().buffer(),
                                          diagnostic.segment.range.start.line + 1, diagnostic.message));
    }
    return out;
}

/// Drops every link between the documents (analysed documents that refer to
/// each other keep each other alive until then).
inline void release_all(const std::vector<basic_shared_document_t>& documents) {
    for (const auto& d : documents) d.write([](BasicDocument& document) { document.release_links(); });
}

/// Releases the documents' links when the test is done with them.
struct ReleaseOnExit {
    const std::vector<basic_shared_document_t>& documents;
    ~ReleaseOnExit() { release_all(documents); }
};

/// How many of the document's references are linked.
inline std::size_t linked(const GeneratedDocument& document) {
    std::size_t count = 0;
    for (const auto& entry : document.parse_result()->references) count += entry.link_state == 1 ? 1 : 0;
    return count;
}

inline GeneratedDocument& model(const basic_shared_document_t& handle) {
    return static_cast<GeneratedDocument&>(*handle.document);
}

}  // namespace radude::sysml::testing
