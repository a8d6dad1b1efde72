// The compiler driver: the evaluation entries, the step loop with its limits,
// the frames, diagnostics with their trace, and function values.

#include "compiler/internal.hpp"

#include "radude/core/contracts.hpp"
#include "radude/core/string_id.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

namespace radude::sysml::vm {

namespace detail {

namespace {

const StringID& source_name() {
    static const StringID name("radude");
    return name;
}

bool is_expression_entry(const Element& e) { return is_any<Expression, CalculationUsage, ConstraintUsage>(e); }

// Whether the trailing run of equal entries covers about half the trace:
// a step limit reached while recursing.
bool looks_recursive(const std::vector<const Element*>& trace) {
    std::size_t n = trace.size();
    if (n == 0) return false;
    const Element* last = trace.back();
    std::size_t k = 0;
    for (std::size_t i = n; i-- > 0;) {
        ++k;
        if (trace[i] != last) return k >= n - k;
    }
    return true;
}

struct RuntimeInstallation {
    Context& context;
    ~RuntimeInstallation() { context.uninstall(); }
};

}  // namespace

const Element& Internal::here() const {
    RADUDE_PRECONDITION(!trace.empty() || entry != nullptr, "a running evaluation has a trace");
    return trace.empty() ? *entry : *trace.back();
}

void Internal::vreport(DiagnosticSeverity severity, std::string_view code, const Element& element,
                       fmt::string_view format, fmt::format_args arguments) {
    if (severity == DiagnosticSeverity::Error) context->set_failed();
    if (sink.fn == nullptr) return;
    DiagnosticArgs args;
    args.segment = static_cast<const BasicAstNode*>(&element);
    args.code = code;
    args.severity = severity;
    args.source = source_name();
    sink.fn(sink.data, trace, std::move(args), format, arguments);
}

void Internal::log(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
                   fmt::format_args arguments) {
    // The Context has set its flag already; reporting sets it again.
    vreport(severity, code, here(), format, arguments);
}

Value Internal::pop_value() {
    RADUDE_PRECONDITION(!operands.empty(), "the operand stack holds the value a command consumes");
    Value v = std::move(operands.back());
    operands.pop_back();
    return v;
}

void Internal::push_frame(Value self, std::int64_t parent) {
    frames.push_back(Frame{std::move(self), {}, parent});
}

void Internal::pop_frame() {
    RADUDE_PRECONDITION(frames.size() > 1, "a frame pushed by a command is popped by its command");
    frames.pop_back();
}

bool Internal::step() {
    Command command = commands.back();
    commands.pop_back();
    visit(command);
    ++steps;
    if (failed()) return false;
    bool too_deep = trace.size() >= recursion_depth;
    if (steps >= max_steps && !too_deep) {
        if (looks_recursive(trace))
            error("expression-error", *entry, "{} expression took too long, likely due to infinite recursion",
                  "evaluating");
        else
            error("expression-error", *entry,
                  "{} expression took too long, try increasing the evaluation step limit unless the expression "
                  "contains infinite recursion",
                  "evaluating");
    } else if (too_deep) {
        error("expression-error", *entry, "recursion limit reached while {} expression", "evaluating");
    }
    return !failed();
}

std::optional<Value> Internal::run(const Element& element, const EvaluationOptions& options, DiagnosticSink s,
                                   std::optional<Value> self, std::uint8_t mode) {
    RADUDE_PRECONDITION(options.context != nullptr, "an evaluation has a context");
    context = options.context;
    sink = s;
    experimental_quantities = options.experimental_quantities;
    allow_model_functions = options.allow_model_functions;
    allow_builtin_functions = options.allow_builtin_functions;
    steps = 0;
    context->install(*this);
    RuntimeInstallation installed{*context};

    operands.clear();
    frames.clear();
    trace.clear();
    commands.clear();
    eval_mode = mode;
    entry = &element;

    const Element* expression = nullptr;
    const Feature* feature_in_scope = nullptr;
    if (is_expression_entry(element)) {
        expression = &element;
    } else if (auto* feature = as<Feature>(&element)) {
        if (options.scope != nullptr)
            feature_in_scope = feature;
        else if ((expression = feature->value_expression()) == nullptr)
            return Value(&element);
    } else {
        trace.push_back(&element);
        error("unsupported-type", element, "Unsupported compilation entry point '{}'", kind_name(element.type_id()));
        return std::nullopt;
    }

    const Element* scope = options.scope != nullptr ? options.scope : default_scope(*expression);
    trace.push_back(options.origin != nullptr ? options.origin : scope);
    if (feature_in_scope != nullptr)
        push({.kind = Cmd::EvaluateFeature, .a = feature_in_scope});
    else
        compile(expression);
    entry = feature_in_scope != nullptr ? static_cast<const Element*>(feature_in_scope) : expression;
    push_frame(self ? std::move(*self) : Value(scope), -1);

    try {
        while (!commands.empty())
            if (!step()) break;
    } catch (const std::exception& e) {
        error("internal-error", here(), "{}", std::string_view(e.what()));
    } catch (...) {
        error("internal-error", here(), "{}", "unknown error");
    }
    if (failed()) return std::nullopt;
    if (operands.size() != 1) {
        // Every handler leaves one value or reports; a mismatch is ours.
        error("internal-error", here(), "{}", "expression left an unexpected number of values");
        return std::nullopt;
    }
    Value result = std::move(operands.back());
    operands.clear();
    return result;
}

// ------------------------------------------------------------ function values

namespace {

Value invoke_cfunction(void* data, Context& context, std::span<const Value* const> arguments) {
    auto* f = static_cast<CFunction*>(data);
    Internal& in = *f->owner;
    std::size_t commands_before = in.commands.size();
    std::size_t operands_before = in.operands.size();
    std::size_t frames_before = in.frames.size();
    std::size_t trace_before = in.trace.size();
    in.trace.push_back(f->element);
    Value result;
    if (arguments.size() < f->parameters.size()) {
        context.error("type-error", "Not enough arguments, expected {} but got {}", f->parameters.size(),
                      arguments.size());
    } else {
        in.push_frame(Value(f->element), f->parent);
        for (std::size_t k = 0; k < f->parameters.size(); ++k)
            in.frames.back().bindings.emplace_back(f->parameters[k], *arguments[k]);
        in.compile(f->body);
        while (in.commands.size() > commands_before)
            if (!in.step()) break;
        if (!context.failed() && in.operands.size() > operands_before) result = in.pop_value();
    }
    // Leave the stacks as the call found them, also after a failure.
    in.commands.resize(commands_before);
    in.operands.resize(std::min(in.operands.size(), operands_before));
    while (in.frames.size() > frames_before) in.frames.pop_back();
    in.trace.resize(trace_before);
    return result;
}

void release_cfunction(void* data) {
    auto* f = static_cast<CFunction*>(data);
    f->owner->release(f);
}

}  // namespace

void Internal::release(CFunction* function) {
    function->element = nullptr;
    function->body = nullptr;
    function->parameters.clear();
    for (auto& slot : function_pool)
        if (slot == nullptr) {
            slot.reset(function);
            return;
        }
    function_pool.emplace_back(function);
}

Function Internal::make_function(const Value& value) {
    if (!value.is_element()) {
        context->error("value-error", "Value is not a function");
        return Function::null_function();
    }
    const Element& element = *value.element();
    if (!is_function_like(element)) {
        context->error("value-error", "Callback can only be constructed from an expression or a function, got {}",
                       kind_name(element.type_id()));
        return Function::null_function();
    }
    const Element* unwrapped = unwrap_body(element);
    const Element* source = unwrapped;
    const Expression* body = function_body(*unwrapped);
    if (body == nullptr) {
        if (auto* ns = as<Namespace>(unwrapped); ns != nullptr && ns->owned_relationship_list().size() == 0) {
            if (const Type* typed = first_type_of(*unwrapped); typed != nullptr && is_function_like(*typed)) {
                body = function_body(*typed);
                source = typed;
            }
        }
    }
    if (body == nullptr) {
        error("type-error", element, "Argument expression has no result expression to evaluate");
        return Function::null_function();
    }
    std::unique_ptr<CFunction> f;
    for (auto& slot : function_pool)
        if (slot != nullptr) {
            f = std::move(slot);
            break;
        }
    if (f == nullptr) f = std::make_unique<CFunction>();
    f->owner = this;
    f->element = &element;
    f->body = body;
    f->parent = innermost_frame();
    if (auto* ns = as<Namespace>(source)) {
        auto& list = ns->owned_relationship_list();
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            Types k = list.relationship_types()[i];
            if (k != Types::FeatureMembership && !is_subtype_kind(k, Types::FeatureMembership)) continue;
            auto* p = as<Feature>(list.elements()[i]);
            if (p == nullptr) continue;
            auto d = p->direction();
            if (d && (*d == FeatureDirectionKind::In || *d == FeatureDirectionKind::Inout)) f->parameters.push_back(p);
        }
    }
    return Function(&release_cfunction, f.release(), &invoke_cfunction);
}

}  // namespace detail

