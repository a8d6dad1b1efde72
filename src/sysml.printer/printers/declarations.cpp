// Declarations: the relationship groups of a declaration, the multiplicity
// part, the specialization part, and the assembly of prefixes, keyword,
// identification, specializations, value and body.
#include "printers.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/type_operations.hpp>
#include <radude/tree_sitter/cursor.hpp>

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

using KwOption = conf::FormatPreserved<conf::KwToken>;

// How one declared relationship kind is written.
struct DeclaredRelationshipFormatInfo {
  std::string_view keyword;
  std::string_view token;
  const KwOption* option = nullptr;
  int merge_index = -1;
  std::string_view target_prefix;
  bool chain = false;
  bool grouped = true;
};

DeclaredRelationshipFormatInfo row(std::string_view keyword, std::string_view token, const KwOption* option,
                                   int merge_index = -1, std::string_view target_prefix = {}, bool chain = false,
                                   bool grouped = true) {
  return DeclaredRelationshipFormatInfo{keyword, token, option, merge_index, target_prefix, chain, grouped};
}

bool merges(const conf::MergeOptions& merge, int index) {
  switch (index) {
    case 0: return merge.disjoining;
    case 1: return merge.unioning;
    case 2: return merge.intersecting;
    case 3: return merge.differencing;
    case 4: return merge.feature_chaining;
    case 5: return merge.type_featuring;
    default: return false;
  }
}

[[noreturn]] void refuse_mode(const Element& element, PrintMode mode) {
  throw std::runtime_error(
      fmt::format("{} can only be printed in {} mode", kind_name(element.type_id()), mode_name(mode)));
}

DeclaredRelationshipFormatInfo format_info(const Element& relationship, const ModelPrinterContext& ctx) {
  const auto& keywords = ctx.printer().format().keywords;
  const bool sysml = ctx.printer().mode() == PrintMode::SysML;
  auto kerml_only = [&] {
    if (sysml) refuse_mode(relationship, PrintMode::KerML);
  };
  switch (relationship.type_id()) {
    case Types::Specialization:
      kerml_only();
      return row("specializes", ":>", &keywords.specializes);
    case Types::Subclassification:
      return row("specializes", ":>", &keywords.specializes);
    case Types::Subsetting:
      return row("subsets", ":>", &keywords.subsets);
    case Types::Redefinition:
      return row("redefines", ":>>", &keywords.redefines.feature);
    case Types::FeatureTyping:
      return sysml ? row("defined by", ":", &keywords.defined_by)
                   : row("typed by", ":", &keywords.typed_by);
    case Types::ReferenceSubsetting:
      return row("references", "::>", &keywords.references, -1, {}, false, false);
    case Types::CrossSubsetting:
      return row("crosses", "=>", &keywords.crosses, -1, {}, false, false);
    case Types::Conjugation:
      kerml_only();
      return row("conjugates", "~", &keywords.conjugates, -1, {}, false, false);
    case Types::ConjugatedPortTyping:
      if (!sysml) refuse_mode(relationship, PrintMode::SysML);
      return row("defined by", ":", &keywords.defined_by, -1, "~");
    case Types::Disjoining:
      kerml_only();
      return row("disjoint from", {}, nullptr, 0);
    case Types::Unioning:
      kerml_only();
      return row("unions", {}, nullptr, 1);
    case Types::Intersecting:
      kerml_only();
      return row("intersects", {}, nullptr, 2);
    case Types::Differencing:
      kerml_only();
      return row("differences", {}, nullptr, 3);
    case Types::FeatureChaining:
      kerml_only();
      return row("chains", {}, nullptr, 4, {}, true);
    case Types::TypeFeaturing:
      kerml_only();
      return row("featured by", {}, nullptr, 5);
    case Types::FeatureInverting:
      kerml_only();
      return row("inverse of", {}, nullptr, -1, {}, false, false);
    case Types::PortConjugation:
      throw_print_error(relationship.cst_node(), "Cannot print port conjugation - is an empty string in textual syntax");
    default:
      RADUDE_POSTCONDITION(false, "Unhandled relationship type {}", kind_name(relationship.type_id()));
      std::terminate();
  }
}

