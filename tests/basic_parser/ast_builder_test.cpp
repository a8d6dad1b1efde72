#include "radude/basic_parser/ast_builder.hpp"

#include "test_language.hpp"

#include <gtest/gtest.h>

namespace radude {
namespace {

using testing::as_test;
using testing::build_json;

std::vector<std::string> messages(const std::vector<Diagnostic>& diagnostics) {
    std::vector<std::string> out;
    for (const auto& d : diagnostics) {
        out.push_back(fmt::format("{} [{}-{}]", d.message, d.segment.offset, d.segment.end));
    }
    return out;
}

TEST(SourceFileBuilder, ValidSourceBecomesAParsedTreeOfNodes) {
    std::vector<Diagnostic> diagnostics;
    auto doc = build_json("{\"a\": [1, 2, true],\n \"b\": null}", diagnostics);
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_EQ(doc->build_state(), BuildState::Parsed);
    ASSERT_TRUE(doc->has_root_node());
    EXPECT_EQ(doc->root_node().type(), 0) << "document";
    EXPECT_TRUE(doc->syntax_errors().empty());
    EXPECT_EQ(doc->version(), (DocumentVersion{1, 0}));

    // Children are built in document order, each under its parent; leaves
    // (true, null) are left to the language builder and get no frame.
    std::vector<std::uint8_t> types;
    for (const auto& n : as_test(doc).nodes) types.push_back(n->type());
    EXPECT_EQ(types, (std::vector<std::uint8_t>{0, 1, 2, 4, 3, 5, 5, 2, 4}));
    const auto& nodes = as_test(doc).nodes;
    EXPECT_EQ(nodes[4]->parent(), nodes[2].get()) << "the array is the pair's value";
    EXPECT_EQ(&doc->root_node(), nodes[0].get()) << "the root frame carries the root node";

    // The node index finds the AST node of a syntax node.
    auto cst = nodes[3]->cst_node();
    ASSERT_TRUE(cst);
    auto word = doc->node_entry(*cst);
    ASSERT_TRUE(word);
    EXPECT_EQ(node_index::node(*word), nodes[3].get());

    // Segments by field: the second pair's value.
    const auto value = DocumentSegment::from_node_field(*nodes[7], "value", 0);
    EXPECT_EQ(value.range.start.line, 1u);
    EXPECT_EQ(value.range.start.character, 6u);
    EXPECT_EQ(value.end - value.offset, 4u);
    // Fewer matches than asked for: the last one.
    EXPECT_EQ(DocumentSegment::from_node_field(*nodes[7], "value", 2), value);
    // No match: the node's own segment.
    EXPECT_EQ(DocumentSegment::from_node_field(*nodes[7], "nothing", 0), DocumentSegment::from_node(*nodes[7]));
    EXPECT_EQ(DocumentSegment::from_node_symbol(*nodes[7], "null", 0), value);
}

TEST(SyntaxNodePositions, RangesAndSegmentsOfAMultiLineNode) {
    std::vector<Diagnostic> diagnostics;
    auto doc = build_json("{\"a\": [1, 2, true],\n \"b\": null}", diagnostics);
    const auto root = as_test(doc).nodes[0]->cst_node();
    ASSERT_TRUE(root);
    const PositionUtf8 start{0, 0}, end{1, 11};
    EXPECT_EQ(to_point_range(*root), (RangeUtf8{start, end}));
    EXPECT_EQ(start_position(*root), start);
    EXPECT_EQ(end_position(*root), end);
    EXPECT_EQ(start_point_range(*root), (RangeUtf8{start, start}));
    EXPECT_EQ(end_point_range(*root), (RangeUtf8{end, end}));
    EXPECT_EQ(DocumentSegment::from_cst_start(*root), (DocumentSegment{{start, start}, 0, 0}));
    EXPECT_EQ(DocumentSegment::from_cst_end(*root), (DocumentSegment{{end, end}, 31, 31}));
}

TEST(SourceFileBuilder, SyntaxErrorTexts) {
    struct Case {
        std::string_view source;
        std::vector<std::string> expected;
    };
    // Expected sets come from the test grammar's own parse tables.
    const Case cases[] = {
        {"[1, 2", {"Expected a token. Did you forget ']'? [5-5]"}},
        {"{\"a\": [1, 2}", {"Expected a token. Did you forget ']'? [11-11]"}},
        {"tru", {"Unexpected token 'tru'. [0-3]"}},
        {"{\"a\":", {"Unexpected EOF. [5-5]"}},
        {"[", {"Unexpected reserved keyword '['. [0-1]"}},
        {"{,}",
         {"Unexpected reserved keyword ',', expected one of [\"comment\", \"\\\"\", \"}\", \"pair\", \"string\"]. [1-2]"}},
        {"[true false]",
         {"Unexpected reserved keyword 'true', expected one of [\"{\", \"[\", \"]\", \"\\\"\", \"number\", \"true\", "
          "\"false\", \"null\", \"comment\", \"object\", \"array\", \"string\"]. [1-5]"}},
    };
    for (const auto& c : cases) {
        std::vector<Diagnostic> diagnostics;
        auto doc = build_json(c.source, diagnostics);
        EXPECT_EQ(messages(diagnostics), c.expected) << c.source;
        for (const auto& d : diagnostics) {
            EXPECT_EQ(d.code_text(), "syntax-error");
            EXPECT_EQ(d.severity, DiagnosticSeverity::Error);
            EXPECT_EQ(d.source, StringID("radude"));
        }
        EXPECT_EQ(doc->build_state(), BuildState::Parsed) << "errors never stop the build";
    }
}

TEST(SourceFileBuilder, LiteralDiagnostics) {
    std::vector<Diagnostic> diagnostics;
    build_json("[18446744073709551615, 18446744073709551616, 2.5]", diagnostics);
    ASSERT_EQ(diagnostics.size(), 2u);
    EXPECT_EQ(diagnostics[0].message,
              "\"18446744073709551616\" does not fit into 64bit unsigned integer, value is truncated to "
              "18446744073709551615");
    EXPECT_EQ(diagnostics[0].code_text(), "truncation-warning");
    EXPECT_EQ(diagnostics[0].severity, DiagnosticSeverity::Warning);
    EXPECT_EQ(diagnostics[1].message, "Failed to parse \"2.5\" as 64bit unsigned integer: did not consume full string");
    EXPECT_EQ(diagnostics[1].code_text(), "syntax-error");
}

TEST(SourceFileBuilder, UpToDateParseResultIsKept) {
    std::vector<Diagnostic> diagnostics;
    auto doc = build_json("[1, 2", diagnostics);
    ASSERT_EQ(doc->syntax_errors().size(), 0u) << "a MISSING token is no error node";
    const auto* tables = doc->parse_result();
    const auto before = tables->tree.get();

    SourceFileBuilder builder(testing::json_tables());
    testing::prepare(*doc, "[1, 2]", 1);
    builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(diagnostics)});
    builder.finish();
    EXPECT_EQ(doc->parse_result()->tree.get(), before) << "same version: nothing is parsed";
    testing::prepare(*doc, "[1, 2]", 2);
    builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(diagnostics)});
    builder.finish();
    EXPECT_NE(doc->parse_result()->tree.get(), before);
    EXPECT_EQ(doc->version().source, 2u);

    // A full reparse empties the tables in place.
    doc->increment_version();
    tree_sitter::Parser parser;
    parser.set_language(testing::json_tables().language.get());
    testing::prepare(*doc, "[1,,2]", 3);
    SourceFileBuilder::parse(*doc, parser);
    EXPECT_EQ(doc->version(), (DocumentVersion{3, 0})) << "a new text version resets the sema version";
    EXPECT_TRUE(doc->syntax_errors().empty()) << "nothing of the previous parse is kept";
}

