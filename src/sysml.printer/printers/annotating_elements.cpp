// Comments, documentation, textual representations and annotations.
#include "printers.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/names.hpp>
#include <radude/tree_sitter/cursor.hpp>

namespace radude::sysml::printers {

namespace {

CommandRef<> quote_string(pprinter::Doc& doc, std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  write_escaped(out, text, EscapeMode::String);
  out.push_back('"');
  return doc.text(out);
}

CommandRef<> print_locale(ModelPrinterContext& ctx, std::string_view locale) {
  pprinter::Doc& doc = ctx.doc();
  return doc.group(doc.indent(doc.concat({doc.static_text("locale "), quote_string(doc, locale)})));
}

// The body as a block comment; verbatim bodies keep their lines as written.
CommandRef<> print_comment_body(pprinter::Doc& doc, std::string_view text, bool verbatim) {
  const pprinter::BlockCommentStyle style{doc.block_comment_open(), doc.block_comment_close(), doc.space_star(), 1,
                                          static_cast<std::uint8_t>(verbatim ? 2 : 1), 2};
  return doc.mark_root(doc.block_comment(text, style));
}

const Element* first_target(const Relationship& relationship) {
  const auto end = relationship.target();
  return end.empty() ? nullptr : end[0];
}

const Element* first_source(const Relationship& relationship) {
  const auto end = relationship.source();
  return end.empty() ? nullptr : end[0];
}

CommandRef<> print_about(ModelPrinterContext& ctx, std::span<Element* const> about, bool force_hard) {
  RADUDE_PRECONDITION(!about.empty());
  pprinter::Doc& doc = ctx.doc();
  const bool hard = force_hard || ctx.printer().format().breaks.about == conf::OptionalKw::always;
  std::vector<CommandRef<>> items;
  for (const Element* annotation : about) {
    if (!items.empty()) {
      items.push_back(doc.comma());
      items.push_back(doc.line());
    }
    items.push_back(print_element_as_target(*annotation, ctx, first_target(cast<Relationship>(*annotation))));
  }
  return doc.concat({doc.indent(hard ? doc.hard_line() : doc.line()),
                     doc.group(doc.indent(doc.concat(
                         {doc.static_text("about"), doc.indent(doc.concat({doc.line(), doc.concat(items)}))})))});
}

}  // namespace

bool keeps_keyword(const ModelPrinterContext& ctx, const conf::FormatPreserved<conf::OptionalKw>& option,
                   const Element& element, std::string_view token) {
  if (option.preserve && element.cst_node()) return ctx.printer().find_token(element, token).has_value();
  return option.fallback == conf::OptionalKw::always;
}

std::optional<CommandRef<>> print_element_notes(const Element& element, ModelPrinterContext& ctx, bool indent) {
  pprinter::Doc& doc = ctx.doc();
  const AstComment* last = nullptr;
  const CommandRef<> notes = inner_note_commands(element.comments(), ctx, &last);
  if (last == nullptr) return std::nullopt;
  const CommandRef<> joined = doc.intersperse(notes, doc.hard_line());
  return indent ? doc.indent(joined) : joined;
}

CommandRef<> print_comment(ModelPrinterContext& ctx, const Comment& comment) {
  pprinter::Doc& doc = ctx.doc();
  const conf::FormatOptions& options = ctx.printer().format();
  const auto about = comment.about().relationships();
  const auto identification = print_identification(comment, ctx, {doc.space(), std::nullopt});
  std::vector<CommandRef<>> header;
  if (identification || !about.empty() || keeps_keyword(ctx, options.keywords.comment, comment, "comment")) {
    header.push_back(doc.static_text("comment"));
    if (identification) header.push_back(doc.indent(*identification));
  }
  bool hard = false;
  const AstComment* last = nullptr;
  const CommandRef<> notes = inner_note_commands(comment.comments(), ctx, &last);
  if (last != nullptr) {
    header.push_back(doc.space());
    header.push_back(doc.indent(doc.intersperse(notes, doc.hard_line())));
    hard = !last->block;
  }
  if (!about.empty()) header.push_back(print_about(ctx, about, hard));
  if (const auto locale = comment.locale()) {
    if (!header.empty()) header.push_back(doc.indent(hard ? doc.hard_line() : doc.line()));
    header.push_back(print_locale(ctx, *locale));
  }
  const CommandRef<> body = print_comment_body(doc, comment.body(), options.markdown);
  if (header.empty()) return body;
  return doc.concat({doc.group(doc.concat(header)), doc.hard_line(), body});
}

CommandRef<> print_documentation(ModelPrinterContext& ctx, const Documentation& documentation) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> header{doc.static_text("doc")};
  if (auto identification = print_identification(documentation, ctx, {doc.space(), std::nullopt}))
    header.push_back(doc.indent(*identification));
  if (auto notes = print_element_notes(documentation, ctx, true)) {
    header.push_back(doc.line());
    header.push_back(*notes);
  }
  if (const auto locale = documentation.locale()) {
    header.push_back(doc.indent(doc.line()));
    header.push_back(print_locale(ctx, *locale));
  }
  return doc.concat({doc.group(doc.concat(header)), doc.hard_line(),
                     print_comment_body(doc, documentation.body(), ctx.printer().format().markdown)});
}