std::string_view group_keyword(const DeclaredRelationshipFormatInfo& info, const Element& relationship,
                               ModelPrinterContext& ctx) {
  if (info.token.empty()) return info.keyword;
  const KwOption& option = *info.option;
  if (option.preserve) {
    if (const auto node = relationship.cst_node()) {
      if (const auto before = cst_preceding_leaf(*node, {})) {
        const std::string_view text = ctx.source_of(*before);
        if (text == info.token) return info.token;
        if (!text.empty() && info.keyword.ends_with(text)) return info.keyword;
      }
    }
  }
  return option.fallback == conf::KwToken::keyword ? info.keyword : info.token;
}

const Element* first_target(const Element& relationship) {
  const auto end = cast<Relationship>(relationship).target();
  return end.empty() ? nullptr : end[0];
}

}  // namespace

std::optional<CommandRef<>> keyword_command(pprinter::Doc& doc, const KeywordText& keyword) {
  switch (keyword.kind) {
    case 1: return doc.static_text(keyword.text);
    case 2: return doc.text(keyword.text);
    default: return std::nullopt;
  }
}

std::optional<CommandRef<>> print_declaration_relationships(std::span<Element* const> relationships,
                                                            ModelPrinterContext& ctx, bool omit_first_keyword) {
  pprinter::Doc& doc = ctx.doc();
  struct RelationshipGroup {
    std::optional<CommandRef<>> keyword;
    std::vector<CommandRef<>> targets;
  };
  std::vector<RelationshipGroup> groups;
  std::vector<std::pair<Types, std::size_t>> merged;
  const Element* previous = nullptr;
  bool first = true;
  for (const Element* relationship : relationships) {
    if (relationship == nullptr || !is_not_implied(*relationship)) continue;
    const DeclaredRelationshipFormatInfo info = format_info(*relationship, ctx);
    const CommandRef<> target = print_element_as_target(*relationship, ctx, first_target(*relationship));

    std::size_t index = groups.size();
    const Types kind = relationship->type_id();
    // A relationship whose keyword the caller writes (`:>> a` of a metadata
    // body feature, for one) stands alone: the language takes a single
    // target there, so later ones of its kind start a group of their own.
    const bool keywordless = first && omit_first_keyword;
    const bool after_keywordless = omit_first_keyword && groups.size() == 1;
    if (!keywordless) {
      if (info.merge_index >= 0 && merges(ctx.printer().format().decl.merge, info.merge_index)) {
        const auto found =
            std::find_if(merged.begin(), merged.end(), [&](const auto& entry) { return entry.first == kind; });
        if (found != merged.end()) {
          index = found->second;
        } else {
          merged.emplace_back(kind, index);
        }
      } else if (info.grouped && previous && previous->type_id() == kind && !groups.empty() && !after_keywordless) {
        index = groups.size() - 1;
      }
    }
    if (index == groups.size()) {
      groups.emplace_back();
      if (!keywordless) groups.back().keyword = doc.static_text(group_keyword(info, *relationship, ctx));
    }
    RelationshipGroup& group = groups[index];
    if (!group.targets.empty()) {
      if (info.chain) {
        group.targets.push_back(doc.soft_line());
        group.targets.push_back(doc.dot());
      } else {
        group.targets.push_back(doc.comma());
        group.targets.push_back(doc.line());
      }
    }
    if (!info.target_prefix.empty()) group.targets.push_back(doc.static_text(info.target_prefix));
    group.targets.push_back(target);
    previous = relationship;
    first = false;
  }
  if (groups.empty()) return std::nullopt;

  std::vector<CommandRef<>> laid_out;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    const CommandRef<> targets = doc.concat(groups[i].targets);
    CommandRef<> group =
        groups[i].keyword
            ? doc.group(doc.concat({*groups[i].keyword, doc.indent(doc.concat({doc.conditional_line(), targets}))}))
            : doc.indent(doc.group(targets));
    if (i > 0) group = doc.group(doc.concat({doc.conditional_line(), group}));
    laid_out.push_back(group);
  }
  return doc.concat(laid_out);
}

