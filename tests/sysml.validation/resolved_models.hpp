#pragma once
// Validating resolved models: documents built by the pipeline up to name
// resolution (optionally together with the standard library), then run
// through every rule of a registry.

#include "model_files.hpp"
#include "sema_test_support.hpp"
#include "validation_support.hpp"

#include <radude/core/executor.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace radude::sysml::testing {

inline basic_shared_document_t source_document(const std::string& path, std::string_view text, ModelLanguage language,
                                               DocumentTier tier = DocumentTier::Project) {
    return make_source(path, text, language == ModelLanguage::KerML, tier);
}

using test_support::model_files_under;

inline basic_shared_document_t file_document(const std::filesystem::path& path, DocumentTier tier) {
    return file_source(path, tier);
}

/// Resolves the documents together (no validation by the pipeline), then
/// validates each of them with a registry of its language; returns the
/// validation diagnostics per document, and the parser's in `parsed` when
/// given.
inline std::vector<std::vector<Diagnostic>> validate_resolved_documents(
    const std::vector<basic_shared_document_t>& documents, const conf::Lint* lint = nullptr,
    std::vector<std::vector<Diagnostic>>* parsed = nullptr) {
    PipelineOptions pipeline_options;
    auto pipeline = make_pipeline(pipeline_options);
    Executor pool(2);
    ScheduleOptions options;
    options.cutoff = BuildState::Built;
    auto scheduled = pipeline->schedule({documents, {}, {}, {}, {}}, std::move(options));
    auto result = run_schedule(pool, std::get<Schedule>(std::move(scheduled)), {}).get();
    result.rethrow_exception();
    if (parsed != nullptr)
        for (const auto& d : result.diagnostics) parsed->push_back(d.parser);
    // What the pipeline's validation stage hands the rules: the library's
    // well-known elements and the index of top-level names.
    ValidationData data;
    data.static_index = pipeline_options.static_index;
    data.lib = with_library_shared(pipeline_options.lib, [](const stdlib::Cached& cached) { return &cached; });
    auto kerml = make_kerml_validation_registry_unlocked(lint);
    auto sysml = make_sysml_validation_registry_unlocked(lint);
    std::vector<std::vector<Diagnostic>> out(documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
        auto& document = *documents[i].document;
        const bool is_kerml = document.language().view() == "kerml";
        run_registry(is_kerml ? *kerml : *sysml, document, out[i], {}, ErasedRef(data));
    }
    return out;
}

/// Drops every link between the documents, so that they can be released.
inline void release_documents(const std::vector<basic_shared_document_t>& documents) {
    for (const auto& d : documents) d.write([](BasicDocument& document) { document.release_links(); });
}

/// The standard library's documents.
inline std::vector<basic_shared_document_t> library_documents() {
    std::vector<basic_shared_document_t> documents;
    for (const auto& path : model_files_under(std::filesystem::path(RADUDE_SHARED_DIR) / "stdlib"))
        documents.push_back(file_document(path, DocumentTier::StandardLibrary));
    return documents;
}

/// Builds and resolves `text` together with the standard library, then
/// validates it.
inline Validated validate_with_library(std::string_view text, ModelLanguage language = ModelLanguage::SysML) {
    Validated result;
    result.handle = source_document(language == ModelLanguage::KerML ? "/test.kerml" : "/test.sysml", text, language);
    auto documents = library_documents();
    documents.push_back(result.handle);
    std::vector<std::vector<Diagnostic>> parsed;
    result.diagnostics = validate_resolved_documents(documents, nullptr, &parsed).back();
    result.parse_diagnostics = parsed.back();
    release_documents(documents);
    return result;
}

/// Builds and resolves `text` alone (without the standard library), then
/// validates it.
inline Validated validate_resolved(std::string_view text, ModelLanguage language = ModelLanguage::SysML,
                                   const conf::Lint* lint = nullptr) {
    Validated result;
    result.handle = source_document(language == ModelLanguage::KerML ? "/test.kerml" : "/test.sysml", text, language);
    std::vector<basic_shared_document_t> documents{result.handle};
    std::vector<std::vector<Diagnostic>> parsed;
    result.diagnostics = validate_resolved_documents(documents, lint, &parsed)[0];
    if (!parsed.empty()) result.parse_diagnostics = parsed[0];
    release_documents(documents);
    return result;
}

}  // namespace radude::sysml::testing
