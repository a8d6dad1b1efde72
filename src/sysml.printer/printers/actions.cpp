// Action nodes written with a verb (send, assign, terminate), structured
// actions (if, while, for) and trigger invocations.
#include "printers.hpp"

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

// The model keeps a parameter for every argument position; one without a
// value stands for an argument that was not written.
bool has_argument(const Relationship* membership) {
  if (membership == nullptr) return false;
  const Element* parameter = cast<Membership>(*membership).member_element();
  return parameter == nullptr || cast<Feature>(*parameter).feature_value_member() != nullptr;
}

[[noreturn]] void chain_error(const Element& at, std::string_view chain, std::size_t link) {
  throw_print_error(at.cst_node(), fmt::format("Descendant {} chain interrupted at {} link", chain, link));
}

// The expression a parameter membership stands for, printed with the comments of the chain.
CommandRef<> print_parameter_value(ModelPrinterContext& ctx, const Element& start, const Element& membership,
                                   std::string_view chain_name) {
  const Element* parameter = cast<Membership>(membership).member_element();
  if (parameter == nullptr) chain_error(membership, chain_name, 1);
  const Relationship* value = cast<Feature>(*parameter).feature_value_member();
  if (value == nullptr) chain_error(*parameter, chain_name, 2);
  const Element* expression = cast<Membership>(*value).member_element();
  if (expression == nullptr) chain_error(*value, chain_name, 3);
  const Element* chain[] = {&start, &membership, parameter, value, expression};
  return wrap_descendant_chain(print_child(*expression, ctx), std::span<const Element* const>(chain).subspan(1), ctx);
}

CommandRef<> print_structured_action(ModelPrinterContext& ctx, const Element& action, const CommandRef<>& statement) {
  FeatureDeclarationOptions options;
  options.body = FeatureDeclarationOptions::Body::None;
  options.tail = FeatureDeclarationOptions::Tail::Line;
  options.tail_command = statement;
  const auto keyword = select_optional_keyword(action, "action", ctx.printer().format().keywords.action.action_node, ctx);
  return print_usage(ctx, cast<Usage>(action), std::nullopt, keyword ? KeywordText::fixed(*keyword) : KeywordText::none(),
                     std::move(options), print_occurrence_prefix);
}

struct BranchOptions {
  StringID group_label;
  bool force_break = false;
  bool separated = true;
};

CommandRef<> print_branch_action(ModelPrinterContext& ctx, const Element& start, const Element& membership,
                                 std::string_view chain_name, const BranchOptions& options) {
  pprinter::Doc& doc = ctx.doc();
  const Element* action = cast<Membership>(membership).member_element();
  if (action == nullptr) chain_error(membership, chain_name, 1);
  CommandRef<> printed = [&] {
    if (is_format_ignored(*action, ctx))
      if (auto text = print_source_text(*action, ctx)) return *text;
    const auto keyword = select_optional_keyword(*action, "action", ctx.printer().format().keywords.action.action_node, ctx);
    BodyFormat format;
    format.group_id = options.group_label;
    format.leading_space = keyword.has_value();
    format.always_braces = true;
    format.force_break = options.force_break;
    const BodyResult body = print_joined_namespace_body(
        *action, cast<Namespace>(*action).owned_relationship_list().relationships(), ctx, format);
    FeatureDeclarationOptions declaration;
    declaration.body = FeatureDeclarationOptions::Body::Given;
    declaration.body_command = body.command;
    declaration.body_attached = body.attached;
    declaration.tail = FeatureDeclarationOptions::Tail::None;
    CommandRef<> d = print_declaration(ctx, Prefix{}, keyword ? KeywordText::fixed(*keyword) : KeywordText::none(),
                                       std::nullopt, *action, std::move(declaration));
    if (options.force_break) d = doc.if_break(d, doc.group(d));
    if (!options.separated) return d;
    return keyword ? doc.concat({doc.indent(doc.line()), d}) : doc.concat({doc.space(), d});
  }();
  printed = print_with_comments(printed, *action, ctx);
  const Element* chain[] = {&membership, action};
  (void)start;
  return wrap_descendant_chain(printed, chain, ctx);
}

}  // namespace