CommandRef<> print_multiplicity_brackets(const Element& bounds, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  return doc.group(doc.concat({doc.bracket_open(), doc.indent(doc.concat({doc.soft_line(), print_child(bounds, ctx)})),
                               doc.soft_line(), doc.bracket_close()}));
}

std::optional<CommandRef<>> print_multiplicity_part(const Element& element, ModelPrinterContext& ctx,
                                                    const Element* bounds) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<std::string_view> words;
  if (const auto* feature = as<Feature>(&element)) {
    const bool ordered = feature->is_ordered();
    const bool nonunique = feature->is_nonunique();
    const auto& option = ctx.printer().format().decl.ordered_nonunique;
    bool ordered_first = option.fallback == conf::MultiOrder::ordered;
    if (option.preserve && element.cst_node()) {
      ordered_first = true;
      tree_sitter::TreeCursor& cursor = ctx.printer().cursor_at(*element.cst_node());
      if (cursor.goto_first_child()) {
        do {
          const auto type = cursor.current_node().type();
          if (cursor.current_node().is_named()) continue;
          if (type == "ordered") break;
          if (type == "nonunique") {
            ordered_first = false;
            break;
          }
        } while (cursor.goto_next_sibling());
      }
    }
    if (ordered_first) {
      if (ordered) words.push_back("ordered");
      if (nonunique) words.push_back("nonunique");
    } else {
      if (nonunique) words.push_back("nonunique");
      if (ordered) words.push_back("ordered");
    }
  }
  if (bounds == nullptr)
    if (const auto* type = as<Type>(&element))
      if (const auto* range = as<MultiplicityRange>(type->multiplicity())) bounds = range->bounds_expression();

  std::vector<CommandRef<>> items;
  if (bounds) items.push_back(print_multiplicity_brackets(*bounds, ctx));
  for (std::string_view word : words) {
    if (!items.empty()) items.push_back(doc.space());
    items.push_back(doc.static_text(word));
  }
  if (items.empty()) return std::nullopt;
  return doc.group(doc.concat(items));
}

std::optional<CommandRef<>> print_specialization_part(ModelPrinterContext& ctx, const Type& type,
                                                      SpecializationPartFlags flags) {
  pprinter::Doc& doc = ctx.doc();
  const std::optional<CommandRef<>> multiplicity =
      flags.no_multiplicity ? std::nullopt : print_multiplicity_part(type, ctx);
  const auto heritage = type.heritage().relationships();
  if (!multiplicity) {
    const auto relationships = print_declaration_relationships(heritage, ctx, flags.omit_first_keyword);
    if (!relationships) return std::nullopt;
    return doc.indent(doc.group(*relationships));
  }
  conf::MultiPlacement placement =
      flags.has_placement_override ? flags.placement_override : ctx.printer().format().decl.multiplicity_placement;
  if (ctx.printer().mode() == PrintMode::KerML && !is<Feature>(&type)) placement = conf::MultiPlacement::first;
  std::size_t split = 0;
  switch (placement) {
    case conf::MultiPlacement::first:
      split = 0;
      break;
    case conf::MultiPlacement::last:
      split = heritage.size();
      break;
    case conf::MultiPlacement::first_specialization: {
      split = heritage.size();
      for (std::size_t i = 0; i < heritage.size(); ++i) {
        if (heritage[i] && is_not_implied(*heritage[i])) {
          split = i + 1;
          break;
        }
      }
      if (split == heritage.size() &&
          std::none_of(heritage.begin(), heritage.end(), [](const Element* e) { return e && is_not_implied(*e); }))
        return doc.indent(*multiplicity);
      break;
    }
  }
  const auto before = print_declaration_relationships(heritage.first(split), ctx, flags.omit_first_keyword);
  const auto after =
      print_declaration_relationships(heritage.subspan(split), ctx, flags.omit_first_keyword && !before);
  if (!before && !after) return doc.indent(*multiplicity);
  if (before && !after) return doc.indent(doc.group(doc.concat({*before, doc.line(), *multiplicity})));
  if (!before) return doc.indent(doc.group(doc.concat({*multiplicity, doc.line(), *after})));
  return doc.concat({doc.indent(doc.group(doc.concat({*before, doc.line(), *multiplicity}))),
                     doc.indent(doc.concat({doc.line(), doc.group(*after)}))});
}