TEST(SourceFileBuilder, AParserWithoutLanguageGivesNoTreeAndLeavesTheParseResult) {
    std::vector<Diagnostic> diagnostics;
    auto doc = build_json("[1,,2]", diagnostics);
    const auto* before = doc->parse_result()->tree.get();
    const auto errors = doc->syntax_errors().size();
    ASSERT_GT(errors, 0u);
    testing::prepare(*doc, "[1]", 2);
    tree_sitter::Parser parser;
    try {
        SourceFileBuilder::parse(*doc, parser);
        FAIL() << "no tree must be an error";
    } catch (const std::bad_optional_access& e) {
        EXPECT_NE(dynamic_cast<const NoSyntaxTree*>(&e), nullptr);
        EXPECT_STREQ(e.what(), "The parser gave no syntax tree (no language set, or the parse was cancelled)");
    }
    EXPECT_EQ(doc->parse_result()->tree.get(), before);
    EXPECT_EQ(doc->syntax_errors().size(), errors) << "the tables of the last parse are kept";
}

TEST(SourceFileBuilder, ReferencesAndSegmentsAreIndexed) {
    std::vector<Diagnostic> diagnostics;
    auto doc = testing::make_test_document("file:///refs.json");
    testing::prepare(*doc, "[\"a\", \"b\"]");
    SourceFileBuilder builder(testing::json_tables());
    builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(diagnostics)});
    auto& scope = as_test(doc).add_node(3);
    const auto root = doc->parse_result()->tree.root_node();
    const auto array = *root.named_child(0);
    const auto a = *array.named_child(0);
    const auto b = *array.named_child(1);

    auto first = builder.add_reference(scope, {a, std::nullopt}, 7, {}, false);
    auto seg = builder.add_reference_segment(first, StringID("a"), a);
    auto second = builder.add_reference(scope, {b, std::nullopt}, 7, {}, true);
    builder.add_reference_segment(second, StringID("b"), b);
    EXPECT_DEATH(builder.add_reference_segment(first, StringID("x"), a),
                 "Can only add reference segments to the last reference: Reference#0 is not Reference#1");
    builder.finish();

    const auto* entry = doc->reference(first);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->scope, &scope);
    EXPECT_EQ(entry->scope_kind, 3);
    EXPECT_EQ(entry->end_segment.raw - entry->first_segment.raw, 1u);
    EXPECT_FALSE(doc->reference(ReferenceID{2}));
    // The segment was indexed first and keeps its entry for the one-token
    // reference.
    EXPECT_EQ(doc->node_entry(a), node_index::of_segment(seg));
    EXPECT_EQ(doc->reference_segment(seg)->name, StringID("a"));
    EXPECT_EQ(doc->reference_segment_count(), 2u);
}

} // namespace
} // namespace radude