// An action node: its verb and parts after the usage declaration, the parts
// moving under the declaration when they do not fit beside it.
CommandRef<> print_action_node(ModelPrinterContext& ctx, const Element& action, std::optional<CommandRef<>> parts,
                               std::string_view verb, bool inline_form) {
  require_mode(ctx, action, PrintMode::SysML);
  pprinter::Doc& doc = ctx.doc();
  const CommandRef<> suffix =
      parts ? doc.group(doc.concat({doc.static_text(verb), doc.space(), doc.group(*parts)})) : doc.static_text(verb);
  const auto keyword = select_optional_keyword(action, "action", ctx.printer().format().keywords.action.action_node, ctx);
  FeatureDeclarationOptions options;
  if (inline_form) {
    options.body = FeatureDeclarationOptions::Body::None;
  } else {
    const BodyResult body = body_of(ctx, cast<Namespace>(action));
    options.body = FeatureDeclarationOptions::Body::Given;
    options.body_command = body.command;
    options.body_attached = body.attached;
  }
  options.tail = FeatureDeclarationOptions::Tail::Callback;
  options.tail_callback = [&ctx, suffix](bool precedes, std::vector<CommandRef<>>& out) {
    pprinter::Doc& d = ctx.doc();
    if (!precedes) {
      out.push_back(suffix);
      return;
    }
    const StringID label("action-subtype-suffix");
    pprinter::GroupOptions group_options;
    group_options.id = label;
    out.push_back(d.group(d.concat({d.indent(d.line()), d.indent_if_break(suffix, label)}), group_options));
  };
  return print_usage(ctx, cast<Usage>(action), std::nullopt, keyword ? KeywordText::fixed(*keyword) : KeywordText::none(),
                     std::move(options), print_occurrence_prefix);
}

namespace {

}  // namespace

CommandRef<> print_send_action(ModelPrinterContext& ctx, const Element& element, bool inline_form) {
  pprinter::Doc& doc = ctx.doc();
  const auto& send = cast<SendActionUsage>(element);
  std::vector<CommandRef<>> parts;
  if (const Relationship* payload = send.payload_member(); has_argument(payload))
    parts.push_back(print_parameter_value(ctx, send, *payload, "payload parameter"));
  auto add = [&](const Relationship* membership, std::string_view word, std::string_view chain) {
    if (!has_argument(membership)) return;
    parts.push_back(doc.indent(doc.concat({parts.empty() ? doc.empty_text() : doc.line(), doc.static_text(word),
                                           print_parameter_value(ctx, send, *membership, chain)})));
  };
  add(send.sender_member(), "via ", "sender parameter");
  add(send.receiver_member(), "to ", "receiver parameter");
  std::optional<CommandRef<>> all;
  if (!parts.empty()) all = doc.concat(parts);
  return print_action_node(ctx, send, all, "send", inline_form);
}

CommandRef<> print_assignment_action(ModelPrinterContext& ctx, const Element& element, bool inline_form) {
  pprinter::Doc& doc = ctx.doc();
  const auto& assignment = cast<AssignmentActionUsage>(element);
  std::vector<CommandRef<>> parts;
  if (const Relationship* target = assignment.target_member(); has_argument(target)) {
    parts.push_back(print_parameter_value(ctx, assignment, *target, "assignment action target"));
    parts.push_back(doc.indent(doc.concat({doc.soft_line(), doc.dot()})));
  }
  const Relationship* referent = assignment.referent_member();
  if (referent == nullptr) throw_print_error(element.cst_node(), "Invalid assignment action - missing target member");
  CommandRef<> member = [&] {
    if (is_format_ignored(*referent, ctx))
      if (auto text = print_source_text(*referent, ctx)) return *text;
    const Element* target = cast<Membership>(*referent).member_element();
    if (auto reference = print_reference(*referent, ReferenceSite{target, reference_node(*referent, "target"), "target"}, ctx))
      return *reference;
    if (target == nullptr) throw std::bad_optional_access();
    CommandRef<> owned = [&] {
      if (is_format_ignored(*target, ctx))
        if (auto text = print_source_text(*target, ctx)) return *text;
      if (is<OwningMembership>(referent)) return doc.indent(print_feature_chain(*target, ctx, 0));
      return print_by_kind(ctx, nullptr, *target);
    }();
    return print_with_comments(owned, *target, ctx);
  }();
  parts.push_back(print_with_comments(member, *referent, ctx));
  if (const Relationship* value = assignment.value_member()) {
    const Element* parameter = cast<Membership>(*value).member_element();
    if (parameter == nullptr) chain_error(*value, "assignment action value", 1);
    const Relationship* feature_value = cast<Feature>(*parameter).feature_value_member();
    if (feature_value == nullptr) chain_error(*parameter, "assignment action value", 2);
    const Element* expression = cast<Membership>(*feature_value).member_element();
    if (expression == nullptr) chain_error(*feature_value, "assignment action value", 3);
    CommandRef<> printed = [&] {
      if (is_format_ignored(*expression, ctx))
        if (auto text = print_source_text(*expression, ctx)) return *text;
      return print_assignment_expr(ctx, doc.concat({doc.space(), doc.static_text(":=")}), expression);
    }();
    const Element* chain[] = {value, parameter, feature_value, expression};
    parts.push_back(wrap_descendant_chain(print_with_comments(printed, *expression, ctx), chain, ctx));
  }
  return print_action_node(ctx, assignment, doc.concat(parts), "assign", inline_form);
}

