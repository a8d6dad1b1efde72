// What each command does, and the compilation of expression nodes:
// literals, operators with their short-circuit chains, classification and
// casts, indexing, concatenation, metadata access, feature chains and
// requirements.

#include "compiler/internal.hpp"

#include "radude/core/contracts.hpp"
#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.interpreter/operators.hpp"
#include "radude/sysml.interpreter/static_types.hpp"
#include "radude/sysml.model/accessor_searches.hpp"
#include "radude/sysml.model/derived_properties.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/heritage_stream.hpp"

#include <algorithm>

namespace radude::sysml::vm::detail {

namespace {

constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();

bool negated(const Element& e) { return e.get_header(header::is_negated) != 0; }

std::string descriptor_text(const Value& v) { return format_static_type(static_type_of(v)); }

}  // namespace

// ------------------------------------------------------------------ commands

void Internal::visit(const Command& c) {
    switch (c.kind) {
    case Cmd::PushElement: operands.emplace_back(c.a); break;
    case Cmd::PushNull: operands.emplace_back(); break;
    case Cmd::CompileNode: compile_node(*c.a); break;
    case Cmd::LeaveElement:
        if (!trace.empty()) trace.pop_back();
        break;
    case Cmd::ApplyBinary: apply_binary(c.code); break;
    case Cmd::ApplyUnary: apply_unary(c.code); break;
    case Cmd::ConcatValues: concat_values(c.count); break;
    case Cmd::CallBuiltin: call_builtin(c.count, c.count2); break;
    case Cmd::InvokeFunction: invoke_function(*c.a, *c.b); break;
    case Cmd::EvaluateFeature: evaluate_feature(*unchecked_as<Feature>(c.a), c.flag != 0); break;
    case Cmd::SelectBranch: select_branch(c.a, c.b); break;
    case Cmd::NullCoalesce: null_coalesce(c.a); break;
    case Cmd::LogicStep: logic_step(c); break;
    case Cmd::LogicFinish: logic_finish(c.code, c.a, c.flag != 0, c.count != 0); break;
    case Cmd::Classify: classify(c.code, *unchecked_as<Type>(c.a), c.flag != 0); break;
    case Cmd::SequenceIndex: sequence_index(); break;
    case Cmd::PrepareIndex: prepare_index(); break;
    case Cmd::SetMode: eval_mode = c.code; break;
    case Cmd::AccessSelfFeature: access_self_feature(*unchecked_as<Feature>(c.a), c.count, c.flag != 0); break;
    case Cmd::PushValueFrame: push_frame(pop_value(), -1); break;
    case Cmd::ArrayIndex: array_index(); break;
    case Cmd::PushFrame: push_frame(Value(c.a), c.parent); break;
    case Cmd::PopFrame: pop_frame(); break;
    }
}

void Internal::apply_binary(unsigned code) {
    Value right = pop_value();
    Value left = pop_value();
    auto fn = find_operator(code, left.type(), right.type());
    if (fn == nullptr) {
        error("type-error", here(), "Invalid operator '{}' for types '{}' and '{}'", operator_name(code), left.type(),
              right.type());
        return;
    }
    Value result = fn(*context, left, right);
    if (!failed()) operands.push_back(std::move(result));
}

void Internal::apply_unary(unsigned code) {
    Value operand = pop_value();
    auto fn = find_operator(code, operand.type(), ValueType::Null);
    if (fn == nullptr) {
        error("type-error", here(), "Invalid operator '{}' for type '{}'", operator_name(code), operand.type());
        return;
    }
    Value result = fn(*context, operand, Value());
    if (!failed()) operands.push_back(std::move(result));
}

void Internal::concat_values(std::uint32_t count) {
    RADUDE_PRECONDITION(operands.size() >= count, "the operands of a concatenation are on the stack");
    std::vector<Value> items;
    auto first = operands.end() - count;
    for (auto it = first; it != operands.end(); ++it) {
        auto appended = append_items_to(std::move(*it), items);
        if (!appended) {
            error("value-error", here(), "{}", appended.error());
            return;
        }
    }
    operands.erase(first, operands.end());
    operands.push_back(Value::from_values(std::move(items)));
}

void Internal::select_branch(const Element* then_branch, const Element* else_branch) {
    Value condition = pop_value();
    compile(unwrap_body(*(condition.truthy() ? then_branch : else_branch)));
}

void Internal::null_coalesce(const Element* alternative) {
    if (operands.back().is_null()) {
        operands.pop_back();
        compile(alternative);
    }
}

void Internal::sequence_index() {
    Value sequence = pop_value();
    Value index = pop_value();
    if (!index.is_integer()) {
        error("type-error", here(), "Expected integer value as a sequence index but got {}", index);
        return;
    }
    std::int64_t i = index.get<std::int64_t>();
    auto item = i >= 1 ? sequence.item(i - 1) : std::nullopt;
    if (!item) {
        error("index-error", here(), "Index {} is out of bounds for size {}", i, sequence.size());
        return;
    }
    operands.push_back(Value::from_scalar(*item));
}

// With the standard library's collections known, an ordered collection is
// indexed through its elements and an array through its elements at the
// row-major position of the indices in its dimensions.
void Internal::prepare_index() {
    const LibraryCache& lib = context->library();
    const Type* type = static_type_of(operands.back()).type;
    push({.kind = Cmd::SequenceIndex});
    if (type == nullptr || lib.collection_elements == nullptr) return;
    if (lib.array != nullptr && lib.array_dimensions != nullptr && specializes(*type, *lib.array)) {
        push({.kind = Cmd::EvaluateFeature, .flag = 1, .a = lib.collection_elements});
        push({.kind = Cmd::ArrayIndex});
        operands.push_back(operands.back());
        access_feature(*lib.array_dimensions, true);
        return;
    }
    if (lib.ordered_collection != nullptr && specializes(*type, *lib.ordered_collection))
        access_feature(*lib.collection_elements, true);
}

void Internal::array_index() {
    Value dimensions = pop_value();
    Value array = pop_value();
    Value indices = pop_value();
    auto flat = get_array_index(indices, dimensions);
    if (!flat) {
        error(flat.error().code, here(), "{}", flat.error().message);
        return;
    }
    operands.emplace_back(*flat);
    operands.push_back(std::move(array));
}

// A step between the operands of a chain: a deciding operand cuts both
// stacks back to the chain's start and finishes the chain at once.
void Internal::logic_step(const Command& c) {
    bool truth = operands.back().truthy();
    bool decides = c.code == op::LogicalOr ? truth : !truth;
    if (!decides) {
        operands.pop_back();
        return;
    }
    RADUDE_PRECONDITION(c.count < commands.size() && commands[c.count].kind == Cmd::LogicFinish,
                        "a chain step finds its finish command");
    Value deciding = pop_value();
    commands.resize(c.count);
    operands.resize(c.count2);
    operands.push_back(std::move(deciding));
    logic_finish(c.code, c.a, true, c.code != op::LogicalAnd);
}

void Internal::logic_finish(unsigned, const Element* expression, bool decided, bool decided_value) {
    Value v = pop_value();
    if (!v.is_bool() && expression != nullptr)
        warning("implicit-conversion", *expression, "Implicit conversion of {} to {}", descriptor_text(v), "bool");
    operands.emplace_back(decided ? decided_value : v.truthy());
}

void Internal::build_logical_chain(std::span<const Element* const> chain, unsigned code, bool with_expressions) {
    if (chain.empty()) {
        operands.emplace_back(true);
        return;
    }
    if (chain.size() == 1) {
        compile(chain[0]);
        return;
    }
    auto finish_index = static_cast<std::uint32_t>(commands.size());
    auto operand_count = static_cast<std::uint32_t>(operands.size());
    push({.kind = Cmd::LogicFinish, .code = static_cast<std::uint8_t>(code),
          .a = with_expressions ? chain.back() : nullptr});
    compile(chain.back());
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        push({.kind = Cmd::LogicStep, .code = static_cast<std::uint8_t>(code), .count = finish_index,
              .count2 = operand_count, .a = with_expressions ? chain[i] : nullptr});
        compile(chain[i]);
    }
}

