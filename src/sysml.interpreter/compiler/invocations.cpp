// Invocations: built-in calls, operators invoked by their library function,
// constructors, trigger invocations, and model functions evaluated in a
// frame whose bindings hold the arguments.

#include "compiler/internal.hpp"

#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.interpreter/operators.hpp"
#include "radude/sysml.interpreter/static_types.hpp"
#include "radude/sysml.model/accessor_searches.hpp"
#include "radude/sysml.model/derived_properties.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/feature_walks.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/placeholders.hpp"

#include <unordered_set>

namespace radude::sysml::vm::detail {

namespace {

enum class InvocationKind { Static = 0, Dynamic = 1, SelfApplied = 2 };

InvocationKind invocation_kind(const Element& invocation, const Element& function) {
    if (!is<InstantiationExpression>(invocation)) return InvocationKind::SelfApplied;
    auto* f = as<Feature>(&function);
    if (f == nullptr) return InvocationKind::Static;
    const Feature* target = f;
    auto chain = accessors::chaining_feature(*f).to_vector();
    if (!chain.empty()) target = chain.back();
    const Element* owner = target->owner_link();
    return owner != nullptr && is<Type>(*owner) ? InvocationKind::Dynamic : InvocationKind::Static;
}

std::vector<const Feature*> invocation_parameters(const Element& invocation) {
    std::vector<const Feature*> out;
    auto* ns = as<Namespace>(&invocation);
    if (ns == nullptr) return out;
    auto& list = ns->owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.relationship_types()[i] == Types::ParameterMembership)
            if (auto* f = as<Feature>(list.elements()[i])) out.push_back(f);
    return out;
}

const Feature* first_redefined(const Feature& f) {
    auto& heritage = f.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i)
        if (heritage.relationship_types()[i] == Types::Redefinition) return as<Feature>(heritage.elements()[i]);
    return nullptr;
}

const Expression* own_body(const Element& e) {
    if (auto* m = dynamic_cast<const ResultExpressionMixin*>(&e))
        if (auto* r = m->result_expression()) return r;
    if (auto* t = as<Type>(&e))
        if (auto* p = own_result_parameter(*t)) return p->value_expression();
    return nullptr;
}

bool is_step_or_function(const Element& e) { return is_any<Step, sysml::Function>(e) || is_function_like(e); }

}  // namespace

bool is_function_like(const Element& element) {
    return dynamic_cast<const ResultExpressionMixin*>(&element) != nullptr;
}

const Element* unwrap_body(const Element& element) {
    if (element.type_id() != Types::FeatureReferenceExpression) return &element;
    const Feature* r = referent(*unchecked_as<FeatureReferenceExpression>(&element));
    if (r != nullptr && r->owner_link() == &element && is<Expression>(*r)) return r;
    return &element;
}

const Expression* function_body(const Element& function) {
    if (auto* body = own_body(function)) return body;
    // The first general type, depth first through heritage, that gives one.
    std::vector<const Element*> pending{&function};
    std::unordered_set<const Element*> seen{&function};
    while (!pending.empty()) {
        const Element* current = pending.back();
        pending.pop_back();
        auto* type = as<Type>(current);
        if (type == nullptr) continue;
        auto& heritage = type->heritage();
        std::vector<const Element*> next;
        for (std::uint32_t i = 0; i < heritage.size(); ++i) {
            const Element* general = heritage.elements()[i];
            if (general == nullptr || !seen.insert(general).second || !is_step_or_function(*general)) continue;
            if (auto* body = own_body(*general)) return body;
            next.push_back(general);
        }
        pending.insert(pending.end(), next.rbegin(), next.rend());
    }
    return nullptr;
}

const Element* default_scope(const Element& expression) {
    const Element* current = &expression;
    const Element* scope = &expression;
    for (int guard = 0; guard < 10000; ++guard) {
        const Element* relationship = current->parent();
        if (relationship == nullptr || relationship->type_id() != Types::FeatureValue) break;
        const Element* feature = current->owner_link();
        const Element* owner = feature != nullptr ? feature->owner_link() : nullptr;
        if (owner == nullptr || !is<Type>(*owner)) break;
        scope = owner;
        if (!is<InvocationExpression>(*owner)) break;
        current = owner;
    }
    return scope;
}

