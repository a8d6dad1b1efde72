#pragma once

// The JSON grammar as a small test language for the source-file builder.

#include "radude/basic_parser/ast_builder.hpp"

#include "test_document.hpp"

#include <array>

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

/// Makes one node per mapped syntax node; numbers are read as unsigned
/// integers so that literal conversion is exercised.
inline void build_json_frame(SourceFileBuilder& builder, BuildFrame& frame) {
    auto& doc = static_cast<TestDocument&>(*builder.document());
    BasicAstNode* owner = frame.parent;
    if (auto type = builder.symbol_type(frame.cst)) {
        auto& node = doc.add_node(type->type);
        node.set_parent(frame.parent);
        if (!frame.parent) doc.set_root_node(&node);
        frame.node = &node;
        owner = &node;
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
    SourceFileBuilder builder(json_tables());
    builder.begin(Ref<BasicDocument>(*doc), text, 1, {collecting_reporter(diagnostics)});
    run_builder(builder, build_json_frame);
    builder.finish();
    return doc;
}

} // namespace radude::testing
