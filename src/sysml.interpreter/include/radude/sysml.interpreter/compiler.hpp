#pragma once
// The expression compiler and its evaluation entries. An evaluation never
// recurses on the native stack: the compiler keeps explicit command, operand
// and frame stacks, counts its steps and watches the depth of the evaluation
// trace, and stops with a diagnostic at either limit. Every problem in an
// evaluated expression is a diagnostic carrying the trace of the expressions
// under evaluation; any error makes the evaluation produce no value.
//
// A Compiler serves one evaluation at a time on its caller's thread; callers
// that evaluate in parallel use one Compiler each. Misuse of the machinery
// (a nested evaluation on one Context) is a contract failure.

#include "radude/basic_parser/diagnostic.hpp"
#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

namespace radude::sysml {
class Element;
class Expression;
class Feature;
}  // namespace radude::sysml

namespace radude::sysml::vm {

namespace detail {
class Internal;
}
class Codegen;

struct EvaluationOptions {
    Context* context = nullptr;
    /// What `self` stands for; none: the default scope of the expression.
    const Element* scope = nullptr;
    /// The first entry of the evaluation trace; none: the scope.
    const Element* origin = nullptr;
    bool experimental_quantities = false;
    bool allow_model_functions = true;
    bool allow_builtin_functions = true;
};

struct EvaluateOptions {
    Context* context = nullptr;
    const Element* scope = nullptr;
    bool experimental_quantities = false;

    operator EvaluationOptions() const noexcept { return {context, scope, nullptr, experimental_quantities, true, true}; }
};

struct FilterOptions {
    Context* context = nullptr;
    const Expression* expression = nullptr;
    bool allow_model_functions = false;
    bool allow_builtin_functions = false;
};

/// Receives every diagnostic of an evaluation with the evaluation trace
/// (outermost first); the message is formatted by the sink.
struct DiagnosticSink {
    using Fn = void (*)(void* data, std::span<const Element* const> trace, DiagnosticArgs&& args,
                        fmt::string_view format, fmt::format_args arguments);
    Fn fn = nullptr;
    void* data = nullptr;
};

struct CompilationReport {
    /// Whether the evaluation completed with a fatal error (no value).
    bool fatal = false;
    std::pmr::vector<Diagnostic> diagnostics;

    explicit CompilationReport(std::pmr::memory_resource* resource) : diagnostics(resource) {}
};

struct EvaluationResult {
    std::optional<Value> value;
    CompilationReport report;
};

/// The sink of the report forms: one diagnostic per message with one
/// related information "#{n} Evaluating {element}" per trace entry.
DiagnosticSink report_sink(CompilationReport& report);

class Compiler {
public:
    Compiler();
    Compiler(std::uint64_t max_steps, std::uint64_t recursion_depth);
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;
    ~Compiler();

    [[nodiscard]] std::uint64_t max_steps() const noexcept;
    [[nodiscard]] std::uint64_t recursion_depth() const noexcept;
    void set_max_steps(std::uint64_t steps) noexcept;
    void set_recursion_depth(std::uint64_t depth) noexcept;

    /// Evaluates an expression (or a calculation or constraint usage, or a
    /// feature's value); no value when an error was logged.
    std::optional<Value> evaluate(const Element& expression, const EvaluationOptions& options, DiagnosticSink sink);
    /// Evaluates the options' expression with `self` bound to the target's
    /// metadata and metaclass.
    std::optional<Value> evaluate_on(const Element& target, const FilterOptions& options, DiagnosticSink sink);

    EvaluationResult evaluate(const Element& expression, const EvaluationOptions& options,
                              std::pmr::memory_resource* resource);
    /// The feature evaluated in the options' scope (an expression is simply
    /// evaluated).
    EvaluationResult evaluate_feature(const Feature& feature, const EvaluateOptions& options,
                                      std::pmr::memory_resource* resource);
    EvaluationResult evaluate_filter(const Element& target, const FilterOptions& options,
                                     std::pmr::memory_resource* resource);

    /// Compiles the entry (and the values of the features it refers to)
    /// into code through the code generator, one function per element.
    CompilationReport compile(Codegen& codegen, const Element& entry, const EvaluationOptions& options,
                              std::pmr::memory_resource* resource);

    detail::Internal& internal() noexcept { return *internal_; }

private:
    std::unique_ptr<detail::Internal> internal_;
};

/// Receives the filter diagnostics: the element, the arguments, the trace
/// and the message.
struct FilterSink {
    using Fn = void (*)(void* data, const Element& element, DiagnosticArgs&& args,
                        std::span<const Element* const> trace, fmt::string_view format, fmt::format_args arguments);
    Fn fn = nullptr;
    void* data = nullptr;
};

struct Filters {
    Context* context = nullptr;
    std::span<const Expression* const> expressions;
};

/// True when the element passes every filter; failed evaluations are
/// skipped, a non-Boolean value is reported and judged by its truth value.
bool evaluate_filter_expression(Compiler& compiler, const Element& element, const Filters& filters, FilterSink sink);
/// The same without diagnostics.
bool passes_filters(Compiler& compiler, const Element& element, const Filters& filters);

}  // namespace radude::sysml::vm