// --- declaration assembly --------------------------------------------------------

CommandRef<> print_declaration_and_body(ModelPrinterContext& ctx, const Element& element,
                                        FeatureDeclarationOptions& options, bool with_tail) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> items;

  // The head: prefixes, cross feature and prefix metadata, then keyword and identification.
  std::vector<CommandRef<>> prefix_part;
  if (!options.prefix.empty()) {
    std::vector<CommandRef<>> fill_items;
    for (const CommandRef<>& prefix : options.prefix) {
      if (!fill_items.empty()) fill_items.push_back(doc.line());
      fill_items.push_back(prefix);
    }
    if (with_tail && options.cross_feature) {
      fill_items.push_back(doc.space());
      fill_items.push_back(*options.cross_feature);
    }
    prefix_part.push_back(doc.fill(fill_items));
  } else if (with_tail && options.cross_feature) {
    prefix_part.push_back(*options.cross_feature);
  }
  if (const auto* ns = as<Namespace>(&element); ns && !ns->prefixes().empty()) {
    if (!prefix_part.empty()) prefix_part.push_back(doc.line());
    prefix_part.push_back(print_prefix_metadata(ctx, element));
  }
  std::optional<CommandRef<>> head_a;
  if (!prefix_part.empty()) head_a = doc.indent(doc.fill(prefix_part));

  std::vector<CommandRef<>> head_b_items;
  const auto keyword = keyword_command(doc, options.keyword);
  if (keyword) head_b_items.push_back(*keyword);
  if (auto identification = print_identification(element, ctx)) {
    if (keyword) head_b_items.push_back(doc.space());
    head_b_items.push_back(*identification);
  }
  std::optional<CommandRef<>> head_b;
  if (!head_b_items.empty()) head_b = doc.group(doc.indent(doc.concat(head_b_items)));
  if (head_a && head_b)
    items.push_back(doc.group(doc.concat({*head_a, doc.line(), *head_b})));
  else if (head_a)
    items.push_back(*head_a);
  else if (head_b)
    items.push_back(*head_b);

  // The specializations and the other type relationships.
  if (const auto* type = as<Type>(&element)) {
    std::vector<CommandRef<>> specialization;
    const SpecializationPartFlags flags = with_tail ? options.specialization_flags : SpecializationPartFlags{};
    if (auto part = print_specialization_part(ctx, *type, flags)) specialization.push_back(*part);
    if (auto others = print_declaration_relationships(type->type_relationships().relationships(), ctx, false)) {
      if (!specialization.empty()) specialization.push_back(doc.indent(doc.line()));
      specialization.push_back(doc.indent(doc.group(*others)));
    }
    if (!specialization.empty()) {
      if (!items.empty()) items.push_back(doc.indent(doc.line()));
      items.push_back(doc.group(doc.concat(specialization)));
    }
  }

  // The tail.
  if (with_tail && options.tail == FeatureDeclarationOptions::Tail::Callback && options.tail_callback) {
    const bool precedes = !items.empty();
    std::vector<CommandRef<>> collapsed;
    if (precedes) collapsed.push_back(doc.group(doc.concat(items)));
    options.tail_callback(precedes, collapsed);
    items = std::move(collapsed);
  } else if (with_tail && options.tail != FeatureDeclarationOptions::Tail::None &&
      options.tail != FeatureDeclarationOptions::Tail::FeatureValue && options.tail_command) {
    const bool precedes = !items.empty();
    std::vector<CommandRef<>> collapsed;
    if (precedes) collapsed.push_back(doc.group(doc.concat(items)));
    switch (options.tail) {
      case FeatureDeclarationOptions::Tail::Space:
        if (precedes) collapsed.push_back(doc.space());
        break;
      case FeatureDeclarationOptions::Tail::Line:
        if (precedes) collapsed.push_back(doc.line());
        break;
      case FeatureDeclarationOptions::Tail::IndentedLine:
        if (precedes) collapsed.push_back(doc.indent(doc.line()));
        break;
      default:
        break;
    }
    collapsed.push_back(*options.tail_command);
    items = std::move(collapsed);
  }

  const bool has_declaration = !items.empty();
  const CommandRef<> declaration =
      !has_declaration ? doc.empty_text() : doc.group(items.size() == 1 ? items.front() : doc.concat(items));
  if (options.body == FeatureDeclarationOptions::Body::None) return declaration;
  CommandRef<> body = doc.empty_text();
  bool attached = false;
  if (options.body == FeatureDeclarationOptions::Body::Given && options.body_command) {
    body = *options.body_command;
    attached = options.body_attached;
  } else {
    BodyFormat format;
    format.leading_space = has_declaration;
    const BodyResult result =
        print_namespace_body(element, cast<Namespace>(element).owned_relationship_list().relationships(), ctx, format);
    body = result.command;
    attached = result.attached;
  }
  if (!has_declaration) return body;
  return doc.concat({declaration, attached ? doc.empty_text() : doc.space(), body});
}