CommandRef<> print_textual_representation(ModelPrinterContext& ctx, const TextualRepresentation& representation) {
  pprinter::Doc& doc = ctx.doc();
  const conf::FormatOptions& options = ctx.printer().format();
  const auto identification = print_identification(representation, ctx, {doc.space(), std::nullopt});
  std::vector<CommandRef<>> header;
  const bool rep = identification.has_value() || keeps_keyword(ctx, options.keywords.rep, representation, "rep");
  if (rep) {
    header.push_back(identification
                         ? doc.group(doc.concat({doc.static_text("rep"), doc.indent(*identification)}))
                         : doc.static_text("rep"));
  }
  std::vector<CommandRef<>> language;
  if (rep) language.push_back(options.breaks.language == conf::OptionalKw::always ? doc.hard_line() : doc.line());
  language.push_back(doc.static_text("language "));
  language.push_back(quote_string(doc, representation.language().view()));
  header.push_back(doc.indent(doc.concat(language)));
  if (auto notes = print_element_notes(representation, ctx, false)) {
    header.push_back(doc.line());
    header.push_back(*notes);
  }
  return doc.concat({doc.group(doc.concat(header)), doc.hard_line(),
                     print_comment_body(doc, representation.body(), true)});
}

CommandRef<> print_annotation(ModelPrinterContext& ctx, const Annotation& annotation) {
  const Element* annotating = first_source(annotation);
  if (annotating && annotating->owning_relationship() == &annotation)
    return print_element_as_target(annotation, ctx, annotating);
  return print_element_as_target(annotation, ctx, first_target(annotation));
}

}  // namespace radude::sysml::printers

