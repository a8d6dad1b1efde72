// Namespace bodies: ";" or braces around the members, when they break, the
// notes inside an element and the closing note of a package.
#include <radude/sysml.printer/bodies.hpp>
#include <radude/sysml.printer/references.hpp>
#include <radude/sysml.printer/action_body_joiner.hpp>

#include <radude/sysml.model/members.hpp>
#include <radude/tree_sitter/cursor.hpp>

#include <fmt/format.h>

namespace radude::sysml {

namespace {

using pprinter::CommandRef;

// The owned related elements of a relationship, or the owned relationships
// of a namespace.
std::span<Element* const> owned_items(const Element& element) {
  if (const auto* ns = as<Namespace>(&element)) return ns->owned_relationship_list().relationships();
  if (const auto* membership = as<Membership>(&element)) return membership->owned_related_elements().elements();
  if (const auto* import = as<Import>(&element)) return import->owned_related_elements().elements();
  if (const auto* dependency = as<Dependency>(&element)) return dependency->owned_related_elements().elements();
  if (const auto* relationship = as<detail::TypeRelationship>(&element))
    return relationship->owned_related_elements().elements();
  return {};
}

bool has_children(const Element* element) { return element != nullptr && has_owned_children(*element); }

// Members that own children make the body break.
bool children_break(std::span<Element* const> members, const Element* result) {
  const std::size_t n = members.size();
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (has_children(members[i])) return true;
  const bool last_has = n > 0 && has_children(members[n - 1]);
  if (result && has_children(result)) return n > 1 || last_has;
  return last_has && (n > 1 || result != nullptr);
}

// The source put the first member on another line than "{".
bool source_breaks(const Element& owner, std::span<Element* const> members, const Element* result) {
  const auto owner_node = owner.cst_node();
  if (!owner_node) return false;
  std::optional<tree_sitter::Node> first;
  for (const Element* member : members)
    if (member && (first = member->cst_node())) break;
  if (!first && result) first = result->cst_node();
  if (!first) return false;
  const auto before = cst_preceding_leaf(*first, {});
  return before && before->type() == "{" && before->start_point().row != first->start_point().row;
}

CommandRef<> closing_note_command(ModelPrinterContext& ctx, std::string_view text) {
  pprinter::Doc& doc = ctx.doc();
  return doc.line_suffix(doc.concat({doc.space(), doc.line_comment(text, ctx.note_style().line_prefix)}));
}

// Groups a body (a single terminator text stays as it is) and adds the
// closing note.
CommandRef<> attach_closing_note(const Element& element, const CommandRef<>& body, ModelPrinterContext& ctx,
                                 pprinter::GroupOptions options, std::string_view note) {
  pprinter::Doc& doc = ctx.doc();
  const bool single_text =
      body.index() == pprinter::kind_index_v<pprinter::Text> ||
      body.index() == pprinter::kind_index_v<pprinter::StaticAsciiText>;
  if (note.empty()) return single_text ? body : doc.group(body, std::move(options));

  const Element* holder = element.owning_relationship() && is<OwningMembership>(element.owning_relationship())
                              ? element.owning_relationship()
                              : &element;
  const AstComment* existing = nullptr;
  for (const AstComment& comment : holder->comments()) {
    if (comment.kind == CommentKind::Trailing && comment.line_relation == 0) {
      existing = &comment;
      break;
    }
  }
  if (existing && existing->text == note) return single_text ? body : doc.group(body, std::move(options));

  const CommandRef<> closing = closing_note_command(ctx, note);
  CommandRef<> flat = doc.empty_text();
  if (existing) {
    // Replaced: the old note goes, the closing note is printed however the body lays out.
    ModelPrinter::PrintedCommentMarker(ctx.printer())(*existing);
    flat = closing;
  }
  const StringID label(fmt::format("closing-note-{}", static_cast<const void*>(&element)));
  if (single_text) return doc.concat({body, doc.if_break(closing, flat, label)});
  options.id = label;
  return doc.concat({doc.group(body, std::move(options)), doc.if_break(closing, flat, label)});
}

BodyResult print_empty_braces(const Element& owner, ModelPrinterContext& ctx, const BodyFormat& format,
                              bool has_inner) {
  pprinter::Doc& doc = ctx.doc();
  CommandRef<> middle = doc.empty_text();
  std::optional<CommandRef<>> notes;
  if (has_inner) notes = print_body_inner_notes(owner, ctx, true, format.force_break, false);
  if (notes)
    middle = doc.indent(doc.concat({doc.line(), *notes}));
  else if (format.force_break)
    middle = doc.hard_line();
  const CommandRef<> body = doc.concat(
      {format.leading_space ? doc.space() : doc.empty_text(), doc.brace_open(), middle, doc.brace_close()});
  return {attach_closing_note(owner, body, ctx, {}, format.closing_note), format.leading_space};
}

BodyResult print_empty_body(const Element& owner, ModelPrinterContext& ctx, BodyFormat format) {
  pprinter::Doc& doc = ctx.doc();
  ModelPrinter& printer = ctx.printer();
  bool has_inner = false;
  for (const AstComment& note : owner.comments()) has_inner = has_inner || note.kind == CommentKind::Inner;
  if (format.always_braces) return print_empty_braces(owner, ctx, format, has_inner);

  const auto& option = printer.format().empty_brackets;
  const auto owner_node = owner.cst_node();
  bool braces = option.fallback == conf::AlwaysNever::always;
  if (option.preserve && owner_node) braces = printer.find_token(*owner_node, "{").has_value();
  if (!braces && has_inner && !option.preserve && owner_node) {
    if (const auto brace = printer.find_token(*owner_node, "{")) {
      const auto notes = owner.comments();
      for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
        if (it->kind != CommentKind::Inner || it->comment.is_null()) continue;
        if (it->comment.start_point().row > brace->row) {
          format.force_break = true;
          braces = true;
        }
        break;
      }
    }
  }
  if (braces) return print_empty_braces(owner, ctx, format, has_inner);

