// Invocations, constructor expressions and their arguments.
#include "printers.hpp"

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

[[noreturn]] void chain_interrupted(const Element& at, std::string_view chain, std::size_t link) {
  throw_print_error(at.cst_node(), fmt::format("Descendant {} chain interrupted at {} link", chain, link));
}

std::span<Element* const> owned_relationships(const Element& element) {
  return cast<Namespace>(element).owned_relationship_list().relationships();
}

// The membership of the instantiated type: the first that is not a feature membership.
const Membership* instantiated_type_member(const Element& expression) {
  for (const Element* relationship : owned_relationships(expression)) {
    if (relationship == nullptr) continue;
    switch (relationship->type_id()) {
      case Types::Membership:
      case Types::OwningMembership:
      case Types::ElementFilterMembership:
      case Types::FeatureValue:
      case Types::VariantMembership:
        return static_cast<const Membership*>(relationship);
      default:
        break;
    }
  }
  return nullptr;
}

const Element* first_target(const Element& relationship) {
  const auto end = cast<Relationship>(relationship).target();
  return end.empty() ? nullptr : end[0];
}

// A membership's member: its reference, else the owned target printed by `print`.
CommandRef<> print_member_with(const Membership& membership, ModelPrinterContext& ctx,
                               const std::function<CommandRef<>(const Element&)>& print) {
  if (is_format_ignored(membership, ctx))
    if (auto text = print_source_text(membership, ctx)) return wrap_printed_element(membership, *text, ctx);
  const Element* target = membership.member_element();
  CommandRef<> printed = [&] {
    if (auto reference =
            print_reference(membership, ReferenceSite{target, reference_node(membership, "target"), "target"}, ctx))
      return *reference;
    if (target == nullptr) throw std::bad_optional_access();
    CommandRef<> owned = [&] {
      if (is_format_ignored(*target, ctx))
        if (auto text = print_source_text(*target, ctx)) return *text;
      return print(*target);
    }();
    return wrap_printed_element(*target, owned, ctx);
  }();
  return wrap_printed_element(membership, printed, ctx);
}

CommandRef<> print_instantiation(ModelPrinterContext& ctx, std::string_view word, const Element& expression,
                                 const CommandRef<>& arguments) {
  pprinter::Doc& doc = ctx.doc();
  const Membership* membership = instantiated_type_member(expression);
  if (membership == nullptr)
    throw_print_error(expression.cst_node(), fmt::format("Invalid {} expression - missing instantiated type member", word));
  std::vector<CommandRef<>> items;
  if (expression.type_id() == Types::ConstructorExpression) {
    items.push_back(doc.static_text("new"));
    items.push_back(doc.space());
  }
  if (!is<OwningMembership>(membership)) {
    items.push_back(print_element_as_target(*membership, ctx, first_target(*membership)));
  } else {
    const Element* member = membership->member_element();
    if (member == nullptr || !is<Feature>(member)) chain_interrupted(*membership, "instantiated type chaining", 0);
    CommandRef<> type = [&] {
      if (is_format_ignored(*member, ctx))
        if (auto text = print_source_text(*member, ctx)) return *text;
      return print_feature_chain(*member, ctx, 0);
    }();
    type = print_with_comments(type, *member, ctx);
    const Element* chain[] = {membership, member};
    items.push_back(wrap_descendant_chain(type, chain, ctx));
  }
  items.push_back(arguments);
  return doc.concat(items);
}

}  // namespace

CommandRef<> print_argument(const Feature& argument, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  const Relationship* value = argument.feature_value_member();
  if (value == nullptr) throw std::bad_optional_access();
  const Element* expression = cast<Membership>(*value).member_element();
  if (expression == nullptr) chain_interrupted(*value, "argument value", 1);
  CommandRef<> printed = [&] {
    if (is_format_ignored(*expression, ctx))
      if (auto text = print_source_text(*expression, ctx)) return *text;
    return print_element(*expression, ctx);
  }();
  printed = wrap_printed_element(*expression, printed, ctx);
  const Element* chain[] = {value, expression};
  printed = wrap_descendant_chain(printed, chain, ctx);

  const Element* redefinition = nullptr;
  for (const Element* heritage : argument.heritage().relationships()) {
    if (heritage && heritage->type_id() == Types::Redefinition && is_not_implied(*heritage)) {
      redefinition = heritage;
      break;
    }
  }
  if (redefinition == nullptr) return printed;
  const StringID arg_list("arg-list");
  const StringID assignment("assignment");
  const CommandRef<> spacing = doc.if_break(doc.space(), doc.empty_text(), arg_list);
  const CommandRef<> value_part = expression_operator(*expression) == 34
                                      ? doc.concat({spacing, printed})
                                      : doc.indent_if_break(doc.concat({spacing, printed}), assignment);
  const CommandRef<> name = print_element_as_target(*redefinition, ctx, first_target(*redefinition));
  pprinter::GroupOptions options;
  options.id = assignment;
  return doc.group(doc.concat({name, spacing, doc.ascii('='), value_part}), options);
}

