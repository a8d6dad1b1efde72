// Transitions in their forms, the guard conditions they share with the
// structured actions, and accept actions.
#include "printers.hpp"

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

[[noreturn]] void missing(std::string_view) { throw std::bad_optional_access(); }

bool state_like(const Element* owner) {
  return owner && (owner->type_id() == Types::StateUsage || owner->type_id() == Types::StateDefinition ||
                   owner->type_id() == Types::ExhibitStateUsage);
}

bool written(const Relationship* membership) { return membership && is_not_implied(*membership); }

std::optional<StateSubactionKind> subaction_kind(const Element* previous) {
  const auto* membership = previous ? as<StateSubactionMembership>(previous) : nullptr;
  if (!membership) return std::nullopt;
  return membership->kind();
}

CommandRef<> print_parameter_value(ModelPrinterContext& ctx, const Element& membership, std::string_view chain_name) {
  const Element* parameter = cast<Membership>(membership).member_element();
  if (parameter == nullptr)
    throw_print_error(membership.cst_node(), fmt::format("Descendant {} chain interrupted at {} link", chain_name, 1));
  const Relationship* value = cast<Feature>(*parameter).feature_value_member();
  if (value == nullptr)
    throw_print_error(parameter->cst_node(), fmt::format("Descendant {} chain interrupted at {} link", chain_name, 2));
  const Element* expression = cast<Membership>(*value).member_element();
  if (expression == nullptr)
    throw_print_error(value->cst_node(), fmt::format("Descendant {} chain interrupted at {} link", chain_name, 3));
  const Element* chain[] = {&membership, parameter, value, expression};
  return wrap_descendant_chain(print_child(*expression, ctx), chain, ctx);
}

}  // namespace

CommandRef<> print_condition(ModelPrinterContext& ctx, const CommandRef<>& keyword, const Element& condition,
                             conf::OptionalToken parentheses) {
  pprinter::Doc& doc = ctx.doc();
  const Element* feature = nullptr;
  std::optional<CommandRef<>> printed;
  if (is<OwningMembership>(&condition)) {
    const Element* target = cast<Membership>(condition).member_element();
    if (target == nullptr) throw std::runtime_error("Invalid condition - owning membership missing feature target");
    if (!is<Feature>(target)) throw std::runtime_error("Invalid condition target - not a feature");
    feature = target;
    if (auto reference = print_reference(condition, ReferenceSite{target, reference_node(condition, "target"), "target"}, ctx))
      printed = *reference;
    else
      printed = print_child(*target, ctx);
  } else {
    feature = &condition;
    printed = print_child(condition, ctx);
  }
  if (expression_operator(*feature) == 34) parentheses = conf::OptionalToken::never;
  const StringID label("condition");
  if (parentheses == conf::OptionalToken::never) return print_assignment_expr(ctx, keyword, feature, printed, label);
  pprinter::GroupOptions options;
  options.id = label;
  const CommandRef<> open = parentheses == conf::OptionalToken::always ? doc.paren_open()
                                                                       : doc.if_break(doc.paren_open(), doc.empty_text());
  const CommandRef<> close = parentheses == conf::OptionalToken::always ? doc.paren_close()
                                                                        : doc.if_break(doc.paren_close(), doc.empty_text());
  const CommandRef<> group =
      doc.group(doc.concat({open, doc.indent(doc.concat({doc.soft_line(), *printed})), doc.soft_line(), close}), options);
  const StringID outer("condition-outer");
  pprinter::GroupOptions outer_options;
  outer_options.id = outer;
  return doc.concat({keyword, doc.group(doc.indent(doc.line()), outer_options), doc.indent_if_break(group, outer)});
}