// --------------------------------------------------------------------- sinks

namespace {

void collect_diagnostic(void* data, std::span<const Element* const> trace, DiagnosticArgs&& args,
                        fmt::string_view format, fmt::format_args arguments) {
    auto& report = *static_cast<CompilationReport*>(data);
    report.diagnostics.push_back(make_diagnostic(std::move(args), format, arguments));
    auto& diagnostic = report.diagnostics.back();
    std::uint64_t n = 0;
    for (const Element* e : trace) {
        RADUDE_PRECONDITION(e != nullptr, "trace entries are elements");
        DiagnosticRelatedInformation info;
        info.uri = e->document_ref().url();
        info.segment = resolve_segment(static_cast<const BasicAstNode*>(e));
        info.message = fmt::format("#{} Evaluating {}", ++n, element_text(*e));
        diagnostic.related_information.push_back(std::move(info));
    }
}

void discard(void*, std::span<const Element* const>, DiagnosticArgs&&, fmt::string_view, fmt::format_args) {}

EvaluationResult with_report(std::pmr::memory_resource* resource, auto&& evaluate) {
    RADUDE_PRECONDITION(resource != nullptr, "a report has a memory resource");
    EvaluationResult result{std::nullopt, CompilationReport(resource)};
    result.value = evaluate(report_sink(result.report));
    result.report.fatal = !result.value.has_value();
    return result;
}

}  // namespace

