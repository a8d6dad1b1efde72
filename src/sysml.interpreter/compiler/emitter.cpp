// Compiling to code: the expression is walked with an explicit work stack
// and every operation is handed to a code generator, one function per
// element (the entry, then the value of every feature it refers to).
// Operations whose byte code needs function values or frames of model
// functions (collect, select, invocations of model functions, requirements)
// are reported as not compilable.

#include "compiler/internal.hpp"

#include "radude/core/contracts.hpp"
#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/codegen.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.interpreter/operators.hpp"
#include "radude/sysml.interpreter/static_types.hpp"
#include "radude/sysml.model/accessor_searches.hpp"
#include "radude/sysml.model/derived_properties.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/placeholders.hpp"

#include <unordered_set>

namespace radude::sysml::vm {

namespace {

enum class Task : std::uint8_t {
    Node, Null, Binary, Unary, Concat, Builtin, IfCondition, ThenResult, ElseResult, CoalesceLeft, CoalesceRight,
    AndOperand, AndResult, OrOperand, OrResult, ImpliesCondition, ImpliesThen, ImpliesElse, Classify, Index, Access,
};

struct Work {
    Task task = Task::Node;
    std::uint8_t code = 0;
    bool flag = false;
    std::uint32_t count = 0;
    const Element* a = nullptr;
    const Element* b = nullptr;
    Address dest{};
};

const StringID& source_name() {
    static const StringID name("radude");
    return name;
}

std::vector<const Element*> input_values(const Element& node) {
    auto operands = operand_expressions(node);
    return std::vector<const Element*>(operands.begin(), operands.end());
}

bool is_library_feature(const Feature& f, std::string_view owner, std::string_view name) {
    if (!is_standard_library_element(f)) return false;
    auto declared = f.declared_name();
    const Element* o = f.owner_link();
    auto owner_name = o != nullptr ? o->name() : std::nullopt;
    return declared && declared->view() == name && owner_name && owner_name->view() == owner;
}

class Emitter {
public:
    Emitter(Codegen& codegen, Context& context, DiagnosticSink sink, std::uint64_t max_steps)
        : cg_(codegen), context_(context), sink_(sink), max_steps_(max_steps) {}

    bool compile(const Element& entry, const Element& body) {
        pending_.push_back({&entry, &body});
        compiled_.insert(&entry);
        while (!pending_.empty() && !context_.failed()) {
            auto [element, expression] = pending_.back();
            pending_.pop_back();
            if (!compile_function(*element, *expression)) return false;
        }
        return !context_.failed();
    }

private:
    template <class... A>
    void error(std::string_view code, const Element& at, fmt::format_string<A...> format, A&&... args) {
        context_.set_failed();
        if (sink_.fn == nullptr) return;
        DiagnosticArgs d;
        d.segment = static_cast<const BasicAstNode*>(&at);
        d.code = code;
        d.severity = DiagnosticSeverity::Error;
        d.source = source_name();
        std::vector<const Element*> trace{current_, &at};
        sink_.fn(sink_.data, trace, std::move(d), format, fmt::make_format_args(args...));
    }

    Address pop() {
        RADUDE_PRECONDITION(!stack_.empty(), "the emitted operands are on the stack");
        Address a = stack_.back();
        stack_.pop_back();
        return a;
    }
    Address temporary(std::uint8_t k = kind::Element, std::uint8_t m = shape::Any) {
        return cg_.allocate_temporary(k, m, nullptr);
    }
    void node(const Element* e) { work_.push_back({.task = Task::Node, .a = e}); }

