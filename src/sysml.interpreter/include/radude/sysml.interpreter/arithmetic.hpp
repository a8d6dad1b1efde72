#pragma once
// Exact rational arithmetic over 64-bit numerators and denominators with the
// intermediate products in 128 bits: a result that no longer fits 64 bits is
// reported instead of wrapping. Also the complex division and the overflow
// report shared by the operators and the built-ins.

#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

#include <optional>

namespace radude::sysml::vm {

using Int128 = __int128;
using UInt128 = unsigned __int128;

/// Greatest common divisor of two 128-bit magnitudes; 0 when both are 0.
UInt128 gcd128(UInt128 a, UInt128 b) noexcept;

/// n/d reduced to lowest terms with a positive denominator; none when it
/// does not fit 64 bits (d must not be 0).
std::optional<Rational> make_rational(Int128 n, Int128 d) noexcept;

std::optional<Rational> add_rationals(const Rational& a, const Rational& b) noexcept;
std::optional<Rational> subtract_rationals(const Rational& a, const Rational& b) noexcept;
std::optional<Rational> multiply_rationals(const Rational& a, const Rational& b) noexcept;
/// b must not be 0.
std::optional<Rational> divide_rationals(const Rational& a, const Rational& b) noexcept;
std::optional<Rational> negate_rational(const Rational& a) noexcept;
/// -1, 0 or 1, exactly.
int compare_rationals(const Rational& a, const Rational& b) noexcept;

/// "Integer overflow error" (value-error).
void report_integer_overflow(Context& context);
/// The rational as a value, or the overflow report and null.
Value rational_result(Context& context, const std::optional<Rational>& r);

/// Division by a complex divisor with the scaled algorithm.
Complex divide_complex(Complex a, Complex b) noexcept;

}  // namespace radude::sysml::vm
