// Source comments as commands: line and block bodies, leading comments with
// the break after them, and trailing comments that may have to wait for the
// end of the line.
#include <radude/pprinter/doc.hpp>

#include <radude/core/text.hpp>

#include <stdexcept>

namespace radude::pprinter {

namespace {

std::int64_t start_row(const tree_sitter::Node& node) { return node.start_point().row; }
std::int64_t end_row(const tree_sitter::Node& node) { return node.end_point().row; }

bool only_white_space(std::string_view line) { return trim(line).empty(); }

std::string_view without_carriage_return(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

CommandRef<> Doc::line_comment(std::string_view text, const CommandRef<>& prefix) {
  assert_command_ref(prefix);
  return concat({prefix, space(), this->text(text)});
}

CommandRef<> Doc::block_comment(std::string_view text, const BlockCommentStyle& style) {
  const bool starts_with_line_feed = text.starts_with('\n') || text.starts_with("\r\n");

  // 1. Does the close go on a line of its own?
  bool close_on_own_line = false;
  std::string_view body_text = text;
  if (body_text.ends_with('\n')) {
    body_text.remove_suffix(1);
    if (body_text.ends_with('\r')) body_text.remove_suffix(1);
    close_on_own_line = true;
  } else if (style.end_mode == 1) {
    close_on_own_line = true;
  } else if (style.end_mode == 2) {
    close_on_own_line = body_text.find('\n') != std::string_view::npos;
  }

  // 2. One command per body line, cleaned by the line mode.
  const CommandRef<> lines = concat_with([&](std::pmr::vector<CommandHandle>& out) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = body_text.find('\n', start);
      const std::string_view line =
          body_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      if (style.line_mode == 1) {
        out.push_back(this->text(trim_right(line)).handle());
      } else if (style.line_mode == 2 && only_white_space(line)) {
        out.push_back(concat({trim(), empty_text()}).handle());
      } else {
        out.push_back(this->text(without_carriage_return(line)).handle());
      }
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  });

  // 3. The separator of body lines, with the inner prefix after it.
  CommandRef<> separator = style.line_mode == 1 ? hard_line() : literal_line();
  if (style.inner_prefix) separator = concat({separator, *style.inner_prefix, space()});

  const CommandRef<> body = intersperse(lines, separator);
  const CommandRef<> after_open = starts_with_line_feed ? empty_text() : space();
  const CommandRef<> before_close = close_on_own_line ? align(style.close_alignment, hard_line()) : space();
  return concat({style.open, after_open, body, before_close, style.close});
}

CommandRef<> Doc::comment_body(const Comment& comment, const CommentStyle& style) {
  if (comment.kind == Comment::BlockComment) return block_comment(comment.text, style.block);
  return line_comment(comment.text, style.line_prefix);
}

CommandRef<> Doc::comment(const Comment& comment, const CommentStyle& style) {
  const std::int64_t lines_after = (!comment.next.is_null() && !comment.comment.is_null())
                                       ? start_row(comment.next) - end_row(comment.comment)
                                       : 0;
  CommandRef<> separator = hard_line();
  if (comment.kind == Comment::BlockComment) {
    if (lines_after < 1) {
      separator = space();  // the code goes on on the same line
    } else if (comment.previous.is_null() || comment.comment.is_null() ||
               end_row(comment.previous) >= start_row(comment.comment)) {
      separator = line();
    }
  }
  const CommandRef<> body = comment_body(comment, style);
  if (lines_after < 2) return concat({body, separator});
  return concat({body, separator, hard_line()});  // keeps one blank line
}

TrailingComment Doc::trailing_comment(const Comment& comment, const CommentStyle& style,
                                      const TrailingComment* previous) {
  const CommandRef<> body = comment_body(comment, style);
  const std::int64_t gap = (!comment.comment.is_null() && !comment.previous.is_null())
                               ? start_row(comment.comment) - end_row(comment.previous)
                               : 0;
  const bool block = comment.kind == Comment::BlockComment;

  // On a later row than its code, or after a line comment that already ends
  // the line: a line of its own, keeping at most one blank line before it.
  if (gap > 0 || (previous && previous->suffix && !previous->block)) {
    const CommandRef<> gap_line = gap < 2 ? empty_text() : hard_line();
    return {line_suffix(concat({hard_line(), gap_line, body})), block, true};
  }
  if ((!previous || !previous->suffix) && block) return {concat({space(), body}), block, false};
  // Nothing may follow it on its line, so the enclosing group must break.
  return {concat({line_suffix(concat({space(), body})), break_parent()}), block, true};
}

void throw_unprinted_comment(const Comment& comment) {
  std::uint64_t row = 1;
  std::uint64_t column = 1;
  if (!comment.comment.is_null()) {
    row = comment.comment.start_point().row + 1;
    column = comment.comment.start_point().column + 1;
  }
  throw std::runtime_error(fmt::format("Unprinted inner {} comment '{}' at {}:{}",
                                       comment.kind == Comment::BlockComment ? "block" : "line", comment.text,
                                       row, column));
}

}  // namespace radude::pprinter
