// Operator expressions and the kinds that share their machinery: operands
// with the parentheses that make the text read back to the same tree, binary,
// unary, conditional and sequence layouts, null, metadata access and feature
// reference expressions, and expressions used as bodies.
#include "printers.hpp"

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

constexpr std::string_view kOperatorTexts[] = {
    "if", "??", "implies", "or",  "|",  "xor", "and",     "&",       "==",      "===",    "!=",     "!==",     "istype", "hastype",
    "@",  "@@", "as",      "meta", "<", "<=",  ">",       ">=",      "..",      "+",      "-",      "*",       "/",      "%",
    "**", "^",  "~",       "not", "all", "[",  ",",       "#",       ".",       "collect", ".?",    ".metadata"};

constexpr int kMetadataAccess = 39;

std::string_view operator_text(int op) {
  return op >= 0 && op < static_cast<int>(std::size(kOperatorTexts)) ? kOperatorTexts[op] : "unknown";
}

bool is_membership(const Element* element) { return element && is<Membership>(element); }

// The value expression a parameter stands for, or the parameter itself.
const Element* argument_expression(const Element& membership) {
  if (is<ParameterMembership>(&membership)) {
    const Element* parameter = cast<Membership>(membership).member_element();
    if (const auto* feature = parameter ? as<Feature>(parameter) : nullptr)
      if (const Element* value = feature->value_expression()) return value;
    return parameter;
  }
  const Element* member = cast<Membership>(membership).member_element();
  return member ? member : &membership;
}

std::vector<const Element*> memberships_of(const Element& expression, std::size_t limit) {
  std::vector<const Element*> found;
  for (const Element* relationship : cast<Namespace>(expression).owned_relationship_list().relationships()) {
    if (!is_membership(relationship)) continue;
    found.push_back(relationship);
    if (found.size() == limit) break;
  }
  return found;
}

std::size_t parameter_count(const Element& expression) {
  std::size_t count = 0;
  for (const Element* relationship : cast<Namespace>(expression).owned_relationship_list().relationships())
    if (relationship && relationship->type_id() == Types::ParameterMembership) ++count;
  return count;
}

// The referenced membership of a feature reference expression.
const Membership* referent_membership(const Element& expression) {
  for (const Element* relationship : cast<Namespace>(expression).owned_relationship_list().relationships()) {
    if (relationship == nullptr || !is<Membership>(relationship)) continue;
    if (is<ParameterMembership>(relationship)) continue;  // the result parameter
    return static_cast<const Membership*>(relationship);
  }
  return nullptr;
}

}  // namespace

