// Placement of the notes of an element around and after what was printed
// for it; each note is printed at most once per binding.
#include <radude/sysml.printer/element_printing.hpp>

#include <fmt/format.h>

#include <cstdio>

namespace radude::sysml {

namespace {

using pprinter::CommandRef;

std::string subject_name(const CommentSubject& subject) {
  if (const auto* text = std::get_if<std::string_view>(&subject)) return std::string(*text);
  return std::string(kind_name(std::get<Types>(subject)));
}

bool has_inner(std::span<const AstComment> notes) {
  for (const AstComment& note : notes)
    if (note.kind == CommentKind::Inner) return true;
  return false;
}

}  // namespace

pprinter::Comment as_printed_comment(const AstComment& note) {
  pprinter::Comment comment;
  comment.previous = note.previous;
  comment.comment = note.comment;
  comment.next = note.next;
  comment.kind = note.block ? pprinter::Comment::BlockComment : pprinter::Comment::LineComment;
  comment.placement = static_cast<std::uint8_t>(note.kind);
  comment.text = std::string(note.text);
  return comment;
}

CommandRef<> print_with_comments(const CommandRef<>& printed, const Element& element, ModelPrinterContext& ctx) {
  const auto notes = element.comments();
  if (notes.empty()) return printed;
  return attach_outer_comments(print_inner_notes(printed, notes, element.type_id(), ctx), notes, ctx);
}

CommandRef<> print_reference_comments(const CommandRef<>& printed, std::span<const AstComment> notes,
                                      ModelPrinterContext& ctx) {
  if (notes.empty()) return printed;
  return attach_outer_comments(print_inner_notes(printed, notes, std::string_view("element reference"), ctx), notes,
                               ctx);
}

CommandRef<> inner_note_commands(std::span<const AstComment> notes, ModelPrinterContext& ctx, const AstComment** last) {
  pprinter::Doc& doc = ctx.doc();
  const ModelPrinter::PrintedCommentMarker mark(ctx.printer(), CommentKind::Inner);
  const auto style = ctx.style_selector();
  return doc.concat_with([&](std::pmr::vector<pprinter::CommandHandle>& out) {
    for (const AstComment& note : notes) {
      if (!mark(note)) continue;
      if (last) *last = &note;
      out.push_back(doc.comment_body(as_printed_comment(note), style(note)).handle());
    }
  });
}

CommandRef<> print_inner_notes(const CommandRef<>& printed, std::span<const AstComment> notes,
                               const CommentSubject& subject, ModelPrinterContext& ctx) {
  if (!has_inner(notes)) return printed;
  pprinter::Doc& doc = ctx.doc();
  const auto style = ctx.style_selector();
  const ModelPrinter::PrintedCommentMarker mark(ctx.printer());
  std::vector<CommandRef<>> collected;
  for (const AstComment& note : notes) {
    if (note.kind != CommentKind::Inner || !mark(note)) continue;
    collected.push_back(doc.comment_body(as_printed_comment(note), style(note)));
    collected.push_back(doc.hard_line());
  }
  if (collected.empty()) return printed;
  fmt::print(stderr, "Internal issue: not all inner notes were explicitly printed for {}\n", subject_name(subject));
  return doc.map_through_label(printed, doc, [&](pprinter::Doc& d, const CommandRef<>& inner) {
    collected.insert(collected.begin(), inner);
    return d.concat(collected);
  });
}

std::optional<OuterComments> print_outer_comments(ModelPrinterContext& ctx, std::span<const AstComment> notes) {
  const ModelPrinter::PrintedCommentMarker mark(ctx.printer());
  std::size_t leading_count = 0;
  std::size_t trailing_count = 0;
  for (const AstComment& note : notes) {
    if (note.kind == CommentKind::Leading) ++leading_count;
    if (note.kind == CommentKind::Trailing) ++trailing_count;
    if (note.kind == CommentKind::Inner && mark(note)) pprinter::throw_unprinted_comment(as_printed_comment(note));
  }
  if (leading_count == 0 && trailing_count == 0) return std::nullopt;

  pprinter::Doc& doc = ctx.doc();
  const auto style = ctx.style_selector();
  std::vector<CommandRef<>> leading;
  std::vector<CommandRef<>> trailing;
  std::optional<pprinter::TrailingComment> previous;
  for (const AstComment& note : notes) {
    if (note.kind == CommentKind::Leading && mark(note)) {
      leading.push_back(doc.comment(as_printed_comment(note), style(note)));
    } else if (note.kind == CommentKind::Trailing && mark(note)) {
      previous = doc.trailing_comment(as_printed_comment(note), style(note), previous ? &*previous : nullptr);
      trailing.push_back(previous->ref);
    }
  }
  if (leading.empty() && trailing.empty()) return std::nullopt;
  return OuterComments{leading.empty() ? doc.empty_text() : doc.concat(leading),
                       trailing.empty() ? doc.empty_text() : doc.concat(trailing)};
}

CommandRef<> attach_outer_comments(const CommandRef<>& printed, std::span<const AstComment> notes,
                                   ModelPrinterContext& ctx) {
  const auto outer = print_outer_comments(ctx, notes);
  if (!outer) return printed;
  pprinter::Doc& doc = ctx.doc();
  return doc.map_through_label(printed, doc, [&](pprinter::Doc& d, const CommandRef<>& inner) {
    return d.concat({outer->leading, inner, outer->trailing});
  });
}

}  // namespace radude::sysml