namespace radude {
namespace {

std::vector<std::string> comments_of(const BasicAstNode& node) {
    std::vector<std::string> out;
    for (const auto& c : node.comments()) {
        out.push_back(fmt::format("{} {} {}", c.text, to_string(c.kind), c.line_relation));
    }
    return out;
}

TEST(CommentAttachment, CommentsGoToTheNodesAroundThem) {
    constexpr std::string_view source = "{ // after brace\n"
                                        "  \"a\": 1, // end of a\n"
                                        "  // before b\n"
                                        "  \"b\": 2\n"
                                        "  // last\n"
                                        "}";
    for (bool attach : {true, false}) {
        auto doc = testing::make_test_document("file:///comments.json");
        testing::prepare(*doc, source);
        std::vector<Diagnostic> diagnostics;
        SourceFileBuilder builder(testing::json_tables());
        builder.begin(Ref<BasicDocument>(*doc), nullptr, {collecting_reporter(diagnostics), attach});
        run_builder(builder, testing::build_json_frame);
        builder.finish();
        EXPECT_TRUE(diagnostics.empty());

        const BasicAstNode* pair_a = nullptr;
        const BasicAstNode* pair_b = nullptr;
        for (const auto& n : as_test(doc).nodes) {
            if (n->type() != 2) continue;
            (pair_a ? pair_b : pair_a) = n.get();
        }
        ASSERT_TRUE(pair_a && pair_b);
        if (!attach) {
            EXPECT_TRUE(pair_a->comments().empty());
            EXPECT_TRUE(pair_b->comments().empty());
            continue;
        }
        EXPECT_EQ(comments_of(*pair_a),
                  (std::vector<std::string>{"// after brace leading 0", "// end of a trailing 0"}));
        EXPECT_EQ(comments_of(*pair_b), (std::vector<std::string>{"// before b leading 1", "// last trailing 1"}));
        const auto& first = pair_a->comments()[0];
        EXPECT_EQ(first.after, pair_a);
        EXPECT_EQ(first.enclosing->type(), 1) << "the object";
    }
}

} // namespace
} // namespace radude