    bool compile_function(const Element& element, const Element& body) {
        current_ = &element;
        cg_.begin_function(element);
        stack_.clear();
        work_.clear();
        node(&body);
        while (!work_.empty() && !context_.failed()) {
            if (++steps_ >= max_steps_) {
                error("expression-error", element,
                      "{} expression took too long, try increasing the evaluation step limit unless the expression "
                      "contains infinite recursion",
                      "compiling");
                break;
            }
            Work w = work_.back();
            work_.pop_back();
            try {
                run(w);
            } catch (const std::exception& e) {
                error("internal-error", element, "{}", std::string_view(e.what()));
            }
        }
        if (context_.failed() || stack_.size() != 1) {
            cg_.rollback_function();
            if (!context_.failed()) error("internal-error", element, "{}", "expression left an unexpected number of values");
            return false;
        }
        cg_.end_function(pop());
        return true;
    }

    void access(const Feature& feature, Address scope) {
        Address dest = temporary();
        cg_.write_access_feature(dest, scope, feature);
        stack_.push_back(dest);
        if (auto* value = feature.value_expression(); value != nullptr && compiled_.insert(&feature).second)
            pending_.push_back({&feature, value});
    }

    void run(const Work& w) {
        switch (w.task) {
        case Task::Node: compile_node(*w.a); return;
        case Task::Null: stack_.push_back(cg_.write_constant(Value())); return;
        case Task::Binary: {
            Address r = pop(), l = pop(), dest = temporary();
            cg_.write_binary_operator(dest, w.code, l, r);
            stack_.push_back(dest);
            return;
        }
        case Task::Unary: {
            Address v = pop(), dest = temporary();
            cg_.write_unary_operator(dest, w.code, v);
            stack_.push_back(dest);
            return;
        }
        case Task::Concat: {
            std::vector<Address> values(stack_.end() - w.count, stack_.end());
            stack_.resize(stack_.size() - w.count);
            Address dest = temporary();
            cg_.write_concat(dest, values);
            stack_.push_back(dest);
            return;
        }
        case Task::Builtin: return builtin(w.dest.operand, w.count);
        case Task::IfCondition: {
            Address dest = temporary();
            cg_.write_if_condition(pop());
            work_.push_back({.task = Task::ElseResult, .dest = dest});
            node(w.b);
            work_.push_back({.task = Task::ThenResult, .dest = dest});
            node(w.a);
            return;
        }
        case Task::ThenResult: cg_.write_then_result(w.dest, pop()); return;
        case Task::ElseResult:
            cg_.write_else_result(w.dest, pop());
            cg_.end_if();
            stack_.push_back(w.dest);
            return;
        case Task::CoalesceLeft: {
            Address dest = temporary();
            cg_.write_coalesce_left(dest, pop());
            work_.push_back({.task = Task::CoalesceRight, .dest = dest});
            node(w.a);
            return;
        }
        case Task::CoalesceRight:
            cg_.write_coalesce_right(w.dest, pop());
            stack_.push_back(w.dest);
            return;
        case Task::AndOperand: cg_.write_and_operand(pop()); return;
        case Task::OrOperand: cg_.write_or_operand(pop()); return;
        case Task::AndResult:
        case Task::OrResult: {
            Address dest = temporary(kind::Bool, shape::One);
            if (w.task == Task::AndResult)
                cg_.write_and_result(dest, w.count);
            else
                cg_.write_or_result(dest, w.count);
            stack_.push_back(dest);
            return;
        }
        case Task::ImpliesCondition: {
            Address dest = temporary(kind::Bool, shape::One);
            cg_.write_if_condition(pop());
            work_.push_back({.task = Task::ImpliesElse, .dest = dest});
            work_.push_back({.task = Task::ImpliesThen, .dest = dest});
            node(w.a);
            return;
        }
        case Task::ImpliesThen: {
            cg_.write_or_operand(pop());
            Address truth = temporary(kind::Bool, shape::One);
            cg_.write_or_result(truth, 1);
            cg_.write_then_result(w.dest, truth);
            return;
        }
        case Task::ImpliesElse:
            cg_.write_else_result(w.dest, cg_.write_constant(Value(true)));
            cg_.end_if();
            stack_.push_back(w.dest);
            return;
        case Task::Classify: return classify(w.code, *unchecked_as<Type>(w.a), pop(), w.flag);
        case Task::Index: {
            Address index = pop(), sequence = pop(), dest = temporary();
            cg_.write_get_indexed(dest, sequence, index);
            stack_.push_back(dest);
            return;
        }
        case Task::Access: return access(*unchecked_as<Feature>(w.a), pop());
        }
    }