CommandRef<> print_accept_payload(ModelPrinterContext& ctx, const Element& accept) {
  pprinter::Doc& doc = ctx.doc();
  const auto& action = cast<AcceptActionUsage>(accept);
  const Relationship* payload_membership = action.payload_member();
  if (payload_membership == nullptr)
    throw_print_error(accept.cst_node(), fmt::format("Descendant {} chain interrupted at {} link", "payload parameter", 0));
  const Element* parameter = cast<Membership>(*payload_membership).member_element();
  if (parameter == nullptr)
    throw_print_error(payload_membership->cst_node(),
                      fmt::format("Descendant {} chain interrupted at {} link", "payload parameter", 1));
  const auto& feature = cast<Feature>(*parameter);
  CommandRef<> printed = [&] {
    if (is_format_ignored(feature, ctx))
      if (auto text = print_source_text(feature, ctx)) return *text;
    FeatureDeclarationOptions options;
    options.body = FeatureDeclarationOptions::Body::None;
    options.tail = FeatureDeclarationOptions::Tail::None;
    if (const Relationship* value = feature.feature_value_member()) {
      options.tail = FeatureDeclarationOptions::Tail::Space;
      options.tail_command = print_child(*value, ctx);
    }
    std::size_t written_count = 0;
    const Element* first = nullptr;
    for (const Element* relationship : feature.heritage().relationships()) {
      if (relationship && is_not_implied(*relationship)) {
        ++written_count;
        if (!first) first = relationship;
      }
    }
    options.specialization_flags.omit_first_keyword = !feature.declared_name() && !feature.declared_short_name() &&
                                                      written_count == 1 && first->type_id() == Types::FeatureTyping &&
                                                      !feature.feature_value_member();
    return print_declaration_and_body(ctx, feature, options);
  }();
  printed = print_with_comments(printed, feature, ctx);
  const Element* chain[] = {payload_membership, &feature};
  printed = wrap_descendant_chain(printed, chain, ctx);
  if (const Relationship* receiver = action.receiver_member(); receiver && is_not_implied(*receiver))
    printed = doc.concat({printed, doc.indent(doc.concat({doc.line(), doc.static_text("via "),
                                                          print_parameter_value(ctx, *receiver, "node parameter")}))});
  return printed;
}

CommandRef<> print_accept_action(ModelPrinterContext& ctx, const Element& accept, bool inline_form) {
  require_mode(ctx, accept, PrintMode::SysML);
  return print_action_node(ctx, accept, print_accept_payload(ctx, accept), "accept", inline_form);
}