void Internal::classify(unsigned code, const Type& type, bool metadata_form) {
    Value v = pop_value();
    const LibraryCache& lib = context->library();
    switch (code) {
    case op::IsType: operands.emplace_back(metadata_form ? is_meta_all(v, type, lib) : is_type_all(v, type, lib)); break;
    case op::HasType:
        operands.emplace_back(metadata_form ? has_meta_all(v, type, lib) : has_type_all(v, type, lib));
        break;
    case op::At:
    case op::AtAt: operands.emplace_back(metadata_form ? meta_test(v, type, lib) : type_test(v, type, lib)); break;
    default: operands.push_back(metadata_form ? evaluate_meta_cast(v, type, lib) : type_cast(v, type, lib)); break;
    }
}

// ---------------------------------------------------------------- node kinds

void Internal::compile_node(const Element& node) {
    switch (node.type_id()) {
    case Types::LiteralString:
        operands.emplace_back(unchecked_as<LiteralString>(&node)->value());
        return;
    case Types::LiteralRational: operands.emplace_back(unchecked_as<LiteralRational>(&node)->value()); return;
    case Types::LiteralInteger: {
        std::uint64_t v = unchecked_as<LiteralInteger>(&node)->value();
        if (v > static_cast<std::uint64_t>(int_max)) {
            trace.push_back(&node);
            warning("integer-truncation", node, "Value {} is truncated to {}", v, int_max);
            trace.pop_back();
            v = static_cast<std::uint64_t>(int_max);
        }
        operands.emplace_back(static_cast<std::int64_t>(v));
        return;
    }
    case Types::LiteralBoolean: operands.emplace_back(unchecked_as<LiteralBoolean>(&node)->value()); return;
    case Types::NullExpression: operands.emplace_back(); return;
    case Types::LiteralInfinity: operands.emplace_back(Infinity{true}); return;
    case Types::Invariant:
    case Types::AssertConstraintUsage:
        if (negated(node)) push({.kind = Cmd::ApplyUnary, .code = op::Not});
        compile_invocation(node, node);
        return;
    case Types::SatisfyRequirementUsage:
        if (negated(node)) push({.kind = Cmd::ApplyUnary, .code = op::Not});
        compile_requirement(node);
        return;
    case Types::RequirementUsage:
    case Types::ConcernUsage:
    case Types::ViewpointUsage: compile_requirement(node); return;
    case Types::OperatorExpression:
    case Types::SelectExpression:
    case Types::CollectExpression:
    case Types::IndexExpression: {
        trace.push_back(&node);
        push({.kind = Cmd::LeaveElement});
        compile_operator(node, static_cast<unsigned>(node.get_header(header::operator_kind)));
        return;
    }
    case Types::FeatureChainExpression:
        trace.push_back(&node);
        push({.kind = Cmd::LeaveElement});
        compile_feature_chain(node);
        return;
    case Types::FeatureReferenceExpression: compile_feature_reference(node); return;
    case Types::InvocationExpression:
    case Types::ConstructorExpression: compile_invocation_expression(node); return;
    case Types::TriggerInvocationExpression: compile_trigger_invocation(node); return;
    case Types::MetadataAccessExpression: compile_metadata_access(node); return;
    default:
        if (is_function_like(node)) {
            compile_invocation(node, node);
            return;
        }
        // Only expression-like elements are queued; anything else is an
        // odd model, reported instead of upsetting the stacks.
        error("unsupported-type", node, "Unsupported compilation entry point '{}'", kind_name(node.type_id()));
        return;
    }
}