CommandRef<> print_declaration(ModelPrinterContext& ctx, std::optional<std::vector<CommandRef<>>> prefix,
                               KeywordText keyword, std::optional<CommandRef<>> cross_feature,
                               const Element& element, FeatureDeclarationOptions options) {
  if (options.tail == FeatureDeclarationOptions::Tail::FeatureValue) {
    const auto* feature = as<Feature>(&element);
    if (const Relationship* value = feature ? feature->feature_value_member() : nullptr) {
      options.tail = FeatureDeclarationOptions::Tail::Space;
      options.tail_command = print_child(*value, ctx);
    } else {
      options.tail = FeatureDeclarationOptions::Tail::None;
    }
  }
  if (options.prefix.empty() && prefix) options.prefix = std::move(*prefix);
  if (options.keyword.kind == 0) options.keyword = keyword;
  if (!options.cross_feature && cross_feature) options.cross_feature = cross_feature;
  return print_declaration_and_body(ctx, element, options);
}

CommandRef<> print_type_declaration(ModelPrinterContext& ctx, std::optional<std::vector<CommandRef<>>> prefix,
                                    std::string_view keyword, const Type& type, FeatureDeclarationOptions options) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> local;
  if (!prefix && is_abstract_explicitly(type)) local.push_back(doc.static_text("abstract"));
  if (options.prefix.empty()) options.prefix = prefix ? std::move(*prefix) : std::move(local);
  std::string all;
  if (options.keyword.kind == 0) {
    if (ctx.printer().mode() == PrintMode::KerML && is_sufficient_explicitly(type)) {
      all = fmt::format("{} all", keyword);
      options.keyword = KeywordText::owned(all);
    } else {
      options.keyword = KeywordText::fixed(keyword);
    }
  }
  return print_declaration_and_body(ctx, type, options);
}

std::vector<CommandRef<>> print_feature_prefixes(ModelPrinterContext& ctx, const Feature& feature) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> prefixes;
  const Relationship* owning = feature.owning_relationship();
  const bool parameter = owning && (is<ParameterMembership>(owning) || is<ReturnParameterMembership>(owning) ||
                                    is<SubjectMembership>(owning) || is<ActorMembership>(owning) ||
                                    is<StakeholderMembership>(owning));
  if (!parameter) {
    if (const auto direction = feature.declared_direction()) {
      static constexpr std::string_view kDirections[] = {"in", "inout", "out"};
      const auto index = static_cast<std::size_t>(*direction);
      if (index < std::size(kDirections)) prefixes.push_back(doc.static_text(kDirections[index]));
    }
  }
  if (feature.is_derived()) prefixes.push_back(doc.static_text("derived"));
  if (is_abstract_explicitly(feature)) prefixes.push_back(doc.static_text("abstract"));
  if (feature.declared_is_portion())
    prefixes.push_back(doc.static_text("portion"));
  else if (feature.declared_is_composite())
    prefixes.push_back(doc.static_text("composite"));
  if (feature.declared_is_constant())
    prefixes.push_back(doc.static_text("const"));
  else if (feature.declared_is_variable())
    prefixes.push_back(doc.static_text("var"));
  return prefixes;
}

std::vector<CommandRef<>> print_connector_prefix(ModelPrinterContext& ctx, const Feature& feature) {
  if (!feature.declared_is_end()) return print_feature_prefixes(ctx, feature);
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> prefixes;
  if (feature.declared_is_constant()) prefixes.push_back(doc.static_text("const"));
  prefixes.push_back(doc.static_text("end"));
  return prefixes;
}