    void classify(unsigned code, const Type& type, Address value, bool metadata_form) {
        Address t = cg_.write_constant(Value(static_cast<const Element*>(&type)));
        Address dest = temporary();
        switch (code) {
        case op::IsType: metadata_form ? cg_.write_is_meta(dest, value, t) : cg_.write_is_type(dest, value, t); break;
        case op::HasType: metadata_form ? cg_.write_has_meta(dest, value, t) : cg_.write_has_type(dest, value, t); break;
        case op::At:
        case op::AtAt: metadata_form ? cg_.write_meta_test(dest, value, t) : cg_.write_type_test(dest, value, t); break;
        default: metadata_form ? cg_.write_meta_cast(dest, value, t) : cg_.write_type_cast(dest, value, t); break;
        }
        stack_.push_back(dest);
    }

    void builtin(std::uint32_t id, std::uint32_t count) {
        auto types = builtin_function_argument_types(id);
        std::vector<Address> arguments(stack_.end() - count, stack_.end());
        stack_.resize(stack_.size() - count);
        for (std::uint32_t i = 0; i < count && i < types.size(); ++i) {
            if (!types[i]) continue;
            StaticType actual{arguments[i].kind, arguments[i].multiplicity, arguments[i].type};
            if (fits(actual, *types[i]) == 0)
                error("type-error", *current_, "Invalid type '{}' for argument {}, expected '{}'",
                      format_static_type(actual), i + 1, format_static_type(types[i]->kind, types[i]->multiplicity));
        }
        if (context_.failed()) return;
        while (arguments.size() < types.size()) arguments.push_back(cg_.write_constant(Value()));
        auto result = builtin_function_result_type(id);
        Address dest = result ? temporary(result->kind, result->multiplicity) : temporary();
        cg_.write_call_builtin_function(dest, id, arguments);
        stack_.push_back(dest);
    }

    void binary_or_unary(const Element& n, unsigned code, const std::vector<const Element*>& o, bool sign) {
        if (o.size() == 2) {
            work_.push_back({.task = Task::Binary, .code = static_cast<std::uint8_t>(code)});
            node(o[1]);
            node(o[0]);
        } else if (o.size() == 1 && sign) {
            work_.push_back({.task = Task::Unary, .code = static_cast<std::uint8_t>(code)});
            node(o[0]);
        } else {
            error("type-error", n, "Expected {} arguments for operator '{}' but got {}", sign ? "1 or 2" : "2",
                  operator_name(code), o.size());
        }
    }