namespace radude::sysml::printers {

namespace {

const Element* first_typing(const Type& type) {
  for (const Element* relationship : type.heritage().relationships())
    if (relationship && (relationship->type_id() == Types::FeatureTyping ||
                         relationship->type_id() == Types::ConjugatedPortTyping))
      return relationship;
  return nullptr;
}

CommandRef<> print_metadata_body_member(const Element& member, ModelPrinterContext& ctx, const Element* previous);

CommandRef<> print_metadata_body(const Element& owner, ModelPrinterContext& ctx) {
  BodyFormat format;
  format.leading_space = true;
  return print_namespace_body_with(owner, cast<Namespace>(owner).owned_relationship_list().relationships(), ctx, format,
                                   [](const Element& member, ModelPrinterContext& c, const Element* previous) {
                                     return print_child_with(member, c, previous, [previous](const Element& m, ModelPrinterContext& c2) {
                                       return print_metadata_body_member(m, c2, previous);
                                     });
                                   })
      .command;
}

CommandRef<> print_metadata_body_member(const Element& member, ModelPrinterContext& ctx, const Element* previous) {
  pprinter::Doc& doc = ctx.doc();
  if (!is<FeatureMembership>(&member)) return print_by_kind(ctx, previous, member);
  const Element* owned = cast<Membership>(member).member_element();
  if (owned == nullptr || !is<Feature>(owned))
    throw_print_error(member.cst_node(), "Invalid feature membership - missing owned feature");
  const auto& feature = cast<Feature>(*owned);
  const Element* first = nullptr;
  for (const Element* relationship : feature.heritage().relationships()) {
    if (relationship && is_not_implied(*relationship)) {
      first = relationship;
      break;
    }
  }
  if (first == nullptr || first->type_id() != Types::Redefinition)
    throw_print_error(member.cst_node(), "Invalid MetadataFeature body feature - should start with redefinition");

  const conf::FormatOptions& options = ctx.printer().format();
  const auto& option = options.keywords.redefines.metadata_body;
  std::string_view keyword;
  if (option.preserve && first->cst_node()) {
    if (const auto before = cst_preceding_leaf(*first->cst_node(), {})) {
      const std::string_view text = ctx.source_of(*before);
      keyword = text == ":>>" ? ":>> " : text == "redefines" ? "redefines " : "";
    }
  } else {
    keyword = option.fallback == conf::OptionalKwToken::token     ? ":>> "
              : option.fallback == conf::OptionalKwToken::keyword ? "redefines "
                                                                  : "";
  }
  SpecializationPartFlags flags;
  flags.omit_first_keyword = true;
  flags.has_placement_override = true;
  flags.placement_override = options.decl.multiplicity_placement == conf::MultiPlacement::last
                                 ? conf::MultiPlacement::last
                                 : conf::MultiPlacement::first_specialization;
  const auto specialization = print_specialization_part(ctx, feature, flags);
  std::vector<CommandRef<>> items;
  const bool sysml = ctx.printer().mode() == PrintMode::SysML;
  const bool feature_keyword = sysml ? keeps_token(ctx, options.keywords.ref.metadata, feature, "ref")
                                     : keeps_token(ctx, options.keywords.feature.metadata, feature, "feature");
  if (feature_keyword) items.push_back(doc.static_text(sysml ? "ref " : "feature "));
  items.push_back(doc.indent(doc.concat({doc.static_text(keyword), specialization ? *specialization : doc.empty_text()})));
  if (const Relationship* value = feature.feature_value_member()) {
    items.push_back(doc.space());
    items.push_back(print_child(*value, ctx));
  }
  return doc.concat({doc.group(doc.concat(items)), print_metadata_body(feature, ctx)});
}

}  // namespace

CommandRef<> print_metadata(ModelPrinterContext& ctx, const Feature& metadata) {
  pprinter::Doc& doc = ctx.doc();
  const conf::FormatOptions& options = ctx.printer().format();
  const auto& introducer_option = options.keywords.metadata;
  bool keyword = introducer_option.fallback == conf::KwToken::keyword;
  if (introducer_option.preserve && metadata.cst_node())
    keyword = ctx.printer().find_token(metadata, "metadata").has_value();
  const CommandRef<> introducer = doc.static_text(keyword ? "metadata " : "@");

  std::vector<CommandRef<>> head;
  if (!metadata.prefixes().empty()) {
    head.push_back(doc.indent(doc.fill({print_prefix_metadata(ctx, metadata)})));
    head.push_back(doc.line());
  }
  std::vector<CommandRef<>> name{introducer};
  const auto identification = print_identification(metadata, ctx);
  std::optional<CommandRef<>> typing_keyword;
  if (identification) {
    name.push_back(*identification);
    name.push_back(doc.indent(doc.line()));
    const auto& option = ctx.printer().mode() == PrintMode::KerML ? options.keywords.typed_by : options.keywords.defined_by;
    bool words = option.fallback == conf::KwToken::keyword;
    if (option.preserve && metadata.cst_node()) words = !ctx.printer().find_token(metadata, ":").has_value();
    typing_keyword = doc.static_text(words ? (ctx.printer().mode() == PrintMode::KerML ? "typed by " : "defined by ") : ": ");
  }
  head.push_back(doc.group(doc.concat(name)));
  const Element* typing = first_typing(metadata);
  if (typing == nullptr) throw_print_error(metadata.cst_node(), "Invalid MetadataFeature - missing FeatureTyping");
  const auto end = cast<Relationship>(*typing).target();
  const Element* type = end.empty() ? nullptr : end[0];
  const CommandRef<> printed_type = print_target(*typing, type, ctx);
  head.push_back(doc.group(doc.concat({typing_keyword ? *typing_keyword : doc.empty_text(), printed_type})));
  CommandRef<> header = doc.concat(head);
  const auto about = as<AnnotatingElementMixin>(&metadata) ? as<AnnotatingElementMixin>(&metadata)->about().relationships()
                                                            : std::span<Element* const>{};
  if (!about.empty()) header = doc.concat({doc.group(header), print_about(ctx, about, false)});
  return doc.concat({doc.group(header), print_metadata_body(metadata, ctx)});
}

}  // namespace radude::sysml::printers