CommandRef<> print_arguments(const Element& owner, ModelPrinterContext& ctx, std::size_t start) {
  pprinter::Doc& doc = ctx.doc();
  const auto relationships = owned_relationships(owner);
  std::vector<CommandRef<>> items;
  for (std::size_t i = start; i < relationships.size(); ++i) {
    const Element* relationship = relationships[i];
    if (!relationship || relationship->type_id() != Types::ParameterMembership) continue;
    if (!items.empty()) {
      items.push_back(doc.comma());
      items.push_back(doc.line());
    }
    items.push_back(print_member_with(static_cast<const Membership&>(*relationship), ctx, [&](const Element& parameter) {
      return print_argument(cast<Feature>(parameter), ctx);
    }));
  }
  if (items.empty()) return doc.empty();
  return doc.concat(items);
}

CommandRef<> print_argument_list(const Element& owner, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  pprinter::GroupOptions options;
  options.id = StringID("arg-list");
  return doc.group(doc.concat({doc.paren_open(), doc.indent(doc.concat({doc.soft_line(), print_arguments(owner, ctx, 0)})),
                               doc.soft_line(), doc.paren_close()}),
                   options);
}

CommandRef<> print_invocation_expression(ModelPrinterContext& ctx, const Element& expression) {
  pprinter::Doc& doc = ctx.doc();
  const auto relationships = owned_relationships(expression);
  std::size_t first_parameter = relationships.size();
  std::size_t parameters = 0;
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    if (relationships[i] && relationships[i]->type_id() == Types::ParameterMembership) {
      if (parameters++ == 0) first_parameter = i;
    }
  }
  const bool arrow = expression.cst_node() && ctx.printer().find_token(expression, "->") && parameters > 0;
  if (!arrow) return print_instantiation(ctx, "invocation", expression, print_argument_list(expression, ctx));

  const Element& p1 = *relationships[first_parameter];
  const Element* p1_value = cast<Feature>(*cast<Membership>(p1).member_element()).value_expression();
  CommandRef<> first = print_member_with(cast<Membership>(p1), ctx, [&](const Element& parameter) {
    return print_argument(cast<Feature>(parameter), ctx);
  });
  if (p1_value) {
    const auto op = expression_operator(*p1_value);
    first = parenthesize(doc, first, expression_precedence(*p1_value) <= 15 && op != 34);
  }
  const Membership* type_member = instantiated_type_member(expression);
  if (type_member == nullptr) throw std::bad_optional_access();
  const CommandRef<> head = doc.indent(
      doc.concat({doc.static_text("->"), print_element_as_target(*type_member, ctx, first_target(*type_member))}));

  if (parameters == 2) {
    const Element* p2 = nullptr;
    for (std::size_t i = first_parameter + 1; i < relationships.size(); ++i)
      if (relationships[i] && relationships[i]->type_id() == Types::ParameterMembership) {
        p2 = relationships[i];
        break;
      }
    const auto* parameter = p2 ? as<Feature>(cast<Membership>(*p2).member_element()) : nullptr;
    const Element* argument = parameter ? parameter->value_expression() : nullptr;
    if (argument && argument->type_id() == Types::FeatureReferenceExpression) {
      const Element* body = nullptr;
      for (const Element* relationship : owned_relationships(*argument)) {
        if (relationship && is<FeatureMembership>(relationship)) {
          body = cast<Membership>(*relationship).member_element();
          break;
        }
      }
      if (body && is<Expression>(body)) {
        const CommandRef<> arg = print_member_with(cast<Membership>(*p2), ctx, [&](const Element& p) {
          return print_argument(cast<Feature>(p), ctx);
        });
        bool reference = false;
        for (const Element* heritage : cast<Type>(*body).heritage().relationships())
          reference = reference || (heritage && is_not_implied(*heritage));
        if (!reference) return doc.group(doc.concat({first, head, doc.space(), arg}));
        return doc.fill({first, doc.soft_line(), head, doc.indent(doc.line()), doc.indent(arg)});
      }
    }
  }
  pprinter::GroupOptions options;
  options.id = StringID("arg-list");
  return doc.group(doc.concat({first, head, doc.paren_open(),
                               doc.indent(doc.concat({doc.soft_line(), print_arguments(expression, ctx, first_parameter + 1)})),
                               doc.soft_line(), doc.paren_close()}),
                   options);
}

CommandRef<> print_constructor_expression(ModelPrinterContext& ctx, const Element& expression) {
  const Element* result = nullptr;
  for (const Element* relationship : owned_relationships(expression)) {
    if (relationship && relationship->type_id() == Types::ReturnParameterMembership) {
      result = relationship;
      break;
    }
  }
  if (result == nullptr) chain_interrupted(expression, "constructor result", 0);
  const Element* feature = cast<Membership>(*result).member_element();
  if (feature == nullptr || !is<Feature>(feature)) chain_interrupted(*result, "constructor result", 1);
  CommandRef<> arguments = [&] {
    if (is_format_ignored(*feature, ctx))
      if (auto text = print_source_text(*feature, ctx)) return *text;
    return print_argument_list(*feature, ctx);
  }();
  arguments = print_with_comments(arguments, *feature, ctx);
  const Element* chain[] = {result, feature};
  arguments = wrap_descendant_chain(arguments, chain, ctx);
  return print_instantiation(ctx, "invocation", expression, arguments);
}

}  // namespace radude::sysml::printers