    void compile_operator(const Element& n, unsigned code, const std::vector<const Element*>& o) {
        auto strict = [&](std::size_t expected) {
            if (o.size() == expected) return true;
            error("type-error", n, "Expected {} arguments for operator '{}' but got {}", expected, operator_name(code),
                  o.size());
            return false;
        };
        switch (code) {
        case op::If:
            if (!strict(3)) return;
            work_.push_back({.task = Task::IfCondition, .a = o[1], .b = o[2]});
            node(o[0]);
            return;
        case op::Coalesce:
            if (!strict(2)) return;
            work_.push_back({.task = Task::CoalesceLeft, .a = o[1]});
            node(o[0]);
            return;
        case op::LogicalAnd:
        case op::LogicalOr: {
            if (!strict(2)) return;
            bool is_and = code == op::LogicalAnd;
            work_.push_back({.task = is_and ? Task::AndResult : Task::OrResult, .count = 2});
            work_.push_back({.task = is_and ? Task::AndOperand : Task::OrOperand});
            node(o[1]);
            work_.push_back({.task = is_and ? Task::AndOperand : Task::OrOperand});
            node(o[0]);
            return;
        }
        case op::Implies:
            if (!strict(2)) return;
            work_.push_back({.task = Task::ImpliesCondition, .a = o[1]});
            node(o[0]);
            return;
        case op::Equals:
        case op::Same:
        case op::NotEquals:
        case op::NotSame:
        case op::Less:
        case op::LessEqual:
        case op::Greater:
        case op::GreaterEqual:
            if (!strict(2)) return;
            binary_or_unary(n, code, o, false);
            return;
        case op::Not:
            if (!strict(1)) return;
            work_.push_back({.task = Task::Unary, .code = op::Not});
            node(o[0]);
            return;
        case op::Or:
        case op::Xor:
        case op::And:
        case op::Range:
        case op::Multiply:
        case op::Divide:
        case op::Modulo:
        case op::Power:
        case op::Caret: binary_or_unary(n, code, o, false); return;
        case op::Plus:
        case op::Minus: binary_or_unary(n, code, o, true); return;
        case op::Comma:
            if (o.empty()) {
                stack_.push_back(cg_.write_constant(Value()));
                return;
            }
            work_.push_back({.task = Task::Concat, .count = static_cast<std::uint32_t>(o.size())});
            for (std::size_t i = o.size(); i-- > 0;) node(o[i]);
            return;
        case op::Index:
            if (!strict(2)) return;
            work_.push_back({.task = Task::Index});
            node(o[1]);
            node(o[0]);
            return;
        case op::IsType:
        case op::HasType:
        case op::At:
        case op::AtAt:
        case op::As:
        case op::Meta: {
            auto [operand, type] = find_owned_feature(*unchecked_as<Expression>(&n));
            if (type == nullptr) {
                error("model-error", n, "Invalid classification expression - missing type argument");
                return;
            }
            if (operand == nullptr) return classify(code, *type, cg_.self_address(), false);
            if (operand->type_id() == Types::MetadataAccessExpression)
                if (auto* referenced = unchecked_as<MetadataAccessExpression>(operand)->referenced_element())
                    return classify(code, *type, cg_.write_constant(Value(static_cast<const Element*>(referenced))),
                                    true);
            work_.push_back({.task = Task::Classify, .code = static_cast<std::uint8_t>(code), .a = type});
            node(operand);
            return;
        }
        case op::Collect:
        case op::Select:
            error("unsupported-type", n, "`{}` compilation is not supported", operator_name(code));
            return;
        case op::Quantity:
            if (!experimental_quantities) {
                error("unsupported-operator", n, "Operator '{}' is not model-level evaluable", operator_name(code));
                return;
            }
            // Units are evaluated to their scale factor, which needs the
            // evaluation's unit mode.
            error("internal-error", n, "{}", "quantities cannot be compiled yet");
            return;
        default: error("unsupported-operator", n, "Operator '{}' is not model-level evaluable", operator_name(code)); return;
        }
    }