std::optional<CommandRef<>> print_cross_feature(ModelPrinterContext& ctx, const Feature& feature,
                                                const std::vector<CommandRef<>>& prefix) {
  if (!feature.declared_is_end()) return std::nullopt;
  const Relationship* membership = feature.owned_cross_feature_member();
  if (membership == nullptr) return std::nullopt;
  const Element* cross = as<Membership>(membership) ? as<Membership>(membership)->member_element() : nullptr;
  if (cross == nullptr)
    throw_print_error(feature.cst_node(), fmt::format("Descendant {} chain interrupted at {} link", "owned cross feature", 0));
  const Feature& cross_feature = cast<Feature>(*cross);
  CommandRef<> printed = [&] {
    if (is_format_ignored(cross_feature, ctx))
      if (auto text = print_source_text(cross_feature, ctx)) return *text;
    FeatureDeclarationOptions options;
    options.prefix = prefix;
    options.body = FeatureDeclarationOptions::Body::None;
    return print_declaration_and_body(ctx, cross_feature, options, false);
  }();
  printed = print_with_comments(printed, cross_feature, ctx);
  const Element* chain[] = {membership, cross};
  printed = wrap_descendant_chain(printed, chain, ctx);
  return ctx.doc().group(printed);
}

CommandRef<> print_prefix_metadata(ModelPrinterContext& ctx, const Element& element) {
  pprinter::Doc& doc = ctx.doc();
  std::span<Element* const> items;
  std::string_view field = "target";
  if (const auto* dependency = as<Dependency>(&element)) {
    items = dependency->prefixes().relationships();
    field = "source";
  } else {
    items = cast<Namespace>(element).prefixes().relationships();
  }
  std::vector<CommandRef<>> printed;
  for (const Element* item : items) {
    const auto& relationship = cast<Relationship>(*item);
    CommandRef<> command = [&]() -> CommandRef<> {
      if (is_format_ignored(relationship, ctx))
        if (auto text = print_source_text(relationship, ctx)) return *text;
      const auto end = field == "source" ? relationship.source() : relationship.target();
      const Element* related = end.empty() ? nullptr : end[0];
      if (related == nullptr) throw std::bad_optional_access();
      if (auto reference = print_reference(relationship, ReferenceSite{related, reference_node(relationship, field), field}, ctx))
        return *reference;
      // An owned metadata feature: "#" and its type.
      const auto& metadata = cast<Type>(*related);
      for (const Element* heritage : metadata.heritage().relationships()) {
        if (heritage == nullptr || heritage->type_id() != Types::FeatureTyping || !is_not_implied(*heritage)) continue;
        const CommandRef<> type = print_element_as_target(*heritage, ctx, first_target(*heritage));
        bool spaced = ctx.doc().label_of(type) == StringID("with-leading-notes");
        for (const AstComment& note : heritage->comments()) spaced = spaced || note.kind == CommentKind::Leading;
        return doc.concat({doc.static_text(spaced ? "# " : "#"), doc.indent(type)});
      }
      throw_print_error(related->cst_node(), "Invalid prefix metadata - missing explicit feature typing");
    }();
    if (!printed.empty()) printed.push_back(doc.line());
    printed.push_back(wrap_printed_element(relationship, command, ctx));
  }
  return doc.concat(printed);
}

CommandRef<> print_keyword_member(ModelPrinterContext& ctx, std::optional<std::string_view> keyword,
                                  const Element& membership, const CommandRef<>& member) {
  pprinter::Doc& doc = ctx.doc();
  CommandRef<> printed = member;
  if (keyword) {
    const bool bare = member.handle() == doc.semicolon().handle();
    printed = doc.group(doc.concat({doc.static_text(*keyword), bare ? doc.empty_text() : doc.space(), member}));
  }
  return prefix_visibility(membership, printed, ctx);
}

