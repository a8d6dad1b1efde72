#pragma once
// The result types of literals and operator expressions, from the library's
// scalar types: a literal is typed by its value's type, a comparison or a
// logical operator by Boolean, a classification test (`istype`, `@`, ...)
// by the tested type marked as a test, arithmetic by the promotion of its
// operands' scalar types (Natural + Natural is Natural, Integer / Integer is
// Rational, anything with a tensor quantity is a tensor quantity), a range
// by the type of its start, an index, `select` and `collect` by the
// sequence or body they look at.

#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <string_view>
#include <optional>
#include <span>
#include <vector>

namespace radude::sysml {

/// The library's scalar and tensor types, from the most general to the
/// most specific scalar type; the tensor types come last.
enum class BasicType : std::uint8_t {
    ScalarValue, Boolean, String, NumericalValue, Number, Complex, Real, Rational, Integer, Natural, Positive,
    TensorQuantityValue, TensorMeasurementReference,
};

/// The tag of a classification test: the values are Booleans telling
/// whether the tested operand is an instance of the type.
inline constexpr unsigned kClassificationTest = 1;

/// The basic type of `type`: itself when it is one, else the most specific
/// one it conforms to; a classification test is a Boolean.
std::optional<BasicType> basic_type_of(const Type& type, bool test, const stdlib::Cached& cache);

/// The typing of a literal expression; none for other kinds.
ResultTyping literal_result_typing(const Expression& expression, const stdlib::Cached& cache);

/// The typing of an operator, index, select or collect expression from its
/// operands' typings; none when it cannot be told (yet).
ResultTyping operator_result_typing(const Expression& expression, const stdlib::Cached& cache);
/// The typing the operator's rule gives the expression's arguments (an
/// operator expression's own operator, or the operator a library function
/// stands for). For arithmetic, a `selection` of argument positions picks
/// the operands (positions past the arguments are untyped operands): [0, 0]
/// types a binary operator over the first argument's type twice.
ResultTyping operator_rule(const Expression& expression, Operator op, const stdlib::Cached& cache,
                           std::span<const std::uint8_t> selection = {});

/// The typing an expression declares: its return parameter, else that of
/// its result expression, else (with `through_function`) the result
/// parameter of the first function that types it.
ResultTyping declared_result_typing(const Expression& expression, bool through_function = true);
/// The value expressions of the expression's arguments, in order.
std::vector<const Expression*> arguments_of(const Expression& expression);
/// An argument's typing (its declared one until it has its own);
/// `transparent` reads a reference to an expression feature as that
/// expression's typing.
ResultTyping typing_of(const Expression& argument, bool transparent);
/// Every argument is typed (or is the null expression): a typing told from
/// them now will not change.
bool arguments_ready(const std::vector<const Expression*>& arguments);
/// The first typed argument from position `first` on; an untyped or null
/// argument at or beyond `last` ends the search without an answer.
ResultTyping infer_from_argument(const std::vector<const Expression*>& arguments, std::size_t first,
                                 std::size_t last, bool transparent);

namespace generics {

/// A library function's result rule: operand A (an argument position, an
/// operator, a numeric variant or a by-package sub-table), operand B (for an
/// argument rule, 0xFF: the argument's typing unchanged, 0: the element
/// feature of its collection type), the form (0 argument, 1 the function a
/// reduction body names, 2 by package, 4 operator, 5 numeric variant) and
/// the group of packages the function must be declared in (0xFF: any).
struct TreeItem {
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    std::uint8_t form = 0;
    std::uint8_t group = 0;
};

/// The rule words by library function name, built on first use.
const boost::unordered_flat_map<std::string_view, TreeItem>& generics_table();

}  // namespace generics

/// The typing of an invocation of `function`: for the standard library's
/// functions whose result follows from their arguments (`sum` of Integers,
/// `floor` of a Real, `select` over a collection, the operator functions),
/// that typing; otherwise, or when it cannot be told, the function's
/// declared result.
ResultTyping library_function_result_typing(const Expression& invocation, const Type& function,
                                            const stdlib::Cached& cache);

}  // namespace radude::sysml
