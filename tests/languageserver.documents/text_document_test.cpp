#include <radude/languageserver.documents/text_document.hpp>

#include <json_grammar.hpp>

#include <gtest/gtest.h>
#include <gsl/narrow>

#include <string>
#include <vector>

using namespace radude;

namespace {

TextDocument make(std::string_view text, const tree_sitter::Tree* tree = nullptr) {
  return TextDocument(TextDocumentData{boost::urls::url("file:///a.json"), StringID("json"), 1,
                                       std::pmr::string(text), tree});
}

std::vector<uint64_t> lines(const TextDocument& d) { return {d.line_offsets().begin(), d.line_offsets().end()}; }

TEST(TextDocument, EmptyTextHasOneLine) {
  TextDocument d = make("");
  EXPECT_EQ(d.line_count(), 1u);
  EXPECT_EQ(d.offset_at(PositionUtf16{3, 4}), 0u);
  EXPECT_EQ(d.utf8_position_at(0), (PositionUtf8{0, 0}));
  EXPECT_EQ(d.utf8_position_at(100), (PositionUtf8{0, 0}));
  EXPECT_EQ(d.get_text(RangeUtf8{{0, 0}, {9, 9}}), "");
}

TEST(TextDocument, LineBreaksOfEveryKind) {
  // a CR LF b CR c LF: "\r\n", lone "\r" and "\n" each end a line.
  TextDocument d = make("a\r\nb\rc\n");
  EXPECT_EQ(lines(d), (std::vector<uint64_t>{0, 3, 5, 7}));
  EXPECT_EQ(d.line_count(), 4u);
  EXPECT_EQ(d.offset_at(PositionUtf8{0, 5}), 1u);  // past the line end: before the break
  EXPECT_EQ(d.offset_at(PositionUtf8{1, 10}), 4u);
  EXPECT_EQ(d.offset_at(PositionUtf8{4, 0}), 7u);  // past the last line: the end
  EXPECT_EQ(d.utf8_position_at(2), (PositionUtf8{0, 2}));  // between CR and LF
  EXPECT_EQ(d.utf8_position_at(7), (PositionUtf8{3, 0}));
  EXPECT_EQ(d.utf8_position_at(3), (PositionUtf8{1, 0}));
  EXPECT_EQ(d.get_text(RangeUtf8{{0, 0}, {99, 0}}), "a\r\nb\rc\n");
}

TEST(TextDocument, ConvertsPositionsInThreeEncodings) {
  // x, U+1F600 (4 bytes, 2 UTF-16 units), y; then a line with U+00E9.
  TextDocument d = make("x\xF0\x9F\x98\x80y\n\xC3\xA9z");
  struct Case {
    uint64_t offset;
    PositionUtf8 utf8;
    PositionUtf16 utf16;
    PositionUtf32 utf32;
  };
  const Case cases[] = {
      {0, {0, 0}, {0, 0}, {0, 0}},  {1, {0, 1}, {0, 1}, {0, 1}},  {3, {0, 3}, {0, 2}, {0, 2}},
      {5, {0, 5}, {0, 3}, {0, 2}},  {6, {0, 6}, {0, 4}, {0, 3}},  {7, {1, 0}, {1, 0}, {1, 0}},
      {9, {1, 2}, {1, 1}, {1, 1}},  {10, {1, 3}, {1, 2}, {1, 2}}, {50, {1, 3}, {1, 2}, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(d.utf8_position_at(c.offset), c.utf8);
    EXPECT_EQ(d.utf16_position_at(c.offset), c.utf16);
    EXPECT_EQ(d.utf32_position_at(c.offset), c.utf32);
  }
  EXPECT_EQ(d.offset_at(PositionUtf16{0, 2}), 1u);  // inside the surrogate pair
  EXPECT_EQ(d.offset_at(PositionUtf16{0, 3}), 5u);
  EXPECT_EQ(d.offset_at(PositionUtf32{0, 2}), 5u);
  EXPECT_EQ(d.offset_at(PositionUtf32{0, 99}), 6u);
  EXPECT_EQ(d.offset_at(PositionUtf16{1, 1}), 9u);
  EXPECT_EQ(d.get_text(RangeUtf16{{0, 1}, {0, 3}}), "\xF0\x9F\x98\x80");
  EXPECT_EQ(d.get_text(RangeUtf16{{0, 3}, {0, 1}}), "");  // reversed: not reordered
}

TEST(TextDocument, NewUrlTakesTheContentOver) {
  TextDocument old = make("[1]\n[2]");
  TextDocument moved(boost::urls::url("file:///b.json"), std::move(old));
  EXPECT_EQ(moved.url().buffer(), "file:///b.json");
  EXPECT_EQ(moved.text(), "[1]\n[2]");
  EXPECT_EQ(moved.line_count(), 2u);
  EXPECT_EQ(moved.language_id(), "json");
  EXPECT_EQ(old.url().buffer(), "file:///a.json");
  EXPECT_EQ(old.text(), "");
  EXPECT_EQ(old.line_count(), 1u);
  EXPECT_EQ(old.version(), 1);
  EXPECT_EQ(std::move(moved).text(), "[1]\n[2]");
}

TEST(TextDocument, OwnsACopyOfTheGivenTreeAndKeepsItWhenParsingFails) {
  tree_sitter::Parser parser;
  parser.set_language(tree_sitter_json());
  std::optional<tree_sitter::Tree> tree = parser.parse_string("[1]");
  TextDocument d = make("[1]", &*tree);
  tree.reset();
  ASSERT_NE(d.tree(), nullptr);
  EXPECT_EQ(d.tree()->root_node().child(0)->type(), "array");

  tree_sitter::Parser without_grammar;
  EXPECT_EQ(d.parse(without_grammar), nullptr);
  ASSERT_NE(d.tree(), nullptr);
  const tree_sitter::Tree* parsed = d.parse(parser);
  ASSERT_NE(parsed, nullptr);
  EXPECT_EQ(parsed, d.tree());
  d.set_tree(std::nullopt);
  EXPECT_EQ(d.tree(), nullptr);
}

// Edits.

TEST(TextDocumentUpdate, VersionMovesEvenWithoutEdits) {
  TextDocument d = make("abc");
  d.update(std::span<const TextDocumentEditUtf8>{});
  EXPECT_EQ(d.version(), 2);
  EXPECT_EQ(d.text(), "abc");
  d.update(std::span<const TextDocumentEditUtf8>{}, -5);  // a lower version is stored unchanged
  EXPECT_EQ(d.version(), -5);
}

struct EditCase {
  std::string_view name;
  std::string_view before;
  std::vector<TextDocumentEditUtf8> edits;
  std::string_view after;
  std::vector<uint64_t> line_starts;
};

TEST(TextDocumentUpdate, PatchesTextAndLineIndex) {
  const EditCase cases[] = {
      {"insert a break", "ab\ncd", {{"X\n", RangeUtf8{{0, 1}, {0, 1}}}}, "aX\nb\ncd", {0, 3, 5}},
      {"join lines", "ab\ncd", {{"", RangeUtf8{{0, 1}, {1, 1}}}}, "ad", {0}},
      {"reversed range", "ab\ncd", {{"", RangeUtf8{{1, 1}, {0, 1}}}}, "ad", {0}},
      {"clamped range", "ab\ncd", {{"z", RangeUtf8{{0, 0}, {99, 0}}}}, "z", {0}},
      {"same line count", "ab\ncd\nef", {{"1\n2", RangeUtf8{{0, 1}, {1, 1}}}}, "a1\n2d\nef", {0, 3, 6}},
      {"whole then ranged", "ab\ncd", {{"x\ny\nz", std::nullopt}, {"Q", RangeUtf8{{2, 0}, {2, 1}}}}, "x\ny\nQ", {0, 2, 4}},
      {"two wholes", "ab", {{"1\n2", std::nullopt}, {"3", std::nullopt}}, "3", {0}},
      // A "\r" and a "\n" brought together by an edit are one break.
      {"CR meets LF after", "a\nb", {{"\r", RangeUtf8{{0, 1}, {0, 1}}}}, "a\r\nb", {0, 3}},
      {"LF meets CR before", "a\rb", {{"\n", RangeUtf8{{1, 0}, {1, 0}}}}, "a\r\nb", {0, 3}},
      {"deletion joins CR and LF", "a\rx\nb", {{"", RangeUtf8{{1, 0}, {1, 1}}}}, "a\r\nb", {0, 3}},
      {"CRLF inserted", "ab", {{"\r\n", RangeUtf8{{0, 1}, {0, 1}}}}, "a\r\nb", {0, 3}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextDocument d = make(c.before);
    d.update(std::span<const TextDocumentEditUtf8>(c.edits), 7);
    EXPECT_EQ(d.text(), c.after);
    EXPECT_EQ(lines(d), c.line_starts);
    EXPECT_EQ(lines(d), lines(make(c.after)));
    EXPECT_EQ(d.version(), 7);
  }
}

TEST(TextDocumentUpdate, UnitsOfTheEditsEncoding) {
  TextDocument d = make("x\xF0\x9F\x98\x80y");
  std::vector<TextDocumentEditUtf16> edits{{"-", RangeUtf16{{0, 1}, {0, 3}}}};
  d.update(edits.begin(), edits.end());
  EXPECT_EQ(d.text(), "x-y");
  std::vector<TextDocumentEditUtf32> more{{"+", RangeUtf32{{0, 2}, {0, 2}}}};
  d.update(std::span<const TextDocumentEditUtf32>(more));
  EXPECT_EQ(d.text(), "x-+y");
}

// The tree is told where the text moved: its root spans the new text.
TEST(TextDocumentUpdate, EditsTheStoredTree) {
  tree_sitter::Parser parser;
  parser.set_language(tree_sitter_json());
  struct Case {
    std::string_view before;
    std::vector<TextDocumentEditUtf8> edits;
    uint32_t end_byte;
    TSPoint end_point;
  };
  const Case cases[] = {
      {"[1,\n2]", {{"3,\n", RangeUtf8{{0, 1}, {0, 1}}}}, 9, {2, 2}},
      {"[1,\n2]", {{"", RangeUtf8{{0, 1}, {1, 1}}}}, 2, {0, 2}},
      {"[1,\n22]", {{"[]", std::nullopt}}, 2, {0, 2}},
      // Ranged edits after a whole replacement do not reach the tree, the final
      // edit from the old extent to the new text covers them.
      {"[1,\n22]", {{"[\n]", std::nullopt}, {"7", RangeUtf8{{1, 0}, {1, 0}}}}, 4, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    TextDocument d = make(c.before);
    ASSERT_TRUE(d.parse(parser));
    d.update(std::span<const TextDocumentEditUtf8>(c.edits));
    tree_sitter::Node root = d.tree()->root_node();
    EXPECT_TRUE(root.has_changes());
    EXPECT_EQ(root.end_byte(), c.end_byte);
    EXPECT_EQ(root.end_point(), c.end_point);
  }
}

}  // namespace