DiagnosticSink report_sink(CompilationReport& report) { return DiagnosticSink{&collect_diagnostic, &report}; }

// ------------------------------------------------------------------ Compiler

Compiler::Compiler() : Compiler(100000, 1000) {}
Compiler::Compiler(std::uint64_t max_steps, std::uint64_t recursion_depth)
    : internal_(std::make_unique<detail::Internal>(max_steps, recursion_depth)) {}
Compiler::~Compiler() = default;

std::uint64_t Compiler::max_steps() const noexcept { return internal_->max_steps; }
std::uint64_t Compiler::recursion_depth() const noexcept { return internal_->recursion_depth; }
void Compiler::set_max_steps(std::uint64_t steps) noexcept { internal_->max_steps = steps; }
void Compiler::set_recursion_depth(std::uint64_t depth) noexcept { internal_->recursion_depth = depth; }

std::optional<Value> Compiler::evaluate(const Element& expression, const EvaluationOptions& options,
                                        DiagnosticSink sink) {
    return internal_->run(expression, options, sink, std::nullopt, 0);
}

std::optional<Value> Compiler::evaluate_on(const Element& target, const FilterOptions& options, DiagnosticSink sink) {
    RADUDE_PRECONDITION(options.expression != nullptr, "a filter has an expression");
    RADUDE_PRECONDITION(options.context != nullptr, "an evaluation has a context");
    std::vector<Value> items;
    collect_owned_metadata_to(items, target, options.context->library());
    EvaluationOptions evaluation{options.context, nullptr, options.expression, false, options.allow_model_functions,
                                 options.allow_builtin_functions};
    return internal_->run(*options.expression, evaluation, sink, Value::from_values(std::move(items)), 2);
}

