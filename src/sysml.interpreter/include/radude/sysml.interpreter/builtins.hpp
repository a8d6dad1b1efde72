#pragma once
// The built-in function table: the 69 standard-library functions that the
// evaluator computes natively instead of evaluating their model bodies, and
// the one built-in constant `pi`. A library function is recognised by its
// owner's and its own name; a user function of the same name is not a
// built-in. Entry functions never throw: every problem with an argument is
// a "type-error" or "value-error" through the Context and a fixed fallback.

#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace radude::sysml {
class Element;
}

namespace radude::sysml::vm {

using BuiltinFunctionID = std::uint32_t;
inline constexpr std::uint32_t builtin_function_count = 69;
inline constexpr std::uint32_t builtin_constant_count = 1;

/// Static kind codes shared by type specs, addresses and the type checks.
namespace kind {
inline constexpr std::uint8_t Null = 0, Integer = 1, Real = 2, Bool = 3, Infinity = 4, String = 5, Element = 6,
                              Complex = 7, Rational = 8;
}
/// Multiplicity codes: 0 zero or one, 1 exactly one, 2 any, 3 one or more, 4 two or more.
namespace shape {
inline constexpr std::uint8_t Optional = 0, One = 1, Any = 2, Some = 3, Many = 4;
}

/// What a built-in parameter accepts or its result is.
struct TypeSpec {
    std::uint8_t kind = kind::Element;
    std::uint8_t multiplicity = shape::Any;
    bool required = true;
    std::span<const std::string_view> type_name{};
};

/// "integer", "real?", "[element...]", ... from the kind and multiplicity.
std::string format_static_type(std::uint8_t kind, std::uint8_t multiplicity);

using BuiltinEntry = Value (*)(Context& context, std::span<const Value* const> arguments);

struct BuiltinFunctionInfo {
    std::string_view name;
    std::optional<TypeSpec> result_type;
    std::span<const std::optional<TypeSpec>> parameter_types;
    std::uint64_t min_arguments = 0;
    BuiltinEntry entry = nullptr;
};

std::string_view builtin_function_name(BuiltinFunctionID id) noexcept;
std::optional<TypeSpec> builtin_function_result_type(BuiltinFunctionID id) noexcept;
std::span<const std::optional<TypeSpec>> builtin_function_argument_types(BuiltinFunctionID id) noexcept;
/// (minimum, parameter count); (0, 0) for an invalid id.
std::pair<std::uint64_t, std::uint64_t> builtin_function_arity(BuiltinFunctionID id) noexcept;
BuiltinEntry builtin_function_entry(BuiltinFunctionID id) noexcept;

/// "2", or "[1..3]" when the bounds differ.
std::string format_arity(std::uint64_t min, std::uint64_t max);

/// The 32-bit FNV-1 hash of a name (bytes sign-extended).
std::uint32_t builtin_name_hash(std::string_view name) noexcept;

/// The built-in a standard-library function stands for, by names; never
/// for the package "CollectionFunctions".
std::optional<BuiltinFunctionID> find_builtin_function_by_name(std::string_view owner,
                                                               std::string_view name) noexcept;
/// The same for a function element, which must be of a standard-library
/// document and have a named owner.
std::optional<BuiltinFunctionID> find_builtin_function(const Element& function) noexcept;

std::string_view builtin_constant_name(std::uint32_t id) noexcept;
TypeSpec builtin_constant_type(std::uint32_t id) noexcept;
Value builtin_constant_value(std::uint32_t id) noexcept;
/// 0 for the standard library's `pi` (a feature without owning type).
std::optional<std::uint32_t> find_builtin_constant(const Element& feature) noexcept;
std::optional<std::uint32_t> find_builtin_constant_by_name(std::string_view name) noexcept;

/// Whether the element lives in a standard-library document.
bool is_standard_library_element(const Element& element) noexcept;

}  // namespace radude::sysml::vm