namespace {

CommandRef<> print_transition_target(ModelPrinterContext& ctx, const Relationship& membership, std::string_view keyword) {
  pprinter::Doc& doc = ctx.doc();
  if (is_format_ignored(membership, ctx))
    if (auto text = print_source_text(membership, ctx)) return *text;
  const Element* succession = cast<Membership>(membership).member_element();
  if (succession == nullptr) throw std::bad_optional_access();
  const auto& ends = cast<ConnectorAsUsage>(*succession).declared_ends().relationships();
  if (ends.empty()) throw std::bad_optional_access();
  const Element& end = ends.size() >= 2 ? *ends[1] : *ends[0];
  CommandRef<> target = [&] {
    if (is_format_ignored(*succession, ctx))
      if (auto text = print_source_text(*succession, ctx)) return *text;
    return print_connector_end_of(ctx, end);
  }();
  target = print_with_comments(target, *succession, ctx);
  return wrap_printed_element(membership, doc.group(doc.concat({doc.static_text(keyword), doc.space(), target})), ctx);
}

CommandRef<> print_transition_guard(ModelPrinterContext& ctx, const Relationship& guard) {
  if (is_format_ignored(guard, ctx))
    if (auto text = print_source_text(guard, ctx)) return wrap_printed_element(guard, *text, ctx);
  const CommandRef<> printed = ctx.doc().group(print_condition(ctx, ctx.doc().static_text("if"), guard,
                                                               ctx.printer().format().parentheses.transition_guard));
  return wrap_printed_element(guard, printed, ctx);
}

CommandRef<> print_transition_source(ModelPrinterContext& ctx, const Relationship& source) {
  if (source.type_id() == Types::Membership)
    return print_element_as_target(source, ctx, cast<Membership>(source).member_element());
  if (is_format_ignored(source, ctx))
    if (auto text = print_source_text(source, ctx)) return wrap_printed_element(source, *text, ctx);
  const Element* feature = cast<Membership>(source).member_element();
  if (feature == nullptr) throw std::bad_optional_access();
  return wrap_printed_element(source, print_feature_chain(*feature, ctx, 0), ctx);
}

CommandRef<> transition_body(ModelPrinterContext& ctx, const Element& transition, bool leading_space) {
  BodyFormat format;
  format.leading_space = leading_space;
  return print_joined_namespace_body(transition, cast<Namespace>(transition).owned_relationship_list().relationships(),
                                     ctx, format)
      .command;
}

int transition_usage_form(const TransitionUsage& transition, const Element* previous) {
  const auto kind = subaction_kind(previous);
  if (state_like(transition.owner_link())) {
    if (written(transition.source_member())) return 3;
    if (transition.effect_action_member()) return 4;
    if (transition.trigger_action_member() || !kind) return 4;
    if (kind == StateSubactionKind(0) && transition.guard_expression_member()) return 1;
    return 4;
  }
  if (!transition.guard_expression_member()) return 0;
  if (written(transition.source_member())) return 2;
  return 1;
}

CommandRef<> print_declared(ModelPrinterContext& ctx, const TransitionUsage& transition, std::string_view keyword,
                            bool keyword_always, const CommandRef<>& tail) {
  FeatureDeclarationOptions options;
  const BodyResult body = body_of(ctx, transition);
  options.body = FeatureDeclarationOptions::Body::Given;
  options.body_command = body.command;
  options.body_attached = body.attached;
  options.tail = FeatureDeclarationOptions::Tail::IndentedLine;
  options.tail_command = tail;
  std::optional<std::string_view> shown = keyword;
  if (!keyword_always && !has_feature_declaration(transition)) shown.reset();
  return print_declaration(ctx, Prefix{}, shown ? KeywordText::fixed(*shown) : KeywordText::none(), std::nullopt,
                           transition, std::move(options));
}

}  // namespace

