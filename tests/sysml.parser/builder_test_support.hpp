#pragma once
// Building snippets for the builder's tests: the document with the
// diagnostics of its build.

#include "radude/sysml.parser/keywords.hpp"
#include "radude/sysml.parser/model_builder.hpp"

#include <gmock/gmock.h>

#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml::testing {

struct Built {
    basic_shared_document_t handle;
    std::vector<Diagnostic> diagnostics;

    [[nodiscard]] GeneratedDocument& document() const { return static_cast<GeneratedDocument&>(*handle.document); }
    [[nodiscard]] Namespace& root() const { return *document().root(); }
    /// The diagnostics as "code: message" lines.
    [[nodiscard]] std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& d : diagnostics) out.push_back(std::string(d.code_text()) + ": " + d.message);
        return out;
    }
};

inline Built build(std::string_view text, ModelLanguage language = ModelLanguage::SysML,
                   bool attach_comments = false) {
    Built built;
    SourceFileBuildOptions options{collecting_reporter(built.diagnostics), attach_comments};
    built.handle = parse_string_st(text, language, std::move(options));
    return built;
}

/// The element owned by the n-th owned relationship of a namespace.
inline Element* member(const Namespace& ns, std::size_t n = 0) {
    const auto& list = ns.owned_relationship_list();
    return n < list.size() ? list.elements()[n] : nullptr;
}

}  // namespace radude::sysml::testing
