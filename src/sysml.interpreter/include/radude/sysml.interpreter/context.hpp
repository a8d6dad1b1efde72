#pragma once
// The record every evaluation runs under. A `Context` carries the standard
// library the evaluation may consult, the runtime installed for the one
// evaluation in progress, and an error flag. Every diagnostic raised while
// evaluating (compiler, built-ins, operators) goes through `Context::vlog` to
// the installed runtime.
//
// Misuse of the machinery (a nested evaluation, logging without a runtime)
// is a contract failure; problems in evaluated expressions are diagnostics.

#include "radude/basic_parser/diagnostic.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include <fmt/format.h>

namespace radude::sysml {
class Element;
class Feature;
class Type;
}

namespace radude::sysml::vm {

/// The well-known standard-library elements an evaluation consults. Every
/// handle may be absent; an empty cache is valid.
struct LibraryCache {
    const Type* boolean = nullptr;
    const Type* string = nullptr;
    const Type* complex = nullptr;
    const Type* real = nullptr;
    const Type* rational = nullptr;
    const Type* integer = nullptr;
    const Type* positive = nullptr;
    /// `Base::Anything::self` and `Metaobjects::Metaobject::annotatedElement`.
    const Feature* self = nullptr;
    const Feature* annotated_element = nullptr;
    /// `Collections::OrderedCollection`, `Collections::Collection::elements`,
    /// `Collections::Array` and `Collections::Array::dimensions`, which let
    /// `#` index collections and arrays.
    const Type* ordered_collection = nullptr;
    const Feature* collection_elements = nullptr;
    const Type* array = nullptr;
    const Feature* array_dimensions = nullptr;
    /// The measurement library: `UnitPrefix` with its `conversionFactor`,
    /// `MeasurementUnit::unitConversion`, and `UnitConversion`'s
    /// `conversionFactor` and `referenceUnit`, which let quantities scale by
    /// their unit (with experimental quantities).
    const Type* unit_prefix = nullptr;
    const Feature* unit_prefix_conversion_factor = nullptr;
    const Feature* unit_conversion = nullptr;
    const Feature* conversion_factor = nullptr;
    const Feature* reference_unit = nullptr;
    /// The library metaclass element of each element kind.
    std::array<const Type*, 175> metaclasses{};

    /// The model enumerations whose values reflection hands out as the
    /// library's literal features, in the order of their stored values.
    enum class Enumeration : std::uint8_t {
        VisibilityKind,
        FeatureDirectionKind,
        PortionKind,
        RequirementConstraintKind,
        StateSubactionKind,
        TransitionFeatureKind,
        TriggerKind,
    };
    static constexpr std::size_t enumeration_count = 7;
    /// The literal features of each enumeration (at most three values).
    std::array<std::array<const Element*, 3>, enumeration_count> enumeration_literals{};

    [[nodiscard]] const Element* enumeration_literal(Enumeration enumeration, unsigned value) const noexcept {
        auto index = static_cast<std::size_t>(enumeration);
        return index < enumeration_count && value < 3 ? enumeration_literals[index][value] : nullptr;
    }

    [[nodiscard]] const Type* metaclass(unsigned kind) const noexcept {
        return kind < metaclasses.size() ? metaclasses[kind] : nullptr;
    }
};

class Context;

/// A callable made from a function value. Move-only; releases its resource
/// exactly once.
class Function {
public:
    using Invoke = Value (*)(void* data, Context& context, std::span<const Value* const> arguments);
    using Release = void (*)(void* data);

    Function() noexcept = default;
    Function(Release release, void* data, Invoke invoke) noexcept : release_(release), data_(data), invoke_(invoke) {}
    Function(Function&& other) noexcept { swap(other); }
    Function& operator=(Function&& other) noexcept {
        Function(std::move(other)).swap(*this);
        return *this;
    }
    ~Function() {
        if (release_ != nullptr) release_(data_);
    }

    Value operator()(Context& context, std::span<const Value* const> arguments) const;
    /// The function whose invocation logs "Function could not be constructed".
    static Function null_function() noexcept;

private:
    void swap(Function& other) noexcept {
        std::swap(release_, other.release_);
        std::swap(data_, other.data_);
        std::swap(invoke_, other.invoke_);
    }
    Release release_ = nullptr;
    void* data_ = nullptr;
    Invoke invoke_ = nullptr;
};

namespace detail {

/// What a `Context` forwards to while an evaluation runs.
class Runtime {
public:
    virtual ~Runtime() = default;
    virtual Function make_function(const Value& value) = 0;
    virtual void log(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
                     fmt::format_args arguments) = 0;
};

class RuntimeGuard {
public:
    explicit RuntimeGuard(Context& context) noexcept : context_(&context) {}
    RuntimeGuard(const RuntimeGuard&) = delete;
    RuntimeGuard& operator=(const RuntimeGuard&) = delete;
    ~RuntimeGuard();

private:
    Context* context_;
};

}  // namespace detail

class Context {
public:
    Context() noexcept;
    explicit Context(const LibraryCache& library) noexcept : library_(&library) {}

    [[nodiscard]] const LibraryCache& library() const noexcept { return *library_; }
    [[nodiscard]] bool failed() const noexcept { return error_; }
    [[nodiscard]] bool has_runtime() const noexcept { return runtime_ != nullptr; }
    /// Marks the evaluation failed (a runtime reporting an error itself).
    void set_failed() noexcept { error_ = true; }

    /// Installs the runtime and clears the error flag; a second runtime is
    /// a contract failure ("Nested evaluation is not supported").
    [[nodiscard]] detail::RuntimeGuard set_runtime(detail::Runtime& runtime);
    void install(detail::Runtime& runtime);
    void uninstall() noexcept { runtime_ = nullptr; }

    void vlog(DiagnosticSeverity severity, std::string_view code, fmt::string_view format,
              fmt::format_args arguments);

    template <class... Args>
    void log(DiagnosticSeverity severity, std::string_view code, fmt::format_string<Args...> format,
             Args&&... args) {
        vlog(severity, code, format, fmt::make_format_args(args...));
    }
    template <class... Args>
    void error(std::string_view code, fmt::format_string<Args...> format, Args&&... args) {
        vlog(DiagnosticSeverity::Error, code, format, fmt::make_format_args(args...));
    }
    void error_text(std::string_view code, std::string_view text) { error(code, "{}", text); }
    void error_cast(std::string_view code, const CastError& e) { error(code, "{}", e); }

    /// The number of items, below 2^32; otherwise "Infinite sequences cannot
    /// be evaluated" and none.
    std::optional<std::uint64_t> count_of(const Value& value);

    /// A callable for the value; none when the evaluation has failed.
    std::optional<Function> make_function(const Value& value);

    /// Whether the element's kind is the reflection metaclass's kind or one
    /// of its subkinds; otherwise "Cannot use {} reflection on an
    /// incompatible {} type" and false.
    bool check_reflection_target(const Element& element, unsigned metaclass_kind);

    /// The element bound to its library metaclass; null for no element.
    [[nodiscard]] Value bound_metaclass(const Element* element) const;

private:
    friend class detail::RuntimeGuard;
    const LibraryCache* library_;
    detail::Runtime* runtime_ = nullptr;
    bool error_ = false;
};

}  // namespace radude::sysml::vm