CommandRef<> print_assignment_expr(ModelPrinterContext& ctx, std::optional<CommandRef<>> op, const Element* value,
                                   std::optional<CommandRef<>> printed, std::optional<StringID> label) {
  pprinter::Doc& doc = ctx.doc();
  if (!printed) {
    if (value == nullptr) throw std::bad_optional_access();
    printed = print_child(*value, ctx);
  }
  if (!op) return *printed;
  pprinter::GroupOptions options;
  options.id = label;
  return doc.group(doc.concat({*op, doc.indent(doc.concat({doc.line(), doc.group(*printed)}))}), options);
}

// --- KerML types and features --------------------------------------------------------

CommandRef<> print_kerml_type(ModelPrinterContext& ctx, const Type& type, std::string_view keyword) {
  require_mode(ctx, type, PrintMode::KerML);
  return print_type_declaration(ctx, std::nullopt, keyword, type, {});
}

CommandRef<> print_feature_declaration(ModelPrinterContext& ctx, std::string_view keyword, const Feature& feature,
                                       FeatureDeclarationOptions options) {
  require_mode(ctx, feature, PrintMode::KerML);
  std::string text;
  KeywordText keyword_text;
  if (is_sufficient_explicitly(feature)) {
    text = keyword.empty() ? std::string("all") : fmt::format("{} all", keyword);
    keyword_text = KeywordText::owned(text);
  } else if (!keyword.empty()) {
    keyword_text = KeywordText::owned(keyword);
  }
  std::optional<CommandRef<>> cross;
  if (feature.declared_is_end())
    if (const Feature* cross_feature = feature.owned_cross_feature())
      cross = print_cross_feature(ctx, feature, print_connector_prefix(ctx, *cross_feature));
  return print_declaration(ctx, print_connector_prefix(ctx, feature), keyword_text, cross, feature, std::move(options));
}

CommandRef<> print_step(ModelPrinterContext& ctx, const Feature& step, std::string_view keyword) {
  return print_feature_declaration(ctx, keyword, step, {});
}

CommandRef<> print_invariant(ModelPrinterContext& ctx, const Feature& invariant) {
  require_mode(ctx, invariant, PrintMode::KerML);
  if (invariant.get_header(header::is_negated)) return print_feature_declaration(ctx, "inv false", invariant, {});
  const auto& option = ctx.printer().format().keywords.true_;
  bool with_true = option.fallback == conf::AlwaysNever::always;
  if (option.preserve && invariant.cst_node()) with_true = ctx.printer().find_token(invariant, "true").has_value();
  return print_feature_declaration(ctx, with_true ? "inv true" : "inv", invariant, {});
}

CommandRef<> print_feature(ModelPrinterContext& ctx, const Feature& feature) {
  const Element* owner = feature.owner_link();
  const Relationship* owning = feature.owning_relationship();
  if (owner && owning && is<ParameterMembership>(owning)) {
    switch (owner->type_id()) {
      case Types::InvocationExpression:
      case Types::OperatorExpression:
      case Types::SelectExpression:
      case Types::CollectExpression:
      case Types::FeatureChainExpression:
      case Types::TriggerInvocationExpression:
      case Types::IndexExpression:
        return print_argument(feature, ctx);
      default:
        break;
    }
  }
  if (owner && owner->type_id() == Types::OperatorExpression) {
    // A type operand: the reference to its type.
    for (const Element* heritage : feature.heritage().relationships())
      if (heritage && heritage->type_id() == Types::FeatureTyping && is_not_implied(*heritage))
        return print_element_as_target(*heritage, ctx, first_target(*heritage));
    throw_print_error(feature.cst_node(), "Invalid operator expression argument feature - missing feature typing");
  }
  if (owner && owner->type_id() == Types::FeatureChainExpression) return print_feature_chain(feature, ctx, 0);
  if (owner && owner->type_id() == Types::FeatureReferenceExpression && owning && is<ReturnParameterMembership>(owning))
    return ctx.doc().empty_text();

  const auto& option = ctx.printer().format().keywords.feature.feature;
  auto as_needed = [&] {
    // After the cross feature of an end (`end self2 [1] feature x`) the
    // language requires the keyword.
    if (feature.owned_cross_feature() != nullptr) return true;
    if (!feature.prefixes().empty() || is_sufficient_explicitly(feature)) return false;
    if (feature.declared_name() || feature.declared_short_name()) return false;
    for (const Element* heritage : feature.heritage().relationships())
      if (heritage && is_not_implied(*heritage)) return false;
    return true;
  };
  bool keyword = false;
  if (option.preserve && feature.cst_node())
    keyword = ctx.printer().find_token(feature, "feature").has_value() || as_needed();
  else
    keyword = option.fallback == conf::OptionalKw::always || as_needed();
  return print_feature_declaration(ctx, keyword ? "feature" : "", feature, {});
}