// ----------------------------------------------------------------- operators

namespace {

std::vector<const Element*> positional_operands(const Element& node) {
    auto operands = operand_expressions(node);
    return std::vector<const Element*>(operands.begin(), operands.end());
}

bool is_operator_node(const Element& node) {
    switch (node.type_id()) {
    case Types::OperatorExpression:
    case Types::SelectExpression:
    case Types::CollectExpression:
    case Types::FeatureChainExpression:
    case Types::IndexExpression: return true;
    default: return false;
    }
}

}  // namespace

void Internal::compile_operator(const Element& node, unsigned code) {
    auto collect = [&](std::size_t expected, bool strict) -> std::vector<const Element*> {
        std::vector<const Element*> list;
        if (is_operator_node(node)) {
            list = positional_operands(node);
        } else if (auto* inv = as<InstantiationExpression>(&node)) {
            const Type* function = instantiated_type(*inv);
            if (function != nullptr) {
                auto entries = collector.collect_named(*function, *inv);
                for (std::size_t i = 0; i < entries.size(); ++i) {
                    if (entries[i] == nullptr) {
                        error("value-error", node, "Incomplete operator '{}' arguments - argument {} is not set",
                              operator_name(code), i + 1);
                        return {};
                    }
                }
                list.assign(entries.begin(), entries.end());
            }
            if (list.empty()) list = positional_operands(node);
        }
        if (strict && list.size() != expected)
            error("type-error", node, "Expected {} arguments for operator '{}' but got {}", expected,
                  operator_name(code), list.size());
        return list;
    };

    switch (code) {
    case op::If: {
        auto o = collect(3, true);
        if (failed()) return;
        push({.kind = Cmd::SelectBranch, .a = o[1], .b = o[2]});
        compile(o[0]);
        return;
    }
    case op::Coalesce: {
        auto o = collect(2, true);
        if (failed()) return;
        push({.kind = Cmd::NullCoalesce, .a = o[1]});
        compile(o[0]);
        return;
    }
    case op::Implies:
    case op::LogicalOr:
    case op::LogicalAnd: {
        auto o = collect(2, true);
        if (failed()) return;
        build_logical_chain(o, code, true);
        return;
    }
    case op::Or:
    case op::Xor:
    case op::And:
    case op::Range:
    case op::Plus:
    case op::Minus:
    case op::Multiply:
    case op::Divide:
    case op::Modulo:
    case op::Power:
    case op::Caret: {
        auto o = collect(0, false);
        if (failed()) return;
        bool sign = code == op::Plus || code == op::Minus;
        if (o.size() == 2) {
            push({.kind = Cmd::ApplyBinary, .code = static_cast<std::uint8_t>(code)});
            compile(o[1]);
            compile(o[0]);
        } else if (o.size() == 1 && sign) {
            push({.kind = Cmd::ApplyUnary, .code = static_cast<std::uint8_t>(code)});
            compile(o[0]);
        } else {
            error("type-error", node, "Expected {} arguments for operator '{}' but got {}", sign ? "1 or 2" : "2",
                  operator_name(code), o.size());
        }
        return;
    }
    case op::Equals:
    case op::Same:
    case op::NotEquals:
    case op::NotSame:
    case op::Less:
    case op::LessEqual:
    case op::Greater:
    case op::GreaterEqual: {
        auto o = collect(2, true);
        if (failed()) return;
        push({.kind = Cmd::ApplyBinary, .code = static_cast<std::uint8_t>(code)});
        compile(o[1]);
        compile(o[0]);
        return;
    }
    case op::Not: {
        auto o = collect(1, true);
        if (failed()) return;
        push({.kind = Cmd::ApplyUnary, .code = op::Not});
        compile(o[0]);
        return;
    }
    case op::IsType:
    case op::HasType:
    case op::At:
    case op::AtAt:
    case op::As:
    case op::Meta: {
        auto [operand, type] = find_owned_feature(*unchecked_as<Expression>(&node));
        if (type == nullptr) {
            error("model-error", node, "Invalid classification expression - missing type argument");
            return;
        }
        if (operand == nullptr) {
            operands.push_back(scope_value());
            classify(code, *type, false);
            return;
        }
        if (operand->type_id() == Types::MetadataAccessExpression) {
            if (auto* referenced = unchecked_as<MetadataAccessExpression>(operand)->referenced_element()) {
                // The metadata form works on the element itself.
                operands.emplace_back(static_cast<const Element*>(referenced));
                classify(code, *type, true);
                return;
            }
        }
        push({.kind = Cmd::Classify, .code = static_cast<std::uint8_t>(code), .a = type});
        compile(operand);
        return;
    }
    case op::Quantity:
        if (!experimental_quantities) {
            error("unsupported-operator", node, "Operator '{}' is not model-level evaluable", operator_name(code));
            return;
        } else {
            auto o = collect(2, true);
            if (failed()) return;
            // The unit operand is evaluated in unit mode, to its scale factor.
            push({.kind = Cmd::ApplyBinary, .code = op::Multiply});
            push({.kind = Cmd::SetMode, .code = eval_mode});
            compile(o[1]);
            push({.kind = Cmd::SetMode, .code = 1});
            compile(o[0]);
            return;
        }
    case op::Comma: {
        auto o = positional_operands(node);
        if (o.empty()) {
            operands.emplace_back();
            return;
        }
        push({.kind = Cmd::ConcatValues, .count = static_cast<std::uint32_t>(o.size())});
        for (std::size_t i = o.size(); i-- > 0;) compile(o[i]);
        return;
    }
    case op::Index: {
        auto o = collect(2, true);
        if (failed()) return;
        push({.kind = Cmd::PrepareIndex});
        compile(o[0]);
        compile(o[1]);
        return;
    }
    case op::Collect:
    case op::Select: {
        auto* inv = as<InstantiationExpression>(&node);
        if (inv == nullptr) {
            error("model-error", node, "Operator '{}' needs an invocation", operator_name(code));
            return;
        }
        compile_builtin_call(*inv, instantiated_type(*inv), code == op::Collect ? 11 : 12);
        return;
    }
    default:  // "~", "all", "."
        error("unsupported-operator", node, "Operator '{}' is not model-level evaluable", operator_name(code));
        return;
    }
}