    void compile_invocation(const Element& n) {
        auto& invocation = *unchecked_as<InstantiationExpression>(&n);
        const Type* type = instantiated_type(invocation);
        if (type == nullptr) type = first_type_of(n);
        bool constructor = n.type_id() == Types::ConstructorExpression;
        std::optional<std::uint32_t> id;
        if (type != nullptr && !is_placeholder(*type)) id = find_builtin_function(*type);
        bool allowed = id ? allow_builtin_functions : allow_model_functions;
        if (type == nullptr || is_placeholder(*type) || !allowed) {
            error("reference-error", n, "Cannot call an unknown {}", constructor ? "constructor" : "function");
            return;
        }
        if (id) {
            auto [min, max] = builtin_function_arity(*id);
            auto collected = collector_.collect_named(*type, invocation);
            std::vector<const Expression*> arguments(collected.begin(), collected.end());
            if (arguments.size() < min || arguments.size() > max) {
                error("type-error", n, "Too {} arguments for {}, expected {} but got {}",
                      arguments.size() < min ? "few" : "many", builtin_function_name(*id), format_arity(min, max),
                      arguments.size());
                return;
            }
            Work call{.task = Task::Builtin, .count = static_cast<std::uint32_t>(arguments.size())};
            call.dest.operand = *id;
            work_.push_back(call);
            for (std::size_t i = arguments.size(); i-- > 0;) {
                if (arguments[i] != nullptr)
                    node(arguments[i]);
                else
                    work_.push_back({.task = Task::Null});
            }
            return;
        }
        if (constructor) {
            auto& list = invocation.owned_relationship_list();
            for (std::uint32_t i = 0; i < list.size(); ++i)
                if (list.relationship_types()[i] == Types::ReturnParameterMembership && list.elements()[i] != nullptr) {
                    stack_.push_back(cg_.write_constant(Value(static_cast<const Element*>(list.elements()[i]))));
                    return;
                }
            error("expression-error", n, "Constructor expression is missing return parameter");
            return;
        }
        if (is_standard_library_element(*type))
            if (auto name = type->name())
                for (unsigned code = 0; code < operator_count; ++code)
                    if (operator_name(code) == name->view()) return compile_operator(n, code, input_values(n));
        error("internal-error", n, "{}", "invocations of model functions cannot be compiled yet");
    }