void Internal::compile_invocation_expression(const Element& node) {
    trace.push_back(&node);
    push({.kind = Cmd::LeaveElement});
    auto& invocation = *unchecked_as<InstantiationExpression>(&node);
    const Type* type = instantiated_type(invocation);
    if (type == nullptr) type = first_type_of(node);
    bool constructor = node.type_id() == Types::ConstructorExpression;
    std::optional<std::uint32_t> builtin;
    if (type != nullptr && !is_placeholder(*type)) builtin = find_builtin_function(*type);
    bool allowed = builtin ? allow_builtin_functions : allow_model_functions;
    if (type == nullptr || is_placeholder(*type) || !allowed) {
        error("reference-error", node, "Cannot call an unknown {}", constructor ? "constructor" : "function");
        return;
    }
    if (builtin) {
        compile_builtin_call(invocation, type, *builtin);
        return;
    }
    if (constructor) {
        auto& list = invocation.owned_relationship_list();
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (list.relationship_types()[i] == Types::ReturnParameterMembership && list.elements()[i] != nullptr) {
                operands.emplace_back(static_cast<const Element*>(list.elements()[i]));
                return;
            }
        error("expression-error", node, "Constructor expression is missing return parameter");
        return;
    }
    if (is_standard_library_element(*type)) {
        if (auto name = type->name()) {
            for (unsigned code = 0; code < operator_count; ++code)
                if (operator_name(code) == name->view()) {
                    compile_operator(node, code);
                    return;
                }
            if (name->view() == "array#") return compile_operator(node, op::Index);
            if (name->view() == "collect") return compile_operator(node, op::Collect);
            if (name->view() == "select") return compile_operator(node, op::Select);
        }
    }
    compile_invocation(node, *type);
}

void Internal::compile_trigger_invocation(const Element& node) {
    trace.push_back(&node);
    push({.kind = Cmd::LeaveElement});
    auto arguments = collector.collect_positional(*unchecked_as<InstantiationExpression>(&node));
    if (arguments.empty()) {
        error("model-error", node, "TriggerInvocationExpression is missing an argument.");
        return;
    }
    compile(arguments.front());
}

void Internal::compile_builtin_call(const InstantiationExpression& node, const Type* function, std::uint32_t id) {
    auto [min, max] = builtin_function_arity(id);
    auto collected = function != nullptr ? collector.collect_named(*function, node) : collector.collect_positional(node);
    std::vector<const Expression*> arguments(collected.begin(), collected.end());
    if (arguments.size() < min || arguments.size() > max) {
        error("type-error", node, "Too {} arguments for {}, expected {} but got {}",
              arguments.size() < min ? "few" : "many", builtin_function_name(id), format_arity(min, max),
              arguments.size());
        return;
    }
    push({.kind = Cmd::CallBuiltin, .count = id, .count2 = static_cast<std::uint32_t>(arguments.size())});
    for (std::size_t i = arguments.size(); i-- > 0;) {
        if (arguments[i] != nullptr)
            compile(arguments[i]);
        else
            push({.kind = Cmd::PushNull});
    }
}