EvaluationResult Compiler::evaluate(const Element& expression, const EvaluationOptions& options,
                                    std::pmr::memory_resource* resource) {
    return with_report(resource, [&](DiagnosticSink sink) { return evaluate(expression, options, sink); });
}

EvaluationResult Compiler::evaluate_feature(const Feature& feature, const EvaluateOptions& options,
                                            std::pmr::memory_resource* resource) {
    return with_report(resource, [&](DiagnosticSink sink) {
        return evaluate(static_cast<const Element&>(feature), EvaluationOptions(options), sink);
    });
}

EvaluationResult Compiler::evaluate_filter(const Element& target, const FilterOptions& options,
                                           std::pmr::memory_resource* resource) {
    return with_report(resource, [&](DiagnosticSink sink) { return evaluate_on(target, options, sink); });
}

// ------------------------------------------------------------------- filters

namespace {

struct Forwarding {
    const Expression* filter;
    const Element* element;
    FilterSink sink;
};

void forward_filter_diagnostic(void* data, std::span<const Element* const> trace, DiagnosticArgs&& args,
                               fmt::string_view format, fmt::format_args arguments) {
    auto& f = *static_cast<Forwarding*>(data);
    auto related = [](const Element& e, std::string message) {
        DiagnosticRelatedInformation info;
        info.uri = e.document_ref().url();
        info.segment = resolve_segment(static_cast<const BasicAstNode*>(&e));
        info.message = std::move(message);
        return info;
    };
    args.related_information.push_back(related(*f.filter, "While evaluating filter expression"));
    args.related_information.push_back(related(*f.element, fmt::format("On {}", element_text(*f.element))));
    const Element& at = trace.empty() ? *f.element : *trace.back();
    if (f.sink.fn != nullptr) f.sink.fn(f.sink.data, at, std::move(args), trace, format, arguments);
}

}  // namespace

bool evaluate_filter_expression(Compiler& compiler, const Element& element, const Filters& filters, FilterSink sink) {
    for (const Expression* filter : filters.expressions) {
        Forwarding forwarding{filter, &element, sink};
        FilterOptions options{filters.context, filter, false, false};
        auto value = compiler.evaluate_on(element, options, DiagnosticSink{&forward_filter_diagnostic, &forwarding});
        if (!value) continue;
        if (!value->is_bool() && sink.fn != nullptr) {
            DiagnosticArgs args;
            args.segment = static_cast<const BasicAstNode*>(filter);
            args.code = std::string_view("type-error");
            args.severity = DiagnosticSeverity::Error;
            args.source = StringID("radude");
            auto related = [](const Element& e, std::string message) {
                DiagnosticRelatedInformation info;
                info.uri = e.document_ref().url();
                info.segment = resolve_segment(static_cast<const BasicAstNode*>(&e));
                info.message = std::move(message);
                return info;
            };
            args.related_information.push_back(related(*filter, fmt::format("Evaluated to {} instead", *value)));
            args.related_information.push_back(related(element, fmt::format("On {}", element_text(element))));
            sink.fn(sink.data, *filter, std::move(args), {}, "Filter expression did not evaluate to a boolean",
                    fmt::format_args());
        }
        if (!value->truthy()) return false;
    }
    return true;
}

bool passes_filters(Compiler& compiler, const Element& element, const Filters& filters) {
    for (const Expression* filter : filters.expressions) {
        FilterOptions options{filters.context, filter, false, false};
        auto value = compiler.evaluate_on(element, options, DiagnosticSink{&discard, nullptr});
        if (value && !value->truthy()) return false;
    }
    return true;
}

}  // namespace radude::sysml::vm
