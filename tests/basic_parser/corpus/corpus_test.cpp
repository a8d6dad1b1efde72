#include "radude/basic_parser/ast_builder.hpp"
#include "radude/grammars/kerml.h"
#include "radude/grammars/sysml.h"

#include "../test_document.hpp"

#include <radude/languageserver.documents/shared_mutex.hpp>
#include <radude/languageserver.documents/text_document.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace radude {
namespace {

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

/// A test document holding `text`, with a root node, ready to build.
basic_shared_document_t document_of(std::string_view url, std::string_view text) {
    auto doc = testing::make_test_document(url);
    doc->set_text_document(TextDocument::create_st(
        {boost::urls::url(url), doc->language(), 1, std::pmr::string(text), nullptr}));
    doc->set_root_node(&testing::as_test(doc).add_node(0));
    return doc;
}

std::vector<std::filesystem::path> sources() {
    std::vector<std::filesystem::path> out;
    for (const char* dir : {RADUDE_SHARED_DIR "/corpus", RADUDE_SHARED_DIR "/stdlib"}) {
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            const auto ext = entry.path().extension();
            if (ext == ".sysml" || ext == ".kerml") out.push_back(entry.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(Corpus, EveryModelBuildsWithoutSyntaxDiagnostics) {
    const auto files = sources();
    ASSERT_FALSE(files.empty());
    SourceFileBuilder sysml(tables_of(tree_sitter_sysml()));
    SourceFileBuilder kerml(tables_of(tree_sitter_kerml()));
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        auto& builder = path.extension() == ".kerml" ? kerml : sysml;
        std::vector<Diagnostic> diagnostics;
        auto doc = document_of("file:///model", text.str());
        builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(diagnostics)});
        run_builder(builder, [](SourceFileBuilder& b, BuildFrame& frame) {
            for (const auto& child : b.children(frame.cst, frame.parent)) b.push(frame.parent, child);
        });
        builder.finish();
        EXPECT_EQ(doc->build_state(), BuildState::Parsed) << path;
        if (!diagnostics.empty()) {
            ADD_FAILURE() << path << ":\n"
                          << format_diagnostics(diagnostics, {text.str(), path.string(), {}}, {});
        }
    }
}

} // namespace
} // namespace radude

namespace radude {
namespace {

std::vector<std::string> sysml_messages(std::string_view text) {
    SourceFileBuilder builder(tables_of(tree_sitter_sysml()));
    std::vector<Diagnostic> diagnostics;
    auto doc = document_of("file:///broken.sysml", text);
    builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(diagnostics)});
    run_builder(builder, [](SourceFileBuilder& b, BuildFrame& frame) {
        for (const auto& child : b.children(frame.cst, frame.parent)) b.push(frame.parent, child);
    });
    builder.finish();
    std::vector<std::string> out;
    for (const auto& d : diagnostics) out.push_back(fmt::format("{} [{}-{}]", d.message, d.segment.offset, d.segment.end));
    return out;
}

TEST(Corpus, SyntaxErrorsOfTheModelGrammar) {
    // How the parser repairs a missing token depends on the grammar's
    // tables (a MISSING token, or an ERROR node around what follows); either
    // way one syntax error is reported where the text goes wrong.
    struct Case {
        std::string_view source;
        std::string_view at;
    };
    for (const auto& c : {Case{"part def A { part b : B }", "[24-"}, Case{"part def A {", "[12-12]"}}) {
        auto messages = sysml_messages(c.source);
        ASSERT_EQ(messages.size(), 1u) << c.source;
        EXPECT_NE(messages[0].find(c.at), std::string::npos) << messages[0];
        EXPECT_TRUE(messages[0].starts_with("Expected a token. Did you forget") ||
                    messages[0].starts_with("Unexpected"))
            << messages[0];
    }
    EXPECT_EQ(sysml_messages("pakage P;"),
              std::vector<std::string>{"Unexpected identifier, did you mean 'package'? [0-6]"});

    // A keyword where a name belongs lists what the grammar expects there.
    auto keyword = sysml_messages("package P { part def part; }");
    ASSERT_EQ(keyword.size(), 1u);
    EXPECT_TRUE(keyword[0].starts_with("Unexpected reserved keyword 'part', expected one of [")) << keyword[0];
    EXPECT_EQ(keyword[0].find("\"_"), std::string::npos) << "hidden rules are never listed";
}

} // namespace
} // namespace radude
