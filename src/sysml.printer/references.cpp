// References: as written in the source, through the reference printer, or
// as an owned feature chain.
#include <radude/sysml.model/reference_details.hpp>
#include <radude/sysml.printer/references.hpp>

#include <radude/basic_parser/document.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <fmt/format.h>

#include <optional>

namespace radude::sysml {

namespace {

using pprinter::CommandRef;

// The reference was written with the "$" prefix.
constexpr std::uint8_t kGlobalReference = 1;

// Type and declaration relationships: their owned target of kind Feature is
// a feature chain.
bool owns_chains(Types kind) {
  switch (kind) {
    case Types::Specialization:
    case Types::Subclassification:
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::ReferenceSubsetting:
    case Types::CrossSubsetting:
    case Types::FeatureTyping:
    case Types::ConjugatedPortTyping:
    case Types::Conjugation:
    case Types::PortConjugation:
    case Types::TypeFeaturing:
    case Types::FeatureInverting:
    case Types::Disjoining:
    case Types::FeatureChaining:
    case Types::Intersecting:
    case Types::Unioning:
    case Types::Differencing:
      return true;
    default:
      return false;
  }
}

const ReferenceEntry* reference_record(const Element& element, const tree_sitter::Node& node) {
  const BasicDocument& document = element.document();
  const auto word = document.node_entry(node);
  if (!word || node_index::tag(*word) != 1) return nullptr;
  const SyntaxTables* tables = document.parse_result();
  const auto id = *node_index::id(*word);
  return id < tables->references.size() ? &tables->references[id] : nullptr;
}

// The name a segment prints: its text, or the current member name when the
// member it resolved to was renamed since.
std::string_view segment_name(const ReferenceSegment& segment) {
  const std::string_view text = segment.name.view();
  const auto* membership = segment.target ? as<Membership>(static_cast<const Element*>(segment.target)) : nullptr;
  if (!membership) return text;
  const auto name = member_name(*membership);
  const auto short_name = member_short_name(*membership);
  if ((name && name->view() == text) || (short_name && short_name->view() == text)) return text;
  // Renamed: keep the kind of name the reference was resolved by.
  const auto details = link_details(segment.link);
  if (details && details->name == NameID::Short && short_name) return short_name->view();
  if (name) return name->view();
  if (short_name) return short_name->view();
  return text;
}

CommandRef<> print_source_reference(const Element& referencing, const ReferenceEntry& entry, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  ModelPrinter& printer = ctx.printer();
  const SyntaxTables& tables = *referencing.document().parse_result();
  std::vector<CommandRef<>> items;
  if (entry.detail.high & kGlobalReference) {
    items.push_back(doc.static_text("$"));
    items.push_back(doc.colon_colon());
  }
  const auto notes = entry.comments.column<0>();
  const ModelPrinter::PrintedCommentMarker mark(printer);
  const auto style = ctx.style_selector();
  // The notes written before or after one segment, each printed once.
  auto segment_notes = [&](std::string_view side, std::uint32_t index, const AstComment** last) {
    const StringID label(fmt::format("{}-{}", side, index));
    std::vector<CommandRef<>> found;
    for (const AstComment& note : notes) {
      if (!(note.label == label) || !mark(note)) continue;
      if (!found.empty()) found.push_back(doc.hard_line());
      found.push_back(doc.comment_body(as_printed_comment(note), style(note)));
      *last = &note;
    }
    return found;
  };
  std::optional<CommandRef<>> next_separator;
  for (std::uint32_t i = entry.first_segment.raw; i < entry.end_segment.raw; ++i) {
    const std::uint32_t index = i - entry.first_segment.raw;
    const ReferenceSegment& segment = tables.segments[i];
    const std::string_view name = segment_name(segment);
    bool quoted = printer.needs_quotes(name);
    if (!quoted && !printer.format().strip_unnecessary_quotes) {
      const std::string_view written = ctx.source_of(segment.syntax_node);
      quoted = !written.empty() && written.front() == '\'';
    }
    const CommandRef<> printed = print_name(doc, name, quoted);
    std::vector<CommandRef<>> parts;
    const AstComment* last_leading = nullptr;
    auto leading = segment_notes("leading", index, &last_leading);
    if (!leading.empty()) {
      if (index > 0) parts.push_back(doc.line());
      CommandRef<> joined = doc.concat(leading);
      if (index > 0) joined = doc.indent(joined);
      parts.push_back(joined);
      if (!last_leading->block) parts.push_back(doc.hard_line());
      parts.push_back(doc.line());
    }
    parts.push_back(printed);
    const AstComment* last_trailing = nullptr;
    auto trailing = segment_notes("trailing", index, &last_trailing);
    if (!trailing.empty()) {
      parts.push_back(doc.indent(doc.line()));
      parts.push_back(doc.indent(doc.concat(trailing)));
    }
    const CommandRef<> item = parts.size() == 1 ? parts.front() : doc.group(doc.concat(parts));
    if (i == entry.first_segment.raw) {
      items.push_back(item);
    } else {
      // A break before "::" continues one level deeper.
      items.push_back(doc.indent(next_separator ? *next_separator : doc.soft_line()));
      items.push_back(doc.indent(doc.concat({doc.colon_colon(), item})));
    }
    next_separator.reset();
    if (last_trailing) next_separator = last_trailing->block ? doc.line() : doc.hard_line();
  }
  // A global prefix stays on the line of the first name.
  if (entry.detail.high & kGlobalReference) {
    std::vector<CommandRef<>> joined{doc.concat({items[0], items[1], items[2]})};
    joined.insert(joined.end(), items.begin() + 3, items.end());
    items = std::move(joined);
  }
  const CommandRef<> reference = items.size() == 1 ? items.front() : doc.fill(items);
  CommandRef<> result = print_reference_comments(reference, notes, ctx);
  for (const AstComment& note : notes) {
    if (note.kind == CommentKind::Leading) {
      result = doc.label(StringID("with-leading-notes"), result);
      break;
    }
  }
  return result;
}

CommandRef<> print_synthetic_reference(const Element& target, const Element& referencing, ModelPrinterContext& ctx) {
  const ReferencePrinter* reference_printer = ctx.printer().reference_printer();
  if (!reference_printer) throw std::bad_optional_access();
  return (*reference_printer)(target, referencing, ctx);
}

CommandRef<> print_reference_decision(const Element* target, const Element& referencing,
                                      const std::optional<tree_sitter::Node>& node, std::string_view field,
                                      ModelPrinterContext& ctx) {
  const ReferenceEntry* record = node ? reference_record(referencing, *node) : nullptr;
  if (target == nullptr || is_placeholder(*target)) {
    if (!record)
      throw_print_error(referencing.cst_node(),
                        fmt::format("{} is missing {} reference", kind_name(referencing.type_id()), field));
    return print_source_reference(referencing, *record, ctx);
  }
  if (!target->is_alive())
    throw_print_error(referencing.cst_node(), fmt::format("Cannot print reference to a dead element referenced by {}",
                                                          format_element_path(referencing)));
  if (!record) return print_synthetic_reference(*target, referencing, ctx);
  const auto* resolved = static_cast<const Element*>(record->target);
  if (resolved == nullptr || resolved == target) return print_source_reference(referencing, *record, ctx);
  if (const auto* membership = as<Membership>(resolved); membership && membership->member_element() == target)
    return print_source_reference(referencing, *record, ctx);
  // The model changed since the text was read.
  return print_synthetic_reference(*target, referencing, ctx);
}

}  // namespace

bool is_not_implied(const Element& element) noexcept {
  const auto* relationship = as<Relationship>(&element);
  return relationship == nullptr || !relationship->is_implied();
}

std::optional<tree_sitter::Node> reference_node(const Element& element, std::string_view field) {
  const auto node = element.cst_node();
  if (!node) return std::nullopt;
  const tree_sitter::Node child(
      ts_node_child_by_field_name(node->raw(), field.data(), static_cast<std::uint32_t>(field.size())));
  if (child.is_null()) return std::nullopt;
  return child;
}

std::optional<CommandRef<>> print_reference(const Element& referencing, const ReferenceSite& site,
                                            ModelPrinterContext& ctx) {
  const Element* target = site.target;
  if (target && target->owning_relationship() == &referencing) {
    if (target->type_id() != Types::Feature || !owns_chains(referencing.type_id())) return std::nullopt;
    CommandRef<> chain = [&] {
      if (is_format_ignored(*target, ctx))
        if (auto text = print_source_text(*target, ctx)) return *text;
      return ctx.doc().indent(print_feature_chain(*target, ctx, 0));
    }();
    return print_with_comments(chain, *target, ctx);
  }
  return print_reference_decision(target, referencing, site.node, site.field, ctx);
}

namespace {

CommandRef<> print_end(const Element& relationship, const Element* end, std::string_view field,
                       ModelPrinterContext& ctx, const Element* previous) {
  const ReferenceSite site{end, reference_node(relationship, field), field};
  if (auto printed = print_reference(relationship, site, ctx)) return *printed;
  if (end == nullptr) throw std::bad_optional_access();
  return print_child(*end, ctx, previous);
}

}  // namespace

CommandRef<> print_target(const Element& relationship, const Element* target, ModelPrinterContext& ctx,
                          const Element* previous) {
  return print_end(relationship, target, "target", ctx, previous);
}

CommandRef<> print_source(const Element& relationship, const Element* source, ModelPrinterContext& ctx,
                          const Element* previous) {
  return print_end(relationship, source, "source", ctx, previous);
}

CommandRef<> print_element_as_target(const Element& element, ModelPrinterContext& ctx, const Element* target,
                                     const Element* previous) {
  if (is_format_ignored(element, ctx))
    if (auto text = print_source_text(element, ctx)) return wrap_printed_element(element, *text, ctx, previous);
  return wrap_printed_element(element, print_target(element, target, ctx), ctx, previous);
}

CommandRef<> print_feature_chain(const Element& feature, ModelPrinterContext& ctx, std::size_t first) {
  pprinter::Doc& doc = ctx.doc();
  const auto& chainings = cast<Type>(feature).type_relationships().relationships();
  std::vector<CommandRef<>> items;
  for (std::size_t i = first; i < chainings.size(); ++i) {
    const Element& chaining = *chainings[i];
    const auto node = reference_node(chaining, "target");
    CommandRef<> segment = print_target(chaining, as<Relationship>(&chaining)->related_element(), ctx);
    const ReferenceEntry* record = node ? reference_record(chaining, *node) : nullptr;
    segment = record ? print_reference_comments(segment, record->comments.column<0>(), ctx)
                     : print_with_comments(segment, chaining, ctx);
    if (items.empty()) {
      items.push_back(segment);
    } else {
      items.push_back(doc.soft_line());
      items.push_back(doc.indent(doc.concat({doc.dot(), segment})));
    }
  }
  return print_with_comments(doc.fill(items), feature, ctx);
}

}  // namespace radude::sysml
