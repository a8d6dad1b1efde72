#include "radude/sysml.interpreter/arithmetic.hpp"

#include <cmath>
#include <limits>

namespace radude::sysml::vm {

namespace {

constexpr Int128 max64 = std::numeric_limits<std::int64_t>::max();
constexpr Int128 min64 = std::numeric_limits<std::int64_t>::min();

UInt128 magnitude(Int128 v) noexcept { return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v); }

}  // namespace

UInt128 gcd128(UInt128 a, UInt128 b) noexcept {
    if (a == 0) return b;
    if (b == 0) return a;
    int shift = 0;
    while (((a | b) & 1) == 0) {
        a >>= 1;
        b >>= 1;
        ++shift;
    }
    while ((a & 1) == 0) a >>= 1;
    do {
        while ((b & 1) == 0) b >>= 1;
        if (a > b) std::swap(a, b);
        b -= a;
    } while (b != 0);
    return a << shift;
}

std::optional<Rational> make_rational(Int128 n, Int128 d) noexcept {
    if (d == 0) return std::nullopt;
    bool negative = (n < 0) != (d < 0);
    UInt128 un = magnitude(n), ud = magnitude(d);
    UInt128 g = gcd128(un, ud);
    if (g > 1) {
        un /= g;
        ud /= g;
    }
    if (un == 0) return Rational(0);
    if (ud > UInt128(max64)) return std::nullopt;
    if (negative ? un > UInt128(max64) + 1 : un > UInt128(max64)) return std::nullopt;
    Int128 num = negative ? -Int128(un) : Int128(un);
    if (num < min64) return std::nullopt;
    // Already in lowest terms with a positive denominator: no further work.
    Rational r;
    r.assign(static_cast<long long>(num), static_cast<long long>(ud));
    return r;
}

std::optional<Rational> add_rationals(const Rational& a, const Rational& b) noexcept {
    return make_rational(Int128(a.numerator()) * b.denominator() + Int128(b.numerator()) * a.denominator(),
                         Int128(a.denominator()) * b.denominator());
}

std::optional<Rational> subtract_rationals(const Rational& a, const Rational& b) noexcept {
    return make_rational(Int128(a.numerator()) * b.denominator() - Int128(b.numerator()) * a.denominator(),
                         Int128(a.denominator()) * b.denominator());
}

std::optional<Rational> multiply_rationals(const Rational& a, const Rational& b) noexcept {
    return make_rational(Int128(a.numerator()) * b.numerator(), Int128(a.denominator()) * b.denominator());
}

std::optional<Rational> divide_rationals(const Rational& a, const Rational& b) noexcept {
    return make_rational(Int128(a.numerator()) * b.denominator(), Int128(a.denominator()) * b.numerator());
}

std::optional<Rational> negate_rational(const Rational& a) noexcept {
    return make_rational(-Int128(a.numerator()), a.denominator());
}

int compare_rationals(const Rational& a, const Rational& b) noexcept {
    Int128 x = Int128(a.numerator()) * b.denominator(), y = Int128(b.numerator()) * a.denominator();
    return x < y ? -1 : x > y ? 1 : 0;
}

void report_integer_overflow(Context& context) { context.error("value-error", "{}", "Integer overflow error"); }

Value rational_result(Context& context, const std::optional<Rational>& r) {
    if (!r) {
        report_integer_overflow(context);
        return {};
    }
    return Value(*r);
}

Complex divide_complex(Complex a, Complex b) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    double c = b.re, d = b.im;
    if (std::isnan(c) || std::isnan(d)) return {nan, nan};
    if (std::fabs(d) < std::fabs(c)) {
        double r = d / c, den = std::fma(r, d, c);
        if (den == 0.0 || std::isnan(den)) return {nan, nan};
        return {(a.re + a.im * r) / den, (a.im - a.re * r) / den};
    }
    if (d == 0.0) return {a.re / c, a.im / c};
    double r = c / d, den = std::fma(r, c, d);
    if (den == 0.0 || std::isnan(den)) return {nan, nan};
    return {(a.re * r + a.im) / den, (a.im * r - a.re) / den};
}

}  // namespace radude::sysml::vm