std::optional<int> expression_operator(const Element& expression) {
  switch (expression.type_id()) {
    case Types::OperatorExpression:
      return static_cast<int>(static_cast<const OperatorExpression&>(expression).explicit_operator());
    case Types::SelectExpression: return 38;
    case Types::CollectExpression: return 37;
    case Types::FeatureChainExpression: return 36;
    case Types::IndexExpression: return 35;
    case Types::MetadataAccessExpression: return kMetadataAccess;
    case Types::FeatureReferenceExpression: {
      // A reference to a feature the expression owns stands for that feature's expression.
      const Membership* membership = referent_membership(expression);
      const Element* referenced = membership ? membership->member_element() : nullptr;
      if (referenced && referenced->owning_relationship() == membership && referenced != &expression &&
          is<Expression>(referenced) && referenced->type_id() != Types::FeatureReferenceExpression)
        return expression_operator(*referenced);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

int expression_precedence(const Element& expression) {
  const auto op = expression_operator(expression);
  if (!op) return 17;
  switch (*op) {
    case 34: return 0;
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    case 3: case 4: return 4;
    case 5: return 5;
    case 6: case 7: return 6;
    case 8: case 9: case 10: case 11: return 7;
    case 12: case 13: case 14: case 15: case 16: case 17: return 8;
    case 18: case 19: case 20: case 21: return 9;
    case 22: return 10;
    case 23: case 24: return parameter_count(expression) >= 2 ? 11 : 14;
    case 25: case 26: case 27: return 12;
    case 28: case 29: return 13;
    case 30: case 31: return 14;
    case 32: return 15;
    default: return 16;
  }
}

CommandRef<> parenthesize(pprinter::Doc& doc, const CommandRef<>& command, bool parentheses) {
  if (!parentheses) return command;
  return doc.concat({doc.paren_open(), doc.indent(command), doc.paren_close()});
}

namespace {

bool binary_parentheses(int p, int q, std::optional<int> operand_op, bool left) {
  if (left && operand_op == 34) return false;
  if (q <= p) return true;
  if (q == 6) return p == 3 || p == 4 || p == 5;
  if (p == 5 || q == 4) return p == 3;
  if (q == 14 || q == 15) return p >= 10 && p <= 13;
  if (p == 10) return q >= 11 && q <= 13;
  return false;
}

bool unary_parentheses(int q, std::optional<int> operand_op) { return q <= 13 && operand_op != 34; }

// An operand chain, or a command printed at once.
struct Operand {
  std::optional<CommandRef<>> printed;
  std::vector<const Element*> chain;
};

[[noreturn]] void chain_interrupted(const Element& at, std::size_t link) {
  throw_print_error(at.cst_node(), fmt::format("Descendant {} chain interrupted at {} link", "operator expression member", link));
}

Operand resolve_operand(const Element& membership, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  const auto& m = cast<Membership>(membership);
  if (membership.type_id() == Types::Membership)
    return {print_element_as_target(membership, ctx, m.member_element()), {}};
  if (membership.type_id() == Types::OwningMembership) {
    const auto* feature = m.member_element() ? as<Feature>(m.member_element()) : nullptr;
    if (feature == nullptr)
      throw_print_error(membership.cst_node(), "Invalid owning membership of operator expression - expected an owned feature");
    bool chained = false;
    for (const Element* relationship : feature->type_relationships().relationships())
      chained = chained || (relationship && relationship->type_id() == Types::FeatureChaining);
    if (feature->type_id() == Types::Feature && !chained) return {doc.empty_text(), {}};
    return {print_feature_chain(*feature, ctx, 0), {}};
  }
  Operand operand;
  operand.chain.push_back(&membership);
  const auto* feature = m.member_element() ? as<Feature>(m.member_element()) : nullptr;
  if (feature == nullptr) chain_interrupted(membership, 0);
  operand.chain.push_back(feature);
  // The model keeps some operands (the unit of a quantity, an index) as an
  // expression owned through a feature membership: the expression is the operand.
  if (!is<ParameterMembership>(&membership) && is<Expression>(feature)) return operand;
  const Relationship* value = feature->feature_value_member();
  if ((membership.type_id() == Types::ParameterMembership || membership.type_id() == Types::ReturnParameterMembership) &&
      value == nullptr) {
    const Element* typing = nullptr;
    for (const Element* relationship : feature->heritage().relationships()) {
      if (relationship && is_not_implied(*relationship)) {
        typing = relationship;
        break;
      }
    }
    if (typing == nullptr) chain_interrupted(membership, 1);
    CommandRef<> type = [&] {
      if (is_format_ignored(*typing, ctx))
        if (auto text = print_source_text(*typing, ctx)) return *text;
      const auto end = cast<Relationship>(*typing).target();
      return print_element_as_target(*typing, ctx, end.empty() ? nullptr : end[0]);
    }();
    type = wrap_printed_element(*typing, type, ctx);
    return {wrap_descendant_chain(type, operand.chain, ctx), {}};
  }
  bool chained = false;
  for (const Element* relationship : feature->type_relationships().relationships())
    chained = chained || (relationship && relationship->type_id() == Types::FeatureChaining);
  if (feature->type_id() == Types::Feature && value == nullptr && !chained) return {doc.empty_text(), {}};
  if (value == nullptr) chain_interrupted(membership, 1);
  operand.chain.push_back(value);
  const Element* expression = cast<Membership>(*value).member_element();
  if (expression == nullptr) chain_interrupted(membership, 2);
  operand.chain.push_back(expression);
  return operand;
}

CommandRef<> print_binary_layout(const Element& expression, ModelPrinterContext& ctx);

CommandRef<> print_operand(const Element& membership, ModelPrinterContext& ctx, bool flatten, bool plain = false) {
  Operand operand = resolve_operand(membership, ctx);
  if (operand.printed) return *operand.printed;
  const Element& last = *operand.chain.back();
  CommandRef<> printed = [&] {
    if (is_format_ignored(last, ctx))
      if (auto text = print_source_text(last, ctx)) return *text;
    if (flatten) return print_binary_layout(last, ctx);
    if (!plain && last.type_id() == Types::Expression) return print_body_expression(last, ctx);
    return print_child(last, ctx);
  }();
  printed = print_with_comments(printed, last, ctx);
  return wrap_descendant_chain(printed, operand.chain, ctx);
}

bool flattens(int op, int p, const Element& left_membership) {
  const Element* left = argument_expression(left_membership);
  if (left == nullptr || !is<OperatorExpression>(left)) return false;
  if (expression_precedence(*left) != p || p == 7 || p == 13) return false;
  if (p == 12) return op != 27 && expression_operator(*left) == op;
  return true;
}

CommandRef<> print_binary_layout(const Element& expression, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  const auto operands = memberships_of(expression, 2);
  if (operands.empty()) throw_print_error(expression.cst_node(), "Invalid operator expression - no arguments");
  const Element* left_membership = operands.size() == 2 ? operands[0] : nullptr;
  const Element& right_membership = *operands.back();
  const auto op_value = expression_operator(expression);
  if (!op_value) throw std::bad_optional_access();
  const int op = *op_value;
  const int p = expression_precedence(expression);

  std::optional<CommandRef<>> left;
  if (left_membership) {
    const bool flatten = flattens(op, p, *left_membership);
    left = print_operand(*left_membership, ctx, flatten);
    if (!flatten) {
      const Element* left_expression = argument_expression(*left_membership);
      left = parenthesize(doc, *left,
                          binary_parentheses(p, expression_precedence(*left_expression),
                                             expression_operator(*left_expression), true));
    }
  }
  const bool left_printed = left && left->handle() != doc.empty_text().handle();
  switch (op) {
    case 0: case 30: case 31: case 32: case 34: case kMetadataAccess:
      throw std::runtime_error(fmt::format("Cannot print {} as binary operator expression", operator_text(op)));
    default:
      break;
  }
  const Element* right_expression = argument_expression(right_membership);
  const CommandRef<> right = parenthesize(
      doc, print_operand(right_membership, ctx, false),
      binary_parentheses(p, expression_precedence(*right_expression), expression_operator(*right_expression), false));

  const bool before = ctx.printer().format().breaks.operator_ == conf::OperatorBreak::before;
  std::optional<CommandRef<>> part;
  switch (op) {
    case 33:
      part = doc.concat({doc.space(), doc.group(doc.concat({doc.bracket_open(), doc.indent(doc.concat({doc.soft_line(), right})),
                                                             doc.soft_line(), doc.bracket_close()}))});
      break;
    case 35:
      part = doc.group(doc.concat({doc.static_text("#"), doc.paren_open(),
                                   doc.indent(doc.concat({doc.soft_line(), right})), doc.soft_line(), doc.paren_close()}));
      break;
    case 36:
      part = doc.indent(doc.concat({doc.soft_line(), doc.dot(), right}));
      break;
    case 37:
      part = doc.concat({doc.dot(), right});
      break;
    case 38:
      part = doc.concat({doc.dot(), doc.ascii('?'), right});
      break;
    case 22: case 28: case 29: {
      const CommandRef<> text = doc.text(operator_text(op));
      part = before ? doc.indent(doc.concat({doc.soft_line(), text, right})) : doc.concat({text, doc.soft_line(), right});
      break;
    }
    default: {
      const CommandRef<> text = doc.text(operator_text(op));
      const bool type_test = op >= 12 && op <= 17;
      if (type_test && !left_printed)
        part = doc.concat({text, doc.line(), right});
      else
        part = before ? doc.concat({doc.line(), text, doc.space(), right})
                      : doc.concat({doc.space(), text, doc.line(), right});
      break;
    }
  }
  if (op == 36) {
    if (!left) return doc.fill({*part});
    return doc.fill_append(*left, std::vector{*part});
  }
  if (!left) return *part;
  return doc.concat({*left, *part});
}

CommandRef<> print_unary_layout(const Element& expression, int op, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  const Element* operand_membership = nullptr;
  for (const Element* relationship : cast<Namespace>(expression).owned_relationship_list().relationships()) {
    if (relationship && is<ParameterMembership>(relationship)) {
      operand_membership = relationship;
      break;
    }
  }
  if (operand_membership == nullptr) throw std::bad_optional_access();
  const Element* operand_expression = argument_expression(*operand_membership);
  const CommandRef<> operand = parenthesize(
      doc, print_operand(*operand_membership, ctx, false),
      unary_parentheses(expression_precedence(*operand_expression), expression_operator(*operand_expression)));
  const bool spaced = op == 31 || op == 32;
  return doc.concat({doc.static_text(operator_text(op)), spaced ? doc.space() : doc.empty_text(), operand});
}

CommandRef<> print_conditional(const Element& element, ModelPrinterContext& ctx, bool nested) {
  pprinter::Doc& doc = ctx.doc();
  const Element* expression = &element;
  if (element.type_id() == Types::FeatureReferenceExpression) {
    const Membership* membership = referent_membership(element);
    const Element* referenced = membership ? membership->member_element() : nullptr;
    if (!referenced || expression_operator(*referenced) != 0)
      throw_print_error(element.cst_node(), "Invalid conditional expression - feature reference expression does not refer to conditional expression");
    expression = referenced;
  }
  const auto operands = memberships_of(*expression, 3);
  if (operands.size() < 3) throw_print_error(expression->cst_node(), "Invalid conditional expression - missing arguments");
  const Element* else_expression = argument_expression(*operands[2]);
  CommandRef<> otherwise = [&] {
    if (else_expression && expression_operator(*else_expression) == 0) {
      Operand operand = resolve_operand(*operands[2], ctx);
      if (operand.printed) return *operand.printed;
      const Element& last = *operand.chain.back();
      CommandRef<> printed = [&] {
        if (is_format_ignored(last, ctx))
          if (auto text = print_source_text(last, ctx)) return *text;
        return print_conditional(last, ctx, true);
      }();
      printed = print_with_comments(printed, last, ctx);
      return wrap_descendant_chain(printed, operand.chain, ctx);
    }
    return doc.indent(print_operand(*operands[2], ctx, false, true));
  }();
  CommandRef<> condition = print_operand(*operands[0], ctx, false, true);
  const Element* condition_expression = argument_expression(*operands[0]);
  condition = condition_expression && expression_operator(*condition_expression) == 0
                  ? doc.group(doc.concat({doc.paren_open(), doc.indent(doc.concat({doc.soft_line(), condition})),
                                          doc.soft_line(), doc.paren_close()}))
                  : doc.indent(condition);
  const CommandRef<> then = print_operand(*operands[1], ctx, false, true);
  const CommandRef<> head = doc.group(doc.concat({doc.static_text("if"), doc.space(), condition}));
  const CommandRef<> body =
      doc.concat({doc.line(), doc.if_break(doc.static_text("?    "), doc.static_text("? ")), doc.indent(then), doc.line(),
                  doc.static_text("else "), otherwise});
  if (nested) return doc.concat({head, body});
  return doc.group(doc.concat({head, doc.indent(body)}));
}

CommandRef<> print_sequence(const Element& expression, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> items;
  for (const Element* relationship : cast<Namespace>(expression).owned_relationship_list().relationships()) {
    if (!relationship || relationship->type_id() != Types::ParameterMembership) continue;
    if (!items.empty()) {
      items.push_back(doc.comma());
      items.push_back(doc.line());
    }
    items.push_back(print_operand(*relationship, ctx, false));
  }
  CommandRef<> fill = doc.fill(items);
  const StringID label("sequence-expr");
  switch (ctx.printer().format().trailing_comma.sequence_expression) {
    case conf::OptionalToken::always:
      fill = doc.concat({fill, doc.comma()});
      break;
    case conf::OptionalToken::on_break:
      fill = doc.concat({fill, doc.if_break(doc.comma(), doc.empty_text(), label)});
      break;
    default:
      break;
  }
  pprinter::GroupOptions options;
  options.id = label;
  return doc.group(doc.concat({doc.paren_open(), doc.indent(doc.concat({doc.soft_line(), fill})), doc.soft_line(),
                               doc.paren_close()}),
                   options);
}

}  // namespace

CommandRef<> print_operator_expression(ModelPrinterContext& ctx, const Element& expression) {
  const auto op = expression_operator(expression);
  if (op == 0) return print_conditional(expression, ctx, false);
  if (op == 23 || op == 24) {
    if (parameter_count(expression) == 1) return print_unary_layout(expression, *op, ctx);
    return ctx.doc().group(print_binary_layout(expression, ctx));
  }
  if (op == 30 || op == 31 || op == 32) return print_unary_layout(expression, *op, ctx);
  if (op == 34) return print_sequence(expression, ctx);
  return ctx.doc().group(print_binary_layout(expression, ctx));
}

CommandRef<> print_null_expression(ModelPrinterContext& ctx, const Element& expression) {
  pprinter::Doc& doc = ctx.doc();
  const auto& option = ctx.printer().format().keywords.null;
  bool null = option.fallback == conf::NullFormat::null;
  if (option.preserve && expression.cst_node()) null = ctx.printer().find_token(expression, "null").has_value();
  const AstComment* last = nullptr;
  const CommandRef<> notes = inner_note_commands(expression.comments(), ctx, &last);
  if (last == nullptr) return null ? doc.keyword_null() : doc.static_text("()");
  const CommandRef<> joined = doc.intersperse(notes, doc.hard_line());
  const CommandRef<> tail = last->block ? joined : doc.concat({joined, doc.hard_line()});
  if (null) return doc.group(doc.concat({doc.keyword_null(), doc.space(), tail}));
  return doc.group(doc.concat({doc.paren_open(), doc.space(), tail, last->block ? doc.space() : doc.empty_text(),
                               doc.paren_close()}));
}

CommandRef<> print_metadata_access_expression(ModelPrinterContext& ctx, const MetadataAccessExpression& expression) {
  pprinter::Doc& doc = ctx.doc();
  const Relationship* membership = expression.referenced_element_member();
  if (membership == nullptr)
    throw_print_error(expression.cst_node(), "Invalid metadata access expression - missing referenced element member");
  const CommandRef<> referenced = print_element_as_target(*membership, ctx, expression.referenced_element());
  // As the operand of "@@" or "meta" the reference stands alone.
  if (const Relationship* owning = expression.owning_relationship()) {
    const Element* parameter = owning->owner_link();
    const Element* owner = parameter ? parameter->owner_link() : nullptr;
    if (owner && owner != &expression) {
      if (const auto op = expression_operator(*owner); op == 15 || op == 17) return referenced;
    }
  }
  return doc.group(doc.concat({referenced, doc.indent(doc.concat({doc.soft_line(), doc.dot(), doc.static_text("metadata")}))}));
}

CommandRef<> print_feature_reference_expression(ModelPrinterContext& ctx, const Element& expression) {
  const Membership* membership = referent_membership(expression);
  if (membership == nullptr) throw std::bad_optional_access();
  if (is_format_ignored(*membership, ctx))
    if (auto text = print_source_text(*membership, ctx)) return *text;
  const Element* feature = membership->member_element();
  CommandRef<> printed = [&] {
    if (auto reference =
            print_reference(*membership, ReferenceSite{feature, reference_node(*membership, "target"), "target"}, ctx))
      return *reference;
    if (feature == nullptr) throw std::bad_optional_access();
    CommandRef<> owned = [&] {
      if (is_format_ignored(*feature, ctx))
        if (auto text = print_source_text(*feature, ctx)) return *text;
      if (feature->type_id() == Types::Feature) {
        for (const Element* relationship : cast<Type>(*feature).type_relationships().relationships())
          if (relationship && relationship->type_id() == Types::FeatureChaining) return print_feature_chain(*feature, ctx, 0);
        return ctx.doc().empty_text();
      }
      return print_by_kind(ctx, nullptr, *feature);
    }();
    return print_with_comments(owned, *feature, ctx);
  }();
  return print_with_comments(printed, *membership, ctx);
}

CommandRef<> print_body_expression(const Element& expression, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  const auto& type = cast<Type>(expression);
  const Element* first = nullptr;
  for (const Element* relationship : type.heritage().relationships()) {
    if (relationship && is_not_implied(*relationship)) {
      first = relationship;
      break;
    }
  }
  if (first == nullptr) {
    BodyFormat format;
    format.always_braces = true;
    format.skip_children_test = true;
    return doc.group(print_namespace_body(expression, type.owned_relationship_list().relationships(), ctx, format).command);
  }
  const auto end = cast<Relationship>(*first).target();
  return print_target(*first, end.empty() ? nullptr : end[0], ctx);
}

}  // namespace radude::sysml::printers