CommandRef<> print_transition_usage(ModelPrinterContext& ctx, const Element& element, const Element* previous) {
  pprinter::Doc& doc = ctx.doc();
  const auto& transition = cast<TransitionUsage>(element);
  const Relationship* guard = transition.guard_expression_member();
  const Relationship* succession = transition.succession_member();
  const Relationship* source = transition.source_member();
  switch (transition_usage_form(transition, previous)) {
    case 0:
      if (!succession) missing("Default target succession is missing a succession");
      return doc.concat({print_transition_target(ctx, *succession, "else"), transition_body(ctx, transition, true)});
    case 1: {
      if (!guard) missing("Guarded target succession is missing guard");
      if (!succession) missing("Guarded target succession is missing succession");
      const CommandRef<> main = doc.group(doc.concat(
          {print_transition_guard(ctx, *guard), doc.indent(doc.concat({doc.line(), print_transition_target(ctx, *succession, "then")}))}));
      if (state_like(transition.owner_link())) return doc.concat({main, doc.semicolon()});
      return doc.concat({main, transition_body(ctx, transition, true)});
    }
    case 2: {
      if (!source) missing("Guarded succession is missing source");
      if (!guard) missing("Guarded succession is missing guard");
      if (!succession) missing("Guarded succession is missing succession");
      const CommandRef<> source_part =
          doc.group(doc.concat({doc.static_text("first "), doc.indent(print_transition_source(ctx, *source))}));
      const CommandRef<> condition = doc.group(doc.concat(
          {print_transition_guard(ctx, *guard), doc.indent(doc.concat({doc.line(), print_transition_target(ctx, *succession, "then")}))}));
      const CommandRef<> tail = doc.indent(doc.group(doc.concat({source_part, doc.line(), condition})));
      return print_declared(ctx, transition, "succession", false, tail);
    }
    default:
      break;
  }

  // The full transition: accept, if, do and then parts.
  std::optional<CommandRef<>> accept_part;
  if (const Relationship* trigger = transition.trigger_action_member()) {
    CommandRef<> printed = [&] {
      if (is_format_ignored(*trigger, ctx))
        if (auto text = print_source_text(*trigger, ctx)) return *text;
      const Element* action = cast<Membership>(*trigger).member_element();
      if (action == nullptr) throw std::bad_optional_access();
      return doc.group(doc.concat({doc.static_text("accept "), doc.indent(print_accept_payload(ctx, *action))}));
    }();
    accept_part = doc.group(print_with_comments(printed, *trigger, ctx));
  }
  std::optional<CommandRef<>> guard_part;
  if (guard) guard_part = doc.group(print_transition_guard(ctx, *guard));
  std::optional<CommandRef<>> effect_part;
  if (const Relationship* effect = transition.effect_action_member()) {
    CommandRef<> printed = [&] {
      if (is_format_ignored(*effect, ctx))
        if (auto text = print_source_text(*effect, ctx)) return *text;
      const Element* action = cast<Membership>(*effect).member_element();
      if (action == nullptr) throw std::bad_optional_access();
      if (auto inline_action = print_inline_action(ctx, *action, false))
        return doc.group(doc.concat({doc.static_text("do "), *inline_action}));
      return doc.static_text("do");
    }();
    effect_part = doc.group(print_with_comments(printed, *effect, ctx));
  }
  std::optional<CommandRef<>> then_part;
  if (succession) then_part = doc.group(print_transition_target(ctx, *succession, "then"));

  std::vector<CommandRef<>> parts;
  if (accept_part) parts.push_back(*accept_part);
  if (guard_part) {
    std::optional<CommandRef<>> joined = effect_part ? effect_part : then_part;
    if (!joined) throw_print_error(element.cst_node(), "Invalid default transition usage - missing succession");
    parts.push_back(doc.group(doc.concat({*guard_part, doc.indent(doc.concat({doc.line(), *joined}))})));
    if (effect_part) effect_part.reset();
    else then_part.reset();
  }
  if (effect_part) parts.push_back(*effect_part);
  if (then_part) parts.push_back(*then_part);
  if (parts.empty()) throw_print_error(element.cst_node(), "Invalid transition usage - missing transition succession");
  for (std::size_t i = 1; i < parts.size(); ++i) parts[i] = doc.indent(doc.concat({doc.line(), parts[i]}));

  if (!written(source)) {
    const bool may_omit = transition.trigger_action_member() || guard || !transition.effect_action_member();
    const auto& option = ctx.printer().format().keywords.transition;
    bool omit = false;
    if (may_omit) {
      if (option.preserve && element.cst_node())
        omit = !ctx.printer().find_token(element, "transition").has_value();
      else
        omit = option.fallback == conf::OptionalKw::as_needed;
    }
    const CommandRef<> body = transition_body(ctx, transition, true);
    if (omit) return doc.concat({doc.group(doc.concat(parts)), body});
    return doc.concat({doc.group(doc.concat({doc.static_text("transition"), doc.indent(doc.line()), doc.group(doc.concat(parts))})),
                       body});
  }
  const CommandRef<> printed_source = doc.indent(print_transition_source(ctx, *source));
  const bool first = select_optional_keyword(element, "first", ctx.printer().format().keywords.first.transition, ctx).has_value();
  const CommandRef<> source_entry =
      first ? doc.group(doc.indent(doc.concat({doc.static_text("first"), doc.space(), printed_source}))) : printed_source;
  std::vector<CommandRef<>> list{source_entry, doc.indent(doc.line())};
  list.insert(list.end(), parts.begin(), parts.end());
  return print_declared(ctx, transition, "transition", true, doc.group(doc.concat(list)));
}

}  // namespace radude::sysml::printers
