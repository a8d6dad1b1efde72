// Nested elements: the format-ignore pragma, the kept empty line, and the
// identification of an element.
#include <radude/sysml.printer/element_printing.hpp>

#include <radude/core/text.hpp>
#include <radude/sysml.model/names.hpp>

#include <exception>

namespace radude::sysml {

namespace {

using pprinter::CommandRef;

const Element& non_null(const Element* element) {
  if (element == nullptr) std::terminate();
  return *element;
}

// Elements owned through an owning membership get their empty line from the
// membership, which is the item of the body.
bool owned_through_membership(const Element& element) {
  const Relationship* owning = element.owning_relationship();
  return owning != nullptr && is_subtype_kind(owning->type_id(), Types::OwningMembership);
}

std::optional<TSPoint> earliest_start(const Element& element) {
  std::optional<TSPoint> start;
  auto consider = [&](const tree_sitter::Node& node) {
    if (node.is_null()) return;
    if (!start || node.start_point() < *start) start = node.start_point();
  };
  if (auto node = element.cst_node()) consider(*node);
  for (const AstComment& note : element.comments())
    if (note.kind == CommentKind::Leading) consider(note.comment);
  return start;
}

std::optional<TSPoint> latest_end(const Element& element) {
  std::optional<TSPoint> end;
  auto consider = [&](const tree_sitter::Node& node) {
    if (node.is_null()) return;
    if (!end || node.end_point() > *end) end = node.end_point();
  };
  if (auto node = element.cst_node()) consider(*node);
  for (const AstComment& note : element.comments())
    if (note.kind == CommentKind::Trailing) consider(note.comment);
  return end;
}

}  // namespace

CommandRef<> print_child(const Element& element, ModelPrinterContext& ctx, const Element* previous) {
  const Element& e = non_null(&element);
  if (is_format_ignored(e, ctx))
    if (auto text = print_source_text(e, ctx)) return wrap_printed_element(e, *text, ctx, previous);
  return wrap_printed_element(e, print_by_kind(ctx, previous, e), ctx, previous);
}

CommandRef<> print_child_with(const Element& element, ModelPrinterContext& ctx, const Element* previous,
                              const PrintFunction& print) {
  const Element& e = non_null(&element);
  if (is_format_ignored(e, ctx))
    if (auto text = print_source_text(e, ctx)) return wrap_printed_element(e, *text, ctx, previous);
  return wrap_printed_element(e, print(e, ctx), ctx, previous);
}

bool is_format_ignored(const Element& element, const ModelPrinterContext& ctx) {
  if (ctx.printer().force_formatting()) return false;
  for (const AstComment& note : element.comments())
    if (trim(note.text).starts_with(kFormatIgnorePragma)) return true;
  return false;
}

std::optional<CommandRef<>> print_source_text(const Element& element, ModelPrinterContext& ctx) {
  const auto node = element.cst_node();
  if (!node) return std::nullopt;
  const std::uint32_t start = node->start_byte();
  const std::uint32_t end = node->end_byte();
  // Notes inside the copied text are printed with it.
  const ModelPrinter::PrintedCommentMarker mark(ctx.printer());
  for (const AstComment& note : element.comments())
    if (!note.comment.is_null() && note.comment.start_byte() >= start && note.comment.end_byte() <= end) mark(note);
  return ctx.doc().text_lines(ctx.source_of(*node));
}

std::optional<CommandRef<>> print_if_format_ignored(const Element& element, ModelPrinterContext& ctx) {
  if (!is_format_ignored(element, ctx)) return std::nullopt;
  return print_source_text(element, ctx);
}

CommandRef<> wrap_printed_element(const Element& element, const CommandRef<>& printed, ModelPrinterContext& ctx,
                                  const Element* previous) {
  CommandRef<> result = print_with_comments(printed, element, ctx);
  if (previous == nullptr || owned_through_membership(element)) return result;
  const auto start = earliest_start(element);
  const auto end = latest_end(*previous);
  if (!start || !end || start->row < end->row + 2) return result;
  // Several empty lines in the source become one.
  pprinter::Doc& doc = ctx.doc();
  return doc.map_through_label(result, doc, [](pprinter::Doc& d, const CommandRef<>& inner) {
    return d.concat({d.hard_line(), inner});
  });
}

CommandRef<> wrap_descendant_chain(CommandRef<> printed, std::span<const Element* const> chain,
                                   ModelPrinterContext& ctx) {
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Element& link = non_null(*it);
    if (is_format_ignored(link, ctx))
      if (auto text = print_source_text(link, ctx)) printed = *text;
    printed = wrap_printed_element(link, printed, ctx, nullptr);
  }
  return printed;
}

CommandRef<> print_name(pprinter::Doc& doc, std::string_view name, bool quoted) {
  std::string out;
  out.reserve(name.size() + 2);
  if (quoted) out.push_back('\'');
  write_escaped(out, name, EscapeMode::Name);
  if (quoted) out.push_back('\'');
  return doc.text(out);
}

std::optional<CommandRef<>> print_identification(const Element& element, ModelPrinterContext& ctx,
                                                 IdentificationAffixes affixes) {
  const std::optional<StringID> name = element.declared_name();
  const std::optional<StringID> short_name = element.declared_short_name();
  if (!name && !short_name) return std::nullopt;
  ModelPrinter& printer = ctx.printer();
  bool quote_name = name && printer.needs_quotes(name->view());
  bool quote_short = short_name && printer.needs_quotes(short_name->view());

  // Keep the quotes the source wrote unless unnecessary quotes are stripped.
  const auto node = element.cst_node();
  if (!printer.format().strip_unnecessary_quotes && node && ((name && !quote_name) || (short_name && !quote_short))) {
    auto quoted_in_source = [&](const tree_sitter::Node& child) {
      const std::string_view text = ctx.source_of(child);
      return !text.empty() && text.front() == '\'';
    };
    tree_sitter::TreeCursor& cursor = printer.cursor_at(*node);
    if (cursor.goto_first_child()) {
      do {
        const auto field = cursor.current_field_name();
        if (!field) continue;
        if (*field == "declared_short_name") {
          quote_short = quote_short || (short_name && quoted_in_source(cursor.current_node()));
        } else if (*field == "declared_name") {
          quote_name = quote_name || (name && quoted_in_source(cursor.current_node()));
          break;
        }
      } while (cursor.goto_next_sibling());
    }
  }

  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> items;
  if (affixes.before) items.push_back(*affixes.before);
  if (short_name) {
    const CommandRef<> inner = doc.indent(doc.concat({doc.soft_line(), print_name(doc, short_name->view(), quote_short)}));
    items.push_back(doc.group(
        doc.concat({doc.angle_open(), inner, doc.if_break(doc.hard_line_no_break(), doc.empty()), doc.angle_close()})));
    if (name) items.push_back(doc.space());
  }
  if (name) items.push_back(print_name(doc, name->view(), quote_name));
  if (affixes.after) items.push_back(*affixes.after);
  return doc.concat(items);
}

CommandRef<> print_members(std::span<Element* const> items, ModelPrinterContext& ctx,
                           const std::function<bool(const Element&)>& filter,
                           const std::function<CommandRef<>(const Element&, ModelPrinterContext&, const Element*)>& print,
                           const Element* previous) {
  return ctx.doc().concat_with([&](std::pmr::vector<pprinter::CommandHandle>& out) {
    for (const Element* item : items) {
      const Element& e = non_null(item);
      if (filter && !filter(e)) continue;
      out.push_back(print(e, ctx, previous).handle());
      previous = &e;
    }
  });
}

}  // namespace radude::sysml
