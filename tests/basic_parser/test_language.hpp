#pragma once

// The JSON grammar as a small test language for the source-file builder.

#include "radude/basic_parser/ast_builder.hpp"

#include "test_document.hpp"

#include <radude/languageserver.documents/shared_mutex.hpp>
#include <radude/languageserver.documents/text_document.hpp>

#include <array>
#include <stdexcept>

extern "C" const TSLanguage* tree_sitter_json();

namespace radude::testing {

inline constexpr std::array<std::string_view, 9> kJsonTypes{"document", "object", "pair",  "array", "string",
                                                             "number",   "true",   "false", "null"};
inline constexpr std::array<std::string_view, 2> kJsonFields{"key", "value"};

inline const LanguageTables& json_tables() {
    static const LanguageTables tables = [] {
        tree_sitter::LanguageRef language(tree_sitter_json());
        LanguageTablesOptions options;
        options.types = kJsonTypes;
        options.fields = kJsonFields;
        options.special = special_symbols(language, "comment", "comment", "{", std::nullopt);
        return LanguageTables(std::move(language), options);
    }();
    return tables;
}

/// Gives the document a text to build from, and a root node.
inline void prepare(BasicDocument& doc, std::string_view text, std::int64_t version = 1) {
    doc.set_text_document(TextDocument::create_st(
        {boost::urls::url(doc.url()), doc.language(), version, std::pmr::string(text), nullptr}));
    if (!doc.has_root_node()) doc.set_root_node(&static_cast<TestDocument&>(doc).add_node(0));
}

/// Makes one node per mapped syntax node; numbers are read as unsigned
/// integers so that literal conversion is exercised.
inline void build_json_frame(SourceFileBuilder& builder, BuildFrame& frame) {
    if (frame.cst.is_error()) throw std::logic_error("ERROR nodes are walked through, never handed out");
    auto& doc = static_cast<TestDocument&>(*builder.document());
    BasicAstNode* owner = frame.node ? frame.node : frame.parent;
    if (!frame.node) {
        if (auto type = builder.symbol_type(frame.cst)) {
            auto& node = doc.add_node(type->type);
            node.set_parent(frame.parent);
            frame.node = &node;
            owner = &node;
        }
    }
    for (const auto& child : builder.children(frame.cst, owner)) {
        if (child.node.type() == "number") {
            auto& number = doc.add_node(5);
            number.set_parent(owner);
            builder.set_and_index(number, child.node);
            builder.to_uint64(child.node);
        } else {
            builder.push(owner, child);
        }
    }
}

/// Builds `text` into a fresh test document, collecting diagnostics.
inline basic_shared_document_t build_json(std::string_view text, std::vector<Diagnostic>& diagnostics,
                                          std::string_view url = "file:///test.json") {
    auto doc = make_test_document(url);
    prepare(*doc, text);
    SourceFileBuilder builder(json_tables());
    builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(diagnostics)});
    run_builder(builder, build_json_frame);
    builder.finish();
    return doc;
}

} // namespace radude::testing
