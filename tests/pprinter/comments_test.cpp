// Comments as commands: bodies, leading comments and trailing comments, placed
// by the rows of real syntax nodes (numbers of a JSON array stand in for the
// code before, the comment and the code after).
#include "print_helpers.hpp"

#include <radude/tree_sitter/parser.hpp>

#include <gtest/gtest.h>
#include <json_grammar.hpp>

#include <stdexcept>

namespace radude::pprinter {
namespace {

using testing::print_text;
using testing::width;

// The numbers of a JSON array, in order.
class Rows {
public:
  explicit Rows(std::string_view text) {
    parser_.set_language(tree_sitter_json());
    tree_ = parser_.parse_string(text);
    const tree_sitter::Node array = *tree_->root_node().named_child(0);
    for (std::uint32_t i = 0; i < array.named_child_count(); ++i) nodes_.push_back(*array.named_child(i));
  }
  const tree_sitter::Node& operator[](std::size_t i) const { return nodes_.at(i); }

private:
  tree_sitter::Parser parser_;
  std::optional<tree_sitter::Tree> tree_;
  std::vector<tree_sitter::Node> nodes_;
};

CommentStyle note_style(Doc& doc) {
  return CommentStyle{doc.line_comment_open(),
                      BlockCommentStyle{doc.note_block_open(), doc.block_comment_close(), doc.three_spaces(), 2, 1, 2}};
}

BlockCommentStyle block_style(Doc& doc, std::uint8_t line_mode) {
  return BlockCommentStyle{doc.block_comment_open(), doc.block_comment_close(), doc.space_star(), 1, line_mode, 2};
}

Comment make_comment(std::uint8_t kind, std::string text, tree_sitter::Node previous, tree_sitter::Node comment,
                     tree_sitter::Node next) {
  Comment c;
  c.kind = kind;
  c.text = std::move(text);
  c.previous = previous;
  c.comment = comment;
  c.next = next;
  return c;
}

TEST(CommentBodies, LineAndBlockComments) {
  Doc doc;
  const CommandRef<> line = doc.line_comment("note", doc.line_comment_open());
  const auto parts = line.cast<CommandSpan>();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].handle(), CommandHandle::of_static(entry::kLineCommentOpen));
  EXPECT_EQ(parts[1].handle(), CommandHandle::of_static(entry::ascii(' ')));
  EXPECT_EQ(print_text(line, width(80)), "// note");

  struct Case {
    std::string text;
    BlockCommentStyle style;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // A text ending with a line feed puts the close on its own line even in end mode 0.
      {"a\n", {doc.block_comment_open(), doc.block_comment_close(), std::nullopt, 1, 1, 0}, "/* a\n */"},
      {"body", block_style(doc, 1), "/* body */"},
      {"first\nsecond", note_style(doc).block, "//* first\n    second\n  */"},
      {"first  \nsecond", block_style(doc, 1), "/* first\n * second\n */"},
      // A blank body line prints as nothing, and the blank after the inner prefix goes.
      {"a\n   \nb", block_style(doc, 2), "/* a\n *\n * b\n */"},
      {"\nstarts below", block_style(doc, 0), "/*\n * starts below\n */"},
  };
  for (const auto& c : cases) EXPECT_EQ(print_text(doc.block_comment(c.text, c.style), width(80)), c.expected) << c.text;
}

