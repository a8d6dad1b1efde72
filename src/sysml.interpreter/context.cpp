#include "radude/sysml.interpreter/context.hpp"

#include "radude/core/contracts.hpp"
#include "radude/sysml.model/generated/classes.hpp"

namespace radude::sysml::vm {

namespace {

const LibraryCache& empty_library() {
    static const LibraryCache library;
    return library;
}

Value invoke_null(void*, Context& context, std::span<const Value* const>) {
    context.error("bad-function", "Function could not be constructed");
    return {};
}

}  // namespace

Value Function::operator()(Context& context, std::span<const Value* const> arguments) const {
    if (invoke_ == nullptr) return invoke_null(nullptr, context, arguments);
    return invoke_(data_, context, arguments);
}

Function Function::null_function() noexcept { return Function(nullptr, nullptr, &invoke_null); }

detail::RuntimeGuard::~RuntimeGuard() { context_->runtime_ = nullptr; }

Context::Context() noexcept : library_(&empty_library()) {}

void Context::install(detail::Runtime& runtime) {
    RADUDE_POSTCONDITION(runtime_ == nullptr, "Nested evaluation is not supported");
    runtime_ = &runtime;
    error_ = false;
}

detail::RuntimeGuard Context::set_runtime(detail::Runtime& runtime) {
    install(runtime);
    return detail::RuntimeGuard(*this);
}

void Context::vlog(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
                   fmt::format_args arguments) {
    if (severity == DiagnosticSeverity::Error) error_ = true;
    RADUDE_POSTCONDITION(runtime_ != nullptr, "Execution runtime was not set");
    runtime_->log(severity, code, format, arguments);
}

std::optional<std::uint64_t> Context::count_of(const Value& value) {
    auto n = value.size();
    if (n < (1ull << 32)) return n;
    error("value-error", "Infinite sequences cannot be evaluated");
    return std::nullopt;
}

std::optional<Function> Context::make_function(const Value& value) {
    RADUDE_PRECONDITION(runtime_ != nullptr, "Runtime was not registered!");
    Function f = runtime_->make_function(value);
    if (error_) return std::nullopt;
    return f;
}

bool Context::check_reflection_target(const Element& element, unsigned metaclass_kind) {
    auto kind = static_cast<Types>(metaclass_kind);
    auto name = [](unsigned k) { return k < 175 ? kind_name(static_cast<Types>(k)) : std::string_view("unknown"); };
    // The metamodel's generalisations decide, so that kinds which specialise a
    // metaclass only in the language (a metadata usage as an annotating
    // element) pass as well.
    if (metaclass_kind < 175 && (element.type_id() == kind || is_metamodel_subtype_kind(element.type_id(), kind)))
        return true;
    error("type-error", "Cannot use {} reflection on an incompatible {} type", name(metaclass_kind),
          name(static_cast<unsigned>(element.type_id())));
    return false;
}

Value Context::bound_metaclass(const Element* element) const {
    if (element == nullptr) return {};
    return Value(BoundMetaclass{element, library_->metaclass(static_cast<unsigned>(element->type_id()))});
}

}  // namespace radude::sysml::vm