    void compile_node(const Element& n) {
        switch (n.type_id()) {
        case Types::LiteralString: stack_.push_back(cg_.write_constant(Value(unchecked_as<LiteralString>(&n)->value()))); return;
        case Types::LiteralRational: stack_.push_back(cg_.write_constant(Value(unchecked_as<LiteralRational>(&n)->value()))); return;
        case Types::LiteralInteger: {
            std::uint64_t v = unchecked_as<LiteralInteger>(&n)->value();
            auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            stack_.push_back(cg_.write_constant(Value(static_cast<std::int64_t>(std::min(v, max)))));
            return;
        }
        case Types::LiteralBoolean: stack_.push_back(cg_.write_constant(Value(unchecked_as<LiteralBoolean>(&n)->value()))); return;
        case Types::NullExpression: stack_.push_back(cg_.write_constant(Value())); return;
        case Types::LiteralInfinity: stack_.push_back(cg_.write_constant(Value(Infinity{true}))); return;
        case Types::OperatorExpression:
        case Types::SelectExpression:
        case Types::CollectExpression:
        case Types::IndexExpression:
            compile_operator(n, static_cast<unsigned>(n.get_header(header::operator_kind)), input_values(n));
            return;
        case Types::FeatureChainExpression: {
            auto o = input_values(n);
            const Feature* target = target_feature(*unchecked_as<FeatureChainExpression>(&n));
            if (o.empty()) return error("model-error", n, "Feature chain expression missing an operand");
            if (target == nullptr) return error("reference-error", n, "Cannot access values of an unlinked member");
            work_.push_back({.task = Task::Access, .a = target});
            node(o.front());
            return;
        }
        case Types::FeatureReferenceExpression: {
            const Feature* r = referent(*unchecked_as<FeatureReferenceExpression>(&n));
            if (r == nullptr || is_placeholder(*r))
                return error("reference-error", n, "Cannot access values of an unlinked feature");
            if (r->owner_link() == &n && is<Expression>(*r)) {
                stack_.push_back(cg_.write_constant(Value(static_cast<const Element*>(r))));
                return;
            }
            if (auto constant = find_builtin_constant(*r)) {
                stack_.push_back(cg_.write_constant(builtin_constant_value(*constant)));
                return;
            }
            if (is_library_feature(*r, "Anything", "self")) {
                stack_.push_back(cg_.self_address());
                return;
            }
            return access(*r, cg_.self_address());
        }
        case Types::MetadataAccessExpression: {
            const Element* referenced = unchecked_as<MetadataAccessExpression>(&n)->referenced_element();
            if (referenced == nullptr) return error("reference-error", n, "Cannot access metadata of an unlinked element");
            stack_.push_back(cg_.write_constant(get_metadata(*referenced, context_.library())));
            return;
        }
        case Types::InvocationExpression:
        case Types::ConstructorExpression: return compile_invocation(n);
        case Types::TriggerInvocationExpression: {
            auto o = input_values(n);
            if (o.empty()) return error("model-error", n, "TriggerInvocationExpression is missing an argument.");
            node(o.front());
            return;
        }
        default: {
            // A body applied to itself compiles as its result expression when
            // it takes no arguments.
            const Expression* body = detail::is_function_like(n) ? detail::function_body(n) : nullptr;
            auto* ns = as<Namespace>(&n);
            bool parameters = false;
            if (ns != nullptr) {
                auto& list = ns->owned_relationship_list();
                for (std::uint32_t i = 0; i < list.size(); ++i)
                    parameters = parameters || list.relationship_types()[i] == Types::ParameterMembership;
            }
            if (body != nullptr && !parameters && !n.get_header(header::is_negated) &&
                !is_any<RequirementUsage, ConcernUsage, ViewpointUsage>(n)) {
                node(body);
                return;
            }
            error("internal-error", n, "{}", "this expression cannot be compiled yet");
            return;
        }
        }
    }

public:
    bool experimental_quantities = false;
    bool allow_model_functions = true;
    bool allow_builtin_functions = true;

private:
    Codegen& cg_;
    Context& context_;
    DiagnosticSink sink_;
    std::uint64_t max_steps_;
    std::uint64_t steps_ = 0;
    const Element* current_ = nullptr;
    std::vector<Work> work_;
    std::vector<Address> stack_;
    std::vector<std::pair<const Element*, const Element*>> pending_;
    std::unordered_set<const Element*> compiled_;
    ArgumentCollector collector_;
};

struct Installation {
    Context& context;
    ~Installation() { context.uninstall(); }
};

/// Diagnostics of a compilation go to the sink directly; the runtime only
/// serves the built-in lookups that log nothing.
struct CompileRuntime final : detail::Runtime {
    Function make_function(const Value&) override { return Function::null_function(); }
    void log(DiagnosticSeverity, std::string_view, fmt::string_view, fmt::format_args) override {}
};

}  // namespace

CompilationReport Compiler::compile(Codegen& codegen, const Element& entry, const EvaluationOptions& options,
                                    std::pmr::memory_resource* resource) {
    RADUDE_PRECONDITION(options.context != nullptr, "a compilation has a context");
    RADUDE_PRECONDITION(resource != nullptr, "a report has a memory resource");
    CompilationReport report(resource);
    Context& context = *options.context;
    CompileRuntime runtime;
    context.install(runtime);
    Installation installed{context};
    Emitter emitter(codegen, context, report_sink(report), internal_->max_steps);
    emitter.experimental_quantities = options.experimental_quantities;
    emitter.allow_model_functions = options.allow_model_functions;
    emitter.allow_builtin_functions = options.allow_builtin_functions;
    const Element* body = &entry;
    if (!is_any<Expression, CalculationUsage, ConstraintUsage>(entry)) {
        auto* feature = as<Feature>(&entry);
        if (feature == nullptr) {
            DiagnosticArgs args;
            args.segment = static_cast<const BasicAstNode*>(&entry);
            args.code = std::string_view("unsupported-type");
            args.source = source_name();
            const Element* trace[] = {&entry};
            report_sink(report).fn(&report, std::span<const Element* const>(trace), std::move(args), "Unsupported compilation entry point '{}'",
                                   fmt::make_format_args(kind_name(entry.type_id())));
            report.fatal = true;
            return report;
        }
        if (feature->value_expression() == nullptr) {
            codegen.begin_function(entry);
            codegen.end_function(codegen.write_constant(Value(&entry)));
            return report;
        }
        body = feature->value_expression();
    }
    report.fatal = !emitter.compile(entry, *body);
    return report;
}

}  // namespace radude::sysml::vm