  CommandRef<> terminator = format.no_terminator ? doc.empty_text() : doc.semicolon();
  if (has_inner)
    if (auto notes = print_body_inner_notes(owner, ctx, false, false, true))
      terminator = doc.concat({terminator, doc.line(), *notes});
  return {attach_closing_note(owner, terminator, ctx, {}, format.closing_note), true};
}

}  // namespace

bool has_owned_children(const Element& element) noexcept {
  const Element* subject = &element;
  if (const auto* membership = as<OwningMembership>(&element))
    if (const Element* member = owned_member_element(*membership)) subject = member;
  switch (subject->type_id()) {
    case Types::Comment:
    case Types::Documentation:
    case Types::Annotation:
    case Types::TextualRepresentation:
    case Types::FeatureChaining:
    case Types::Intersecting:
    case Types::Unioning:
    case Types::Differencing:
      return false;
    default:
      return !owned_items(*subject).empty();
  }
}

CommandRef<> prefix_visibility(const Element& relationship, const CommandRef<>& printed, ModelPrinterContext& ctx) {
  if (is_visibility_unset(relationship)) return printed;
  static constexpr std::string_view kKeywords[] = {"private ", "protected ", "public "};
  const auto visibility = static_cast<std::size_t>(sysml::visibility(cast<Relationship>(relationship)));
  if (visibility >= std::size(kKeywords)) return printed;
  return ctx.doc().concat({ctx.doc().static_text(kKeywords[visibility]), printed});
}

std::optional<CommandRef<>> print_body_inner_notes(const Element& element, ModelPrinterContext& ctx, bool indent,
                                                   bool hard_after, bool standalone) {
  pprinter::Doc& doc = ctx.doc();
  const AstComment* last = nullptr;
  const CommandRef<> notes = inner_note_commands(element.comments(), ctx, &last);
  if (last == nullptr) return std::nullopt;
  CommandRef<> joined = doc.intersperse(notes, doc.hard_line());
  if (indent) joined = doc.indent(joined);
  if (standalone) return joined;
  const bool hard = !last->block || hard_after;
  return doc.concat({joined, hard ? doc.hard_line() : doc.line()});
}

BodyResult print_namespace_body(const Element& owner, std::span<Element* const> members, ModelPrinterContext& ctx,
                                BodyFormat format) {
  return print_namespace_body_with(owner, members, ctx, std::move(format),
                                   [](const Element& member, ModelPrinterContext& c, const Element* previous) {
                                     return print_child(member, c, previous);
                                   });
}

namespace {

BodyResult print_body(const Element& owner, std::span<Element* const> members, ModelPrinterContext& ctx,
                      BodyFormat format, const MemberPrinter& print_member, ActionBodyJoiner* joiner) {
  pprinter::Doc& doc = ctx.doc();
  const Element* result = format.with_result_expression ? result_expression_membership_of(owner) : nullptr;
  if (ctx.printer().format().breaks.force_bodies) format.force_break = true;
  if (!format.force_break && !format.skip_children_test && children_break(members, result))
    format.force_break = true;
  if (result == nullptr && members.empty()) return print_empty_body(owner, ctx, std::move(format));

  // The items: the members that are not implied, then the result expression.
  const CommandRef<> items = doc.concat_with([&](std::pmr::vector<pprinter::CommandHandle>& out) {
    const Element* previous = nullptr;
    auto add = [&](const Element& item) {
      CommandRef<> printed = print_member(item, ctx, previous);
      if (joiner) printed = joiner->join(item, printed);
      out.push_back(printed.handle());
      previous = &item;
    };
    for (const Element* member : members)
      if (member && is_not_implied(*member)) add(*member);
    if (result) add(*result);
  });

  const CommandRef<> separator = format.force_break ? doc.hard_line() : doc.line();
  // Joined statements carry their own line breaks.
  const CommandRef<> content = joiner ? items : doc.intersperse(items, separator);
  const bool source_break = format.force_break || source_breaks(owner, members, result);
  const auto notes = print_body_inner_notes(owner, ctx, false, source_break, false);
  const CommandRef<> opening = notes ? doc.concat({doc.group(doc.line()), *notes}) : separator;
  const CommandRef<> body = doc.concat({format.leading_space ? doc.space() : doc.empty_text(), doc.brace_open(),
                                        doc.indent(doc.concat({opening, content})), separator, doc.brace_close()});
  pprinter::GroupOptions options;
  if (!(format.group_id == StringID())) options.id = format.group_id;
  options.break_request = source_break ? 1 : 0;
  return {attach_closing_note(owner, body, ctx, std::move(options), format.closing_note), format.leading_space};
}

CommandRef<> print_member_child(const Element& member, ModelPrinterContext& ctx, const Element* previous) {
  return print_child(member, ctx, previous);
}

}  // namespace

BodyResult print_namespace_body_with(const Element& owner, std::span<Element* const> members,
                                     ModelPrinterContext& ctx, BodyFormat format, const MemberPrinter& print_member) {
  return print_body(owner, members, ctx, std::move(format), print_member, nullptr);
}

BodyResult print_joined_namespace_body(const Element& owner, std::span<Element* const> members,
                                       ModelPrinterContext& ctx, BodyFormat format) {
  ActionBodyJoiner joiner;
  return print_body(owner, members, ctx, std::move(format), print_member_child, &joiner);
}

}  // namespace radude::sysml