TEST(LeadingComments, KeepOneBlankLineAtMost) {
  Rows rows("[0,\n1,\n2,\n\n4, 5]");
  Doc doc;
  const CommentStyle style = note_style(doc);
  auto print_before_code = [&](const Comment& c) {
    return print_text(doc.concat({doc.comment(c, style), doc.text("code")}), width(80));
  };
  EXPECT_EQ(print_before_code(make_comment(Comment::LineComment, "c", rows[0], rows[1], rows[2])), "// c\ncode");
  EXPECT_EQ(print_before_code(make_comment(Comment::LineComment, "c", rows[0], rows[2], rows[3])), "// c\n\ncode");
  // A block comment with code on its own row continues on the same line.
  EXPECT_EQ(print_before_code(make_comment(Comment::BlockComment, "c", rows[0], rows[3], rows[4])), "//* c */ code");
  // The separator after a block comment whose code follows on a later row: a
  // line that a flat group keeps as a space when the comment sits on the row
  // of the code before it, else a hard line.
  auto separator = [&](const Comment& c) { return doc.comment(c, style).cast<CommandSpan>()[1].handle(); };
  Rows spaced("[0, 1,\n2]");
  EXPECT_EQ(separator(make_comment(Comment::BlockComment, "c", spaced[0], spaced[1], spaced[2])),
            CommandHandle::of_static(entry::kLine));
  EXPECT_EQ(separator(make_comment(Comment::BlockComment, "c", {}, spaced[1], spaced[2])),
            CommandHandle::of_static(entry::kLine));
  EXPECT_EQ(separator(make_comment(Comment::BlockComment, "c", rows[0], rows[1], rows[2])),
            CommandHandle::of_static(entry::kHardLine));
}

TEST(TrailingComments, InlineSuffixOrOwnLine) {
  Rows rows("[0, 1, 2,\n3,\n\n5]");
  Doc doc;
  const CommentStyle style = note_style(doc);
  auto print_after_code = [&](const TrailingComment& t) {
    return print_text(doc.group(doc.concat({doc.text("a"), doc.line(), doc.text("b"), t.ref})), width(80));
  };

  // A line comment on the row of its code ends the line, so the group breaks.
  const TrailingComment line = doc.trailing_comment(make_comment(Comment::LineComment, "c", rows[0], rows[1], {}),
                                                    style, nullptr);
  EXPECT_TRUE(line.suffix);
  EXPECT_EQ(print_after_code(line), "a\nb // c");

  const TrailingComment block = doc.trailing_comment(make_comment(Comment::BlockComment, "c", rows[0], rows[1], {}),
                                                     style, nullptr);
  EXPECT_FALSE(block.suffix);
  EXPECT_EQ(print_after_code(block), "a b //* c */");

  // After a block comment that was a suffix, a block comment is a suffix too.
  const TrailingComment first_suffix{doc.empty(), true, true};
  const TrailingComment chained = doc.trailing_comment(
      make_comment(Comment::BlockComment, "d", rows[0], rows[1], {}), style, &first_suffix);
  EXPECT_TRUE(chained.suffix);

  // On a later row: a line of its own, with at most one blank line before it.
  const TrailingComment next_row = doc.trailing_comment(make_comment(Comment::LineComment, "c", rows[2], rows[3], {}),
                                                        style, nullptr);
  EXPECT_EQ(print_text(doc.concat({doc.text("a"), next_row.ref}), width(80)), "a\n// c");
  const TrailingComment far = doc.trailing_comment(make_comment(Comment::LineComment, "c", rows[3], rows[4], {}),
                                                   style, nullptr);
  EXPECT_EQ(print_text(doc.concat({doc.text("a"), far.ref}), width(80)), "a\n\n// c");
  // After a line comment suffix, the next comment goes on its own line.
  const TrailingComment after_line = doc.trailing_comment(
      make_comment(Comment::BlockComment, "d", rows[0], rows[1], {}), style, &line);
  EXPECT_EQ(print_text(doc.concat({doc.text("a"), line.ref, after_line.ref}), width(80)), "a // c\n//* d */");
}

TEST(UnprintedComments, ReportOneBasedPositions) {
  Rows rows("[1,\n2,\n    3]");
  const Comment inner = make_comment(Comment::BlockComment, "x", {}, rows[2], {});
  try {
    throw_unprinted_comment(inner);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unprinted inner block comment 'x' at 3:5");
  }
  EXPECT_THROW(throw_unprinted_comment(make_comment(Comment::LineComment, "y", {}, {}, {})), std::runtime_error);
  try {
    throw_unprinted_comment(make_comment(Comment::LineComment, "y", {}, {}, {}));
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Unprinted inner line comment 'y' at 1:1");
  }
}

}  // namespace
}  // namespace radude::pprinter
