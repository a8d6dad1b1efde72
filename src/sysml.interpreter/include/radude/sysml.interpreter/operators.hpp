#pragma once
// The operator table: for every operator code (0 to 38, the model's operator
// numbering) and every pair of operand kinds, the function that computes it
// and the kind it declares, or nothing. Operators that need their operands
// unevaluated (if, ??, and, or, implies, istype, ...) have no entries: the
// compiler handles them itself. Unary operators are looked up with the null
// kind on the right.

#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <optional>
#include <string_view>

namespace radude::sysml::vm {

inline constexpr unsigned operator_count = 39;

/// Operator codes used by the compiler and the table.
namespace op {
inline constexpr unsigned If = 0, Coalesce = 1, Implies = 2, LogicalOr = 3, Or = 4, Xor = 5, LogicalAnd = 6,
                          And = 7, Equals = 8, Same = 9, NotEquals = 10, NotSame = 11, IsType = 12, HasType = 13,
                          At = 14, AtAt = 15, As = 16, Meta = 17, Less = 18, LessEqual = 19, Greater = 20,
                          GreaterEqual = 21, Range = 22, Plus = 23, Minus = 24, Multiply = 25, Divide = 26,
                          Modulo = 27, Power = 28, Caret = 29, Conjugation = 30, Not = 31, All = 32, Quantity = 33,
                          Comma = 34, Index = 35, Dot = 36, Collect = 37, Select = 38;
}

/// "if", "??", ..., ".?"; "unknown" beyond the last operator.
std::string_view operator_name(unsigned code) noexcept;

using OperatorFn = Value (*)(Context& context, const Value& left, const Value& right);

/// The implementation for the operand kinds, or null.
OperatorFn find_operator(unsigned code, ValueType left, ValueType right) noexcept;
/// The declared result kind, or none.
std::optional<ValueType> operator_result_type(unsigned code, ValueType left, ValueType right) noexcept;

/// Applies the operator to two values (unary: right is null). False when the
/// table has no entry for the kinds.
bool apply_operator(Context& context, unsigned code, const Value& left, const Value& right, Value& result);

}  // namespace radude::sysml::vm
