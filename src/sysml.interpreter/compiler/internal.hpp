#pragma once
// The compiler's state and its commands. One step pops one command and
// executes it; commands run last-pushed first, so a handler pushes its
// combining step before the commands of its operands. Every command that
// produces a value leaves exactly one more value on the operand stack, or
// reports an error, which ends the run after the step.

#include "radude/sysml.interpreter/argument_collector.hpp"
#include "radude/sysml.interpreter/compiler.hpp"
#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <fmt/format.h>

namespace radude::sysml {
class Element;
class Expression;
class Feature;
class Type;
class InstantiationExpression;
}  // namespace radude::sysml

namespace radude::sysml::vm::detail {

enum class Cmd : std::uint8_t {
    PushElement,     // a: element
    PushNull,
    CompileNode,     // a: expression element
    LeaveElement,
    ApplyBinary,     // code: operator
    ApplyUnary,      // code: operator
    ConcatValues,    // count: values
    CallBuiltin,     // count: built-in id, count2: arguments
    InvokeFunction,  // a: invocation, b: function
    EvaluateFeature, // a: feature, flag: member access
    SelectBranch,    // a: then, b: else
    NullCoalesce,    // a: alternative
    LogicStep,       // code: operator, a: operand expression, count: finish index, count2: operand count
    LogicFinish,     // code: operator, a: last operand expression, flag: decided, decided value in count
    Classify,        // code: operator (12 to 17), a: type, flag: metadata form
    SequenceIndex,
    SetMode,         // code: evaluation mode
    AccessSelfFeature,  // a: feature, count: commands to skip, flag: member access
    PushValueFrame,  // the top operand becomes the self of a new root frame
    PrepareIndex,    // chooses array, collection or sequence indexing for `#`
    ArrayIndex,      // [indices, array, dimensions] becomes [flat index, array]
    PushFrame,       // a: element, parent
    PopFrame,
};

struct Command {
    Cmd kind = Cmd::PushNull;
    std::uint8_t code = 0;
    std::uint8_t flag = 0;
    std::uint32_t count = 0;
    std::uint32_t count2 = 0;
    const Element* a = nullptr;
    const Element* b = nullptr;
    std::int64_t parent = -1;
};

struct Frame {
    Value self;
    std::vector<std::pair<const Feature*, Value>> bindings;
    std::int64_t parent = -1;
};

class Internal;

/// A callable made from a function value: evaluates the element's result
/// expression with its input parameters bound, as a nested run.
struct CFunction {
    Internal* owner = nullptr;
    const Element* element = nullptr;
    const Expression* body = nullptr;
    std::vector<const Feature*> parameters;
    std::int64_t parent = -1;
};

class Internal final : public Runtime {
public:
    Internal(std::uint64_t max_steps, std::uint64_t recursion_depth) : max_steps(max_steps), recursion_depth(recursion_depth) {}

    // Limits and options.
    std::uint64_t max_steps;
    std::uint64_t recursion_depth;
    std::uint64_t steps = 0;
    bool experimental_quantities = false;
    bool allow_model_functions = true;
    bool allow_builtin_functions = true;
    std::uint8_t eval_mode = 0;

    // State of a run.
    Context* context = nullptr;
    DiagnosticSink sink;
    const Element* entry = nullptr;
    std::vector<const Element*> trace;
    std::vector<Command> commands;
    std::vector<Value> operands;
    std::vector<Frame> frames;
    ArgumentCollector collector;
    std::vector<std::unique_ptr<CFunction>> function_pool;

    /// The compile entry: evaluates `element` (an expression-like element,
    /// or a feature) and returns its value, or none after an error.
    std::optional<Value> run(const Element& element, const EvaluationOptions& options, DiagnosticSink sink,
                             std::optional<Value> self, std::uint8_t mode);
    bool step();

    // Runtime.
    Function make_function(const Value& value) override;
    void log(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
             fmt::format_args arguments) override;

    // Reporting.
    void vreport(DiagnosticSeverity severity, std::string_view code, const Element& element, fmt::string_view format,
                 fmt::format_args arguments);
    template <class... A>
    void error(std::string_view code, const Element& element, fmt::format_string<A...> format, A&&... args) {
        vreport(DiagnosticSeverity::Error, code, element, format, fmt::make_format_args(args...));
    }
    template <class... A>
    void warning(std::string_view code, const Element& element, fmt::format_string<A...> format, A&&... args) {
        vreport(DiagnosticSeverity::Warning, code, element, format, fmt::make_format_args(args...));
    }
    const Element& here() const;
    bool failed() const { return context->failed(); }

    // Stacks.
    void push(Command c) { commands.push_back(c); }
    void compile(const Element* expression) { push({.kind = Cmd::CompileNode, .a = expression}); }
    Value pop_value();
    void push_frame(Value self, std::int64_t parent);
    void pop_frame();
    std::int64_t innermost_frame() const { return static_cast<std::int64_t>(frames.size()) - 1; }
    const Value& scope_value() const { return frames.back().self; }

    // Commands and node handlers.
    void visit(const Command& command);
    void compile_node(const Element& node);
    void compile_operator(const Element& node, unsigned code);
    void compile_feature_reference(const Element& node);
    void compile_feature_chain(const Element& node);
    void compile_metadata_access(const Element& node);
    void compile_invocation_expression(const Element& node);
    void compile_trigger_invocation(const Element& node);
    void compile_requirement(const Element& node);
    void compile_invocation(const Element& invocation, const Element& function);
    void compile_builtin_call(const InstantiationExpression& node, const Type* function, std::uint32_t id);
    void build_logical_chain(std::span<const Element* const> operands, unsigned code, bool with_expressions);

    void apply_binary(unsigned code);
    void apply_unary(unsigned code);
    void concat_values(std::uint32_t count);
    void call_builtin(std::uint32_t id, std::uint32_t count);
    void invoke_function(const Element& invocation, const Element& function);
    /// Feature access with the unit rules of unit mode first.
    void evaluate_feature(const Feature& feature, bool member_access);
    void access_feature(const Feature& feature, bool member_access);
    /// A bound metaclass, or a sequence of them: the scope of a metamodel
    /// property read by reflection.
    void read_reflected_property(const Feature& feature, const Value& scope);
    bool evaluate_unit(const Feature& feature, bool member_access);
    void access_self_feature(const Feature& feature, std::uint32_t skip, bool member_access);
    void select_branch(const Element* then_branch, const Element* else_branch);
    void null_coalesce(const Element* alternative);
    void logic_step(const Command& command);
    void logic_finish(unsigned code, const Element* expression, bool decided, bool decided_value);
    void classify(unsigned code, const Type& type, bool metadata_form);
    void sequence_index();
    void prepare_index();
    void array_index();

    /// Takes a callable back into the pool.
    void release(CFunction* function);
};

/// The element a run uses as `self` when the caller gives no scope.
const Element* default_scope(const Element& expression);
/// A feature reference whose referent is an expression written in place
/// stands for that expression.
const Element* unwrap_body(const Element& element);
/// The result expression of a function-like element, else the value of its
/// result parameter, searched through its heritage.
const Expression* function_body(const Element& function);
bool is_function_like(const Element& element);

}  // namespace radude::sysml::vm::detail