CommandRef<> print_terminate_action(ModelPrinterContext& ctx, const Element& element, bool inline_form) {
  const auto& terminate = cast<TerminateActionUsage>(element);
  std::optional<CommandRef<>> parts;
  if (const Relationship* occurrence = terminate.terminated_occurrence_member(); has_argument(occurrence))
    parts = print_parameter_value(ctx, terminate, *occurrence, "terminated occurrence parameter");
  return print_action_node(ctx, terminate, parts, "terminate", inline_form);
}

CommandRef<> print_if_action(ModelPrinterContext& ctx, const Element& element) {
  require_mode(ctx, element, PrintMode::SysML);
  pprinter::Doc& doc = ctx.doc();
  const auto& action = cast<IfActionUsage>(element);
  const Relationship* condition = action.if_argument_member();
  if (condition == nullptr) throw std::runtime_error("Missing if argument");
  std::vector<CommandRef<>> items;
  items.push_back(doc.group(print_condition(ctx, doc.static_text("if"), *condition, ctx.printer().format().parentheses.if_)));
  const Relationship* else_member = action.else_action_member();
  const Element* owner = action.owner_link();
  const bool nested = owner && owner->type_id() == Types::IfActionUsage;
  if (const Relationship* then = action.then_action_member())
    items.push_back(print_branch_action(ctx, action, *then, "if then branch",
                                        {StringID("condition"), else_member != nullptr || nested, true}));
  if (else_member) {
    const Element* branch = cast<Membership>(*else_member).member_element();
    if (branch && branch->type_id() == Types::IfActionUsage) {
      CommandRef<> printed = [&] {
        if (is_format_ignored(*branch, ctx))
          if (auto text = print_source_text(*branch, ctx)) return *text;
        return print_if_action(ctx, *branch);
      }();
      printed = wrap_printed_element(*branch, printed, ctx);
      const Element* chain[] = {else_member, branch};
      items.push_back(doc.static_text(" else"));
      items.push_back(doc.space());
      items.push_back(wrap_descendant_chain(printed, chain, ctx));
    } else {
      items.push_back(doc.static_text(" else"));
      items.push_back(print_branch_action(ctx, action, *else_member, "if else branch", {StringID(), true, true}));
    }
  }
  return print_structured_action(ctx, action, doc.group(doc.concat(items)));
}

CommandRef<> print_while_loop(ModelPrinterContext& ctx, const Element& element) {
  require_mode(ctx, element, PrintMode::SysML);
  pprinter::Doc& doc = ctx.doc();
  const auto& loop = cast<WhileLoopActionUsage>(element);
  const Relationship* condition = loop.while_argument_member();
  const Element* condition_member = condition ? cast<Membership>(*condition).member_element() : nullptr;
  const bool plain_loop = !condition || !is_not_implied(*condition) || !condition_member || !is<Expression>(condition_member);
  const Relationship* until = loop.until_argument_member();
  std::vector<CommandRef<>> items;
  const auto& parentheses = ctx.printer().format().parentheses.while_loop;
  items.push_back(plain_loop ? doc.static_text("loop ")
                             : doc.group(print_condition(ctx, doc.static_text("while"), *condition, parentheses.condition)));
  if (const Relationship* body = loop.body_action_member())
    items.push_back(print_branch_action(ctx, loop, *body, "while loop body parameter",
                                        {StringID("condition"), until != nullptr, !plain_loop}));
  if (until) {
    items.push_back(doc.group(print_condition(ctx, doc.static_text(" until"), *until, parentheses.until)));
    items.push_back(doc.semicolon());
  }
  return print_structured_action(ctx, loop, doc.group(doc.concat(items)));
}

