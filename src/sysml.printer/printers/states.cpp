// States, exhibited states and the entry, do and exit members of a state body.
#include "printers.hpp"

#include <radude/sysml.model/type_operations.hpp>

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

bool is_parallel_state(const Element& state) { return state.get_header(header::is_parallel) != 0; }

FeatureDeclarationOptions state_body_options(ModelPrinterContext& ctx, const Namespace& state, bool parallel) {
  pprinter::Doc& doc = ctx.doc();
  FeatureDeclarationOptions options;
  BodyFormat format;
  format.always_braces = parallel;
  const BodyResult body =
      print_joined_namespace_body(state, state.owned_relationship_list().relationships(), ctx, format);
  options.body = FeatureDeclarationOptions::Body::Given;
  options.body_command = body.command;
  options.body_attached = body.attached;
  const auto* feature = as<Feature>(&state);
  const Relationship* value = feature ? feature->feature_value_member() : nullptr;
  if (value) {
    if (parallel) {
      options.tail = FeatureDeclarationOptions::Tail::Alone;
      options.tail_command = doc.concat({doc.space(), print_child(*value, ctx),
                                         doc.indent(doc.concat({doc.line(), doc.static_text("parallel")}))});
    } else {
      options.tail = FeatureDeclarationOptions::Tail::FeatureValue;
    }
  } else if (parallel) {
    options.tail = FeatureDeclarationOptions::Tail::Line;
    options.tail_command = doc.static_text("parallel");
  } else {
    options.tail = FeatureDeclarationOptions::Tail::None;
  }
  return options;
}

}  // namespace

// An action under entry, do or exit, or the effect of a transition.
std::optional<CommandRef<>> print_inline_action(ModelPrinterContext& ctx, const Element& action, bool terminated) {
  pprinter::Doc& doc = ctx.doc();
  std::optional<CommandRef<>> part;
  if (action.type_id() == Types::PerformActionUsage) {
    part = print_perform_action(ctx, cast<Usage>(action), true);
  } else if (action.type_id() == Types::AcceptActionUsage) {
    part = print_accept_action(ctx, action, true);
  } else if (action.type_id() == Types::SendActionUsage) {
    part = print_send_action(ctx, action, true);
  } else if (action.type_id() == Types::AssignmentActionUsage) {
    part = print_assignment_action(ctx, action, true);
  } else if (action.type_id() != Types::ActionUsage) {
    throw_print_error(action.cst_node(), fmt::format("Printing {} is not supported yet", kind_name(action.type_id())));
  } else {
    // An action with a declaration of its own is printed whole, so that
    // nothing it declares is lost; an empty action prints nothing.
    const auto& usage = cast<Usage>(action);
    const bool declared = has_feature_declaration(usage) || !usage.prefixes().empty() ||
                          !usage.owned_relationship_list().relationships().empty();
    if (declared) return print_with_comments(print_by_kind(ctx, nullptr, action), action, ctx);
  }
  if (!part) {
    if (terminated) return doc.semicolon();
    return std::nullopt;
  }
  if (is_format_ignored(action, ctx))
    if (auto text = print_source_text(action, ctx)) return print_with_comments(*text, action, ctx);
  BodyFormat format;
  format.leading_space = true;
  format.no_terminator = !terminated;
  const BodyResult body = print_joined_namespace_body(
      action, cast<Namespace>(action).owned_relationship_list().relationships(), ctx, format);
  return print_with_comments(doc.concat({doc.group(*part), body.command}), action, ctx);
}

CommandRef<> print_state_definition(ModelPrinterContext& ctx, const Definition& definition) {
  require_mode(ctx, definition, PrintMode::SysML);
  Prefix prefix = print_definition_prefix(definition, ctx);
  if (const auto* occurrence = as<OccurrenceDefinition>(&definition); occurrence && occurrence->is_individual())
    prefix.push_back(ctx.doc().static_text("individual"));
  FeatureDeclarationOptions options = state_body_options(ctx, definition, is_parallel_state(definition));
  return print_type_declaration(ctx, std::move(prefix), "state def", definition, std::move(options));
}

CommandRef<> print_state_usage(ModelPrinterContext& ctx, const Usage& state) {
  return print_usage(ctx, state, std::nullopt, KeywordText::fixed("state"),
                     state_body_options(ctx, state, is_parallel_state(state)), print_occurrence_prefix);
}

CommandRef<> print_exhibit_state(ModelPrinterContext& ctx, const Usage& state) {
  require_mode(ctx, state, PrintMode::SysML);
  pprinter::Doc& doc = ctx.doc();
  const auto& keywords = ctx.printer().format().keywords;
  auto tail = FeatureDeclarationOptions::Tail::FeatureValue;
  std::optional<CommandRef<>> command;
  if (is_parallel_state(state)) {
    tail = FeatureDeclarationOptions::Tail::Alone;
    const CommandRef<> parallel = doc.indent(doc.concat({doc.line(), doc.static_text("parallel")}));
    if (const Relationship* value = state.feature_value_member())
      command = doc.concat({doc.space(), print_child(*value, ctx), parallel});
    else
      command = parallel;
  }
  return print_referencing_usage(ctx, "exhibit state", "state", state, tail, command, keywords.state,
                                 omit_ref(keywords.ref.exhibit_state, state), false);
}

CommandRef<> print_state_subaction_membership(ModelPrinterContext& ctx, const Element& membership) {
  require_mode(ctx, membership, PrintMode::SysML);
  pprinter::Doc& doc = ctx.doc();
  const Element* action = cast<Membership>(membership).member_element();
  if (action == nullptr) throw std::bad_optional_access();
  const auto printed = print_inline_action(ctx, *action, true);
  static constexpr std::string_view kKeywords[] = {"entry", "do", "exit"};
  const auto kind = static_cast<std::size_t>(static_cast<const StateSubactionMembership&>(membership).kind());
  const CommandRef<> keyword = doc.static_text(kind < std::size(kKeywords) ? kKeywords[kind] : "unknown");
  const CommandRef<> result = printed->handle() == doc.semicolon().handle()
                                  ? doc.concat({keyword, doc.semicolon()})
                                  : doc.concat({keyword, doc.space(), *printed});
  return prefix_visibility(membership, result, ctx);
}

}  // namespace radude::sysml::printers