void Internal::call_builtin(std::uint32_t id, std::uint32_t count) {
    RADUDE_PRECONDITION(operands.size() >= count, "the arguments of a built-in call are on the stack");
    auto types = builtin_function_argument_types(id);
    std::size_t first = operands.size() - count;
    std::vector<const Element*> argument_nodes;
    if (auto* inv = as<InstantiationExpression>(&here())) {
        auto collected = collector.collect_positional(*inv);
        argument_nodes.assign(collected.begin(), collected.end());
    }
    for (std::uint32_t i = 0; i < count && i < types.size(); ++i) {
        if (!types[i]) continue;
        StaticType actual = static_type_of(operands[first + i]);
        if (fits(actual, *types[i]) != 0) continue;
        const Element& at = i < argument_nodes.size() && argument_nodes[i] != nullptr ? *argument_nodes[i] : here();
        error("type-error", at, "Invalid type '{}' for argument {}, expected '{}'", format_static_type(actual), i + 1,
              format_static_type(types[i]->kind, types[i]->multiplicity));
    }
    if (failed()) return;
    // The arguments leave the stack before the call: a function value called
    // by the built-in runs on the same stacks.
    std::vector<Value> arguments(std::make_move_iterator(operands.begin() + static_cast<std::ptrdiff_t>(first)),
                                 std::make_move_iterator(operands.end()));
    operands.resize(first);
    std::vector<const Value*> slots(types.size(), nullptr);
    for (std::size_t i = 0; i < arguments.size() && i < slots.size(); ++i) slots[i] = &arguments[i];
    Value result = builtin_function_entry(id)(*context, slots);
    if (!failed()) operands.push_back(std::move(result));
}

void Internal::compile_invocation(const Element& invocation, const Element& function) {
    InvocationKind kind = invocation_kind(invocation, function);
    push({.kind = Cmd::InvokeFunction, .a = &invocation, .b = &function});
    if (kind == InvocationKind::Dynamic) push({.kind = Cmd::EvaluateFeature, .a = &function});
    auto parameters = invocation_parameters(invocation);
    for (std::size_t i = parameters.size(); i-- > 0;) {
        const Expression* value = parameters[i]->value_expression();
        if (value == nullptr) {
            error("model-error", *parameters[i], "Invocation parameter has no expression");
            return;
        }
        compile(value);
    }
    if (kind != InvocationKind::Dynamic && parameters.empty()) {
        commands.pop_back();
        invoke_function(invocation, function);
    }
}

void Internal::invoke_function(const Element& invocation, const Element& statically_named) {
    InvocationKind kind = invocation_kind(invocation, statically_named);
    const Element* function = &statically_named;
    if (kind == InvocationKind::Dynamic) {
        Value target = pop_value();
        if (target.is_element() && is<Type>(*target.element())) {
            function = target.element();
        } else {
            warning("invocation-expression", invocation,
                    "Only invocations of a single Type element are supported, falling back to statically determined "
                    "invocation");
        }
    }
    const Expression* body = function_body(*function);
    if (body == nullptr) {
        error("model-error", invocation, "Function '{}' has no result expression or return parameter to evaluate",
              element_text(*function));
        return;
    }
    auto parameters = invocation_parameters(invocation);
    RADUDE_PRECONDITION(operands.size() >= parameters.size(), "the arguments of an invocation are on the stack");
    push_frame(Value(&invocation), kind == InvocationKind::Static ? -1 : innermost_frame());
    std::size_t first = operands.size() - parameters.size();
    for (std::size_t k = 0; k < parameters.size(); ++k) {
        const Feature* redefined = first_redefined(*parameters[k]);
        if (redefined == nullptr) {
            error("model-error", *parameters[k],
                  "Cannot evaluate function '{}' invocation without parameter redefining an invoked function feature",
                  element_text(*function));
            return;
        }
        frames.back().bindings.emplace_back(redefined, operands[first + k]);
    }
    if (function != &statically_named) {
        if (auto* ns = as<Namespace>(function)) {
            auto& list = ns->owned_relationship_list();
            for (std::uint32_t i = 0; i < list.size(); ++i) {
                auto* f = as<Feature>(list.elements()[i]);
                Types k = list.relationship_types()[i];
                if (f == nullptr || (k != Types::FeatureMembership && !is_subtype_kind(k, Types::FeatureMembership)))
                    continue;
                if (f->direction() == FeatureDirectionKind::In) {
                    warning("invocation-expression", invocation,
                            "Redefined input features in redefined functions are not yet supported");
                    break;
                }
            }
        }
    }
    operands.resize(first);
    push({.kind = Cmd::PopFrame});
    compile(body);
}

}  // namespace radude::sysml::vm::detail