// ------------------------------------------------- metadata, chains, requirements

void Internal::compile_metadata_access(const Element& node) {
    const Element* referenced = unchecked_as<MetadataAccessExpression>(&node)->referenced_element();
    if (referenced == nullptr) {
        trace.push_back(&node);
        error("reference-error", node, "Cannot access metadata of an unlinked element");
        trace.pop_back();
        return;
    }
    operands.push_back(get_metadata(*referenced, context->library()));
}

void Internal::compile_feature_chain(const Element& node) {
    auto operands_of = positional_operands(node);
    if (operands_of.empty()) {
        error("model-error", node, "Feature chain expression missing an operand");
        return;
    }
    const Feature* target = target_feature(*unchecked_as<FeatureChainExpression>(&node));
    if (target == nullptr) {
        error("reference-error", node, "Cannot access values of an unlinked member");
        return;
    }
    // The accesses run from the first chaining feature to the last, each on
    // the value the previous one left.
    auto chain = accessors::chaining_feature(*target).to_vector();
    if (chain.size() <= 1) {
        push({.kind = Cmd::EvaluateFeature, .flag = 1, .a = chain.empty() ? target : chain.front()});
    } else {
        for (std::size_t i = chain.size(); i-- > 0;) push({.kind = Cmd::EvaluateFeature, .flag = 1, .a = chain[i]});
    }
    compile(operands_of.front());
}