CommandRef<> print_for_loop_action(ModelPrinterContext& ctx, const Element& element) {
  require_mode(ctx, element, PrintMode::SysML);
  pprinter::Doc& doc = ctx.doc();
  const auto& loop = cast<ForLoopActionUsage>(element);
  const Relationship* variable_member = loop.loop_variable_member();
  if (variable_member == nullptr) chain_error(loop, "for loop", 0);
  const Element* variable = cast<Membership>(*variable_member).member_element();
  if (variable == nullptr) chain_error(*variable_member, "for loop", 1);
  CommandRef<> declaration = [&] {
    if (is_format_ignored(*variable, ctx))
      if (auto text = print_source_text(*variable, ctx)) return *text;
    FeatureDeclarationOptions options;
    options.body = FeatureDeclarationOptions::Body::None;
    options.tail = FeatureDeclarationOptions::Tail::None;
    return print_declaration(ctx, Prefix{}, KeywordText::none(), std::nullopt, *variable, std::move(options));
  }();
  const Relationship* sequence = loop.seq_member();
  if (sequence == nullptr) chain_error(loop, "for loop sequence", 0);
  const CommandRef<> values = print_parameter_value(ctx, loop, *sequence, "for loop sequence");
  const StringID label("for-loop");
  pprinter::GroupOptions options;
  options.id = label;
  const CommandRef<> header =
      doc.group(doc.indent(doc.concat({declaration, doc.line(), doc.static_text("in "), values})), options);
  std::vector<CommandRef<>> items{doc.static_text("for "), header};
  if (const Relationship* body = loop.body_action_member())
    items.push_back(print_branch_action(ctx, loop, *body, "for loop body", {label, false, true}));
  CommandRef<> result = print_structured_action(ctx, loop, doc.group(doc.concat(items)));
  result = wrap_printed_element(*variable, result, ctx);
  const Element* chain[] = {variable_member, variable};
  return wrap_descendant_chain(result, chain, ctx);
}

CommandRef<> print_trigger_invocation_expression(ModelPrinterContext& ctx, const Element& element) {
  require_mode(ctx, element, PrintMode::SysML);
  pprinter::Doc& doc = ctx.doc();
  const auto& trigger = cast<TriggerInvocationExpression>(element);
  const auto relationships = trigger.owned_relationship_list().relationships();
  if (relationships.empty() || !is<FeatureMembership>(relationships.front()))
    throw std::runtime_error("Expected a feature membership as first trigger invocation expression member");
  const Element& membership = *relationships.front();
  const Element* feature = cast<Membership>(membership).member_element();
  if (feature == nullptr) chain_error(membership, "trigger invocation inner expression", 0);
  const auto kind = static_cast<int>(trigger.kind());
  std::vector<const Element*> chain{&membership, feature};
  const Element* inner = feature;
  if (kind == 0) {
    const Relationship* value = cast<Feature>(*feature).feature_value_member();
    if (value == nullptr) chain_error(*feature, "trigger invocation inner expression", 1);
    const Element* expression = cast<Membership>(*value).member_element();
    if (expression == nullptr) chain_error(*value, "trigger invocation inner expression", 2);
    chain.push_back(value);
    chain.push_back(expression);
    inner = expression;
  }
  CommandRef<> printed = wrap_descendant_chain(print_child(*inner, ctx), chain, ctx);
  if (is_format_ignored(membership, ctx))
    if (auto text = print_source_text(membership, ctx)) printed = *text;
  printed = print_with_comments(printed, membership, ctx);
  static constexpr std::string_view kKeywords[] = {"when", "at", "after"};
  const std::string_view keyword = kind >= 0 && kind < 3 ? kKeywords[kind] : "unknown";
  return print_assignment_expr(ctx, doc.static_text(keyword), inner, printed);
}

}  // namespace radude::sysml::printers
