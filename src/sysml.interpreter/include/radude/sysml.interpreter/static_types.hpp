#pragma once
// Static types: the kind, the multiplicity and the model type that the
// compiler knows of a value, and the rules that decide whether an actual
// static type, or a value, fits an expected one. Levels: 0 never fits,
// 1 may fit (decided by the value at run time), 2 always fits.

#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <cstdint>

namespace radude::sysml {
class Type;
}

namespace radude::sysml::vm {

struct StaticType {
    std::uint8_t kind = kind::Element;
    std::uint8_t multiplicity = shape::Any;
    const Type* type = nullptr;
};

/// The level of an actual multiplicity code against an expected one.
std::uint8_t multiplicity_level(std::uint8_t expected, std::uint8_t actual);
/// Whether the expected kind accepts the actual kind.
bool kind_accepts(std::uint8_t expected, std::uint8_t actual);

/// An argument's static type against a built-in parameter's TypeSpec.
std::uint8_t fits(const StaticType& actual, const TypeSpec& expected);
/// A value against an expected static type.
bool value_fits(const StaticType& expected, const Value& value);
/// Whether the value's item count lies within the multiplicity code.
bool count_fits(const Value& value, std::uint8_t multiplicity);

/// The static kind and type of a value, with the multiplicity derived from
/// its item count (0, 1, or 4 for more and for unbounded ranges).
StaticType static_type_of(const Value& value);

std::string format_static_type(const StaticType& type);

}  // namespace radude::sysml::vm