namespace {

bool is_requirement_like(const Element& e) {
    return is_any<RequirementUsage, ConcernUsage, ViewpointUsage, SatisfyRequirementUsage>(e);
}

}  // namespace

void Internal::compile_requirement(const Element& node) {
    std::vector<const Element*> assumptions, requirements, redefined;
    auto gather = [&](const Namespace& from) {
        auto& list = from.owned_relationship_list();
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            Types k = list.relationship_types()[i];
            const Element* member = list.elements()[i];
            if (member == nullptr) continue;
            bool constraint_membership = k == Types::RequirementConstraintMembership ||
                                         k == Types::RequirementVerificationMembership ||
                                         k == Types::FramedConcernMembership;
            std::vector<const Element*>* target = nullptr;
            if (constraint_membership) {
                if (!is_any<ConstraintUsage, RequirementUsage, ConcernUsage, ViewpointUsage, AssertConstraintUsage,
                            SatisfyRequirementUsage>(*member))
                    continue;
                bool assumption = k == Types::RequirementConstraintMembership &&
                                  unchecked_as<RequirementConstraintMembership>(list.relationships()[i])->kind() ==
                                      RequirementConstraintKind::Assumption;
                target = assumption ? &assumptions : &requirements;
            } else {
                auto* f = as<Feature>(member);
                if (!is_requirement_like(*member) || f == nullptr || is_standard_library_element(*member) ||
                    !f->is_composite())
                    continue;
                target = &requirements;
            }
            target->push_back(member);
            if (auto* f = as<Feature>(member)) {
                auto& heritage = f->heritage();
                for (std::uint32_t h = 0; h < heritage.size(); ++h)
                    if (heritage.relationship_types()[h] == Types::Redefinition && heritage.elements()[h] != nullptr)
                        redefined.push_back(heritage.elements()[h]);
            }
        }
    };
    auto& self = *unchecked_as<Namespace>(&node);
    gather(self);
    if (auto* type = as<Type>(&node)) {
        auto& heritage = type->heritage();
        for (std::uint32_t h = 0; h < heritage.size(); ++h) {
            const Element* general = heritage.elements()[h];
            if (general != nullptr && general != &node &&
                is_any<RequirementUsage, RequirementDefinition, ConcernUsage, ConcernDefinition, ViewpointUsage,
                       ViewpointDefinition, SatisfyRequirementUsage>(*general))
                gather(*unchecked_as<Namespace>(general));
        }
    }
    auto drop_redefined = [&](std::vector<const Element*>& list) {
        std::erase_if(list, [&](const Element* e) {
            return std::find(redefined.begin(), redefined.end(), e) != redefined.end();
        });
    };
    drop_redefined(assumptions);
    drop_redefined(requirements);
    if (requirements.empty()) {
        operands.emplace_back(true);
        return;
    }
    push({.kind = Cmd::PopFrame});
    push_frame(Value(&node), innermost_frame());
    if (assumptions.empty()) {
        build_logical_chain(requirements, op::LogicalAnd, false);
        return;
    }
    auto finish_index = static_cast<std::uint32_t>(commands.size());
    auto operand_count = static_cast<std::uint32_t>(operands.size());
    push({.kind = Cmd::LogicFinish, .code = op::Implies});
    build_logical_chain(requirements, op::LogicalAnd, false);
    push({.kind = Cmd::LogicStep, .code = op::Implies, .count = finish_index, .count2 = operand_count});
    build_logical_chain(assumptions, op::LogicalAnd, false);
}

}  // namespace radude::sysml::vm::detail