// --- feature memberships, values and multiplicities -------------------------------------

CommandRef<> print_feature_membership(ModelPrinterContext& ctx, const OwningMembership& membership,
                                      const Element* previous) {
  const Element* member = membership.member_element();
  CommandRef<> printed = [&] {
    if (auto reference =
            print_reference(membership, ReferenceSite{member, reference_node(membership, "target"), "target"}, ctx))
      return *reference;
    if (member == nullptr) throw std::bad_optional_access();
    return print_child(*member, ctx, previous);
  }();
  return print_keyword_member(ctx, std::nullopt, membership, printed);
}

CommandRef<> print_feature_value(ModelPrinterContext& ctx, const FeatureValue& value) {
  pprinter::Doc& doc = ctx.doc();
  const Element* expression = value.member_element();
  if (expression && expression->type_id() == Types::TriggerInvocationExpression) {
    if (auto reference =
            print_reference(value, ReferenceSite{expression, reference_node(value, "target"), "target"}, ctx))
      return *reference;
    return print_child(*expression, ctx);
  }
  const bool is_default = value.get_header(header::is_default) != 0;
  const bool is_initial = value.get_header(header::is_initial) != 0;
  std::string_view op;
  if (is_default && is_initial) {
    op = "default :=";
  } else if (is_initial) {
    op = ":=";
  } else if (!is_default) {
    op = "=";
  } else {
    const auto& option = ctx.printer().format().keywords.equals;
    bool equals = option.fallback == conf::OptionalKw::always;
    if (option.preserve && value.cst_node()) equals = ctx.printer().find_token(value, "=").has_value();
    op = equals ? "default =" : "default";
  }
  if (expression == nullptr) throw_print_error(value.cst_node(), "Invalid feature value - missing value");
  return print_assignment_expr(ctx, doc.static_text(op), expression);
}

CommandRef<> print_multiplicity(ModelPrinterContext& ctx, const Multiplicity& multiplicity) {
  require_mode(ctx, multiplicity, PrintMode::KerML);
  pprinter::Doc& doc = ctx.doc();
  const auto identification = print_identification(multiplicity, ctx, {doc.space(), std::nullopt});
  const CommandRef<> head = doc.group(
      doc.concat({doc.static_text("multiplicity"), identification ? doc.indent(*identification) : doc.empty_text()}));
  const auto relationships = print_declaration_relationships(multiplicity.heritage().relationships(), ctx, false);
  if (!relationships) throw std::bad_optional_access();
  const CommandRef<> statement = doc.group(doc.concat({head, doc.indent(doc.concat({doc.line(), *relationships}))}));
  BodyFormat format;
  format.leading_space = true;
  const BodyResult body =
      print_namespace_body(multiplicity, multiplicity.owned_relationship_list().relationships(), ctx, format);
  return doc.concat({statement, body.command});
}

CommandRef<> print_multiplicity_range(ModelPrinterContext& ctx, const MultiplicityRange& range) {
  require_mode(ctx, range, PrintMode::KerML);
  pprinter::Doc& doc = ctx.doc();
  const auto identification = print_identification(range, ctx, {doc.space(), std::nullopt});
  const auto part = print_multiplicity_part(range, ctx, range.bounds_expression());
  const CommandRef<> statement =
      doc.group(doc.concat({doc.static_text("multiplicity"), identification ? doc.indent(*identification) : doc.empty_text(),
                            doc.space(), part ? doc.indent(*part) : doc.empty_text()}));
  BodyFormat format;
  format.leading_space = true;
  const BodyResult body = print_namespace_body(range, range.owned_relationship_list().relationships(), ctx, format);
  return doc.concat({statement, body.command});
}

}  // namespace radude::sysml::printers
