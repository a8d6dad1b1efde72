// Arithmetic built-ins: complex numbers, rationals, rounding, trigonometry,
// comparison of data values and the accumulation of sequences. Integer
// results that leave the 64-bit range are reported, never wrapped.

#include "builtin/builtin_impl.hpp"

#include <cmath>
#include <numbers>

namespace radude::sysml::vm::builtin {

namespace {

constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();

// The complex view of a number argument, or the cast report.
std::optional<Complex> complex_view(Context& context, const Value& x) {
    auto s = x.as_scalar();
    if (s && s->is_number()) return s->to_complex().value();
    context.error_cast("type-error", CastError{x.type(), ValueType::Complex});
    return std::nullopt;
}

std::int64_t saturate(double r) {
    if (std::isnan(r)) return 0;
    if (r >= 9223372036854775808.0) return int_max;
    if (r < -9223372036854775808.0) return int_min;
    return static_cast<std::int64_t>(r);
}

Value unit_value(Context& context, std::string_view name, double x, double (*f)(double)) {
    if (!(std::fabs(x) <= 1.0)) {
        context.error("value-error", "`{}` expected a unit value but got {}", name, format_real(x));
        return Value(0.0);
    }
    return Value(f != nullptr ? f(x) : x);
}

}  // namespace

Value rect(Context&, const Args& a) { return Value(Complex{a.real[0], a.real[1]}); }

Value polar(Context&, const Args& a) {
    double r = a.real[0], t = a.real[1];
    Complex c;
    if (std::isfinite(r) && r != 0.0) {
        c = {r * std::cos(t), r * std::sin(t)};
    } else {
        double m = std::fabs(r);
        if (std::isinf(t) || std::isnan(t))
            c = std::isinf(m) ? Complex{m, std::sin(t)} : Complex{m, std::copysign(m, t)};
        else if (t == 0.0)
            c = {m, t};
        else
            c = {m * std::cos(t), m * std::sin(t)};
        if (std::signbit(r)) c = {-c.re, -c.im};
    }
    return Value(c);
}

Value re(Context& context, const Args& a) {
    auto c = complex_view(context, a[0]);
    return Value(c ? c->re : 0.0);
}

Value im(Context& context, const Args& a) {
    auto c = complex_view(context, a[0]);
    return Value(c ? c->im : 0.0);
}

Value is_zero(Context& context, const Args& a) {
    auto c = complex_view(context, a[0]);
    return Value(c && c->re == 0.0 && c->im == 0.0);
}

Value is_unit(Context& context, const Args& a) {
    auto c = complex_view(context, a[0]);
    if (!c) return Value(false);
    if (a[0].is_complex()) return Value(std::hypot(c->re, c->im) == 1.0);
    return Value(std::fabs(c->re) == 1.0);
}

Value abs(Context& context, const Args& a) {
    const Value& x = a[0];
    switch (x.tag()) {
    case 0:
        if (x.get<std::int64_t>() == int_min) {
            report_integer_overflow(context);
            return {};
        }
        return Value(x.get<std::int64_t>() < 0 ? -x.get<std::int64_t>() : x.get<std::int64_t>());
    case 1: return Value(std::fabs(x.get<double>()));
    case 3: return Value(Infinity{true});
    case 7: return Value(std::hypot(x.get<Complex>().re, x.get<Complex>().im));
    case 8: {
        auto& q = x.get<Rational>();
        return rational_result(context, make_rational(q.numerator() < 0 ? -Int128(q.numerator()) : q.numerator(),
                                                      q.denominator()));
    }
    default: context.error("type-error", "Expected a numerical type but got {}", x.type()); return {};
    }
}

Value arg(Context& context, const Args& a) {
    auto c = complex_view(context, a[0]);
    if (!c || c->im == 0.0) return Value(0.0);
    return Value(std::atan2(c->im, c->re));
}

Value rat(Context& context, const Args& a) {
    if (a.integer[1] == 0) {
        context.error("value-error", "{}", "Argument `y` cannot be 0");
        return Value(std::int64_t{0});
    }
    return rational_result(context, make_rational(a.integer[0], a.integer[1]));
}

Value numer(Context&, const Args& a) { return Value(static_cast<std::int64_t>(a.rational[0].numerator())); }
Value denom(Context&, const Args& a) { return Value(static_cast<std::int64_t>(a.rational[0].denominator())); }

Value gcd(Context& context, const Args& a) {
    const Rational &x = a.rational[0], &y = a.rational[1];
    auto magnitude = [](Int128 v) { return v < 0 ? UInt128(0) - UInt128(v) : UInt128(v); };
    if (x.denominator() == 1 && y.denominator() == 1) {
        UInt128 g = gcd128(magnitude(x.numerator()), magnitude(y.numerator()));
        return rational_result(context, make_rational(Int128(g), 1));
    }
    Int128 ps = Int128(x.numerator()) * y.denominator(), rq = Int128(y.numerator()) * x.denominator();
    UInt128 g = gcd128(magnitude(ps), magnitude(rq));
    return rational_result(context, make_rational(Int128(g), Int128(x.denominator()) * y.denominator()));
}

Value sqrt(Context&, const Args& a) { return Value(std::sqrt(a.real[0])); }
Value floor(Context&, const Args& a) { return Value(saturate(std::floor(a.real[0]))); }
Value round(Context&, const Args& a) { return Value(saturate(std::round(a.real[0]))); }
Value deg(Context&, const Args& a) { return Value(a.real[0] * 57.29577951308232); }
Value rad(Context&, const Args& a) { return Value(a.real[0] * 0.017453292519943295); }
Value sin(Context&, const Args& a) { return Value(std::sin(a.real[0])); }
Value cos(Context&, const Args& a) { return Value(std::cos(a.real[0])); }
Value tan(Context&, const Args& a) { return Value(std::tan(a.real[0])); }
Value arctan(Context&, const Args& a) { return Value(std::atan(a.real[0])); }

Value cot(Context& context, const Args& a) {
    double t = std::tan(a.real[0]);
    if (t == 0.0) {
        context.error("value-error", "`cot` is undefined for angle {}", format_real(a.real[0]));
        return Value(0.0);
    }
    return Value(1.0 / t);
}

Value arcsin(Context& context, const Args& a) {
    return unit_value(context, "arcsin", a.real[0], [](double x) { return std::asin(x); });
}
Value arccos(Context& context, const Args& a) {
    return unit_value(context, "arccos", a.real[0], [](double x) { return std::acos(x); });
}
Value unit_bounded_real(Context& context, const Args& a) {
    return unit_value(context, "UnitBoundedReal", a.real[0], nullptr);
}

Value compare_data(Context& context, const Value& x, const Value& y, int direction) {
    auto is_data_number = [](const Value& v) { return v.is_integer() || v.is_real() || v.is_infinity() || v.is_rational(); };
    int c = 0;
    if (is_data_number(x)) {
        if (!is_data_number(y)) {
            context.error("type-error", "Argument `y` expected a data value but got {}", y);
            return {};
        }
        double p = x.as_scalar()->to_real().value(), q = y.as_scalar()->to_real().value();
        c = p > q ? 1 : p < q ? -1 : 0;  // NaN compares as a tie
    } else if (x.is_string() && y.is_string()) {
        c = x.string() > y.string() ? 1 : x.string() < y.string() ? -1 : 0;
    } else {
        context.error("type-error", "Argument `x` expected a data value but got {}", x);
        return {};
    }
    return c == direction ? x : y;
}

Value max(Context& context, const Args& a) { return compare_data(context, a[0], a[1], 1); }
Value min(Context& context, const Args& a) { return compare_data(context, a[0], a[1], -1); }

namespace {

enum class NumericKind { Complex = 0, Real = 1, Rational = 2, Integer = 3 };

template <bool Sum>
Value accumulate_range(Context& context, const Range& r) {
    if (!r.bounded) {
        context.error("value-error", "{}", "cannot accumulate unbounded range");
        return {};
    }
    if (r.end <= r.start) return Value(std::int64_t{Sum ? 0 : 1});
    Int128 count = Int128(r.end) - r.start;
    if constexpr (Sum) {
        Int128 total = count * r.start + count * (count - 1) / 2;
        if (total > int_max || total < int_min) {
            report_integer_overflow(context);
            return {};
        }
        return Value(static_cast<std::int64_t>(total));
    } else {
        std::int64_t product = 1;
        for (std::int64_t i = r.start; i < r.end; ++i) {
            if (i == 0) return Value(std::int64_t{0});
            if (__builtin_mul_overflow(product, i, &product)) {
                report_integer_overflow(context);
                return {};
            }
        }
        return Value(product);
    }
}

template <bool Sum>
Value accumulate_array(Context& context, std::span<const Value> items) {
    NumericKind k = NumericKind::Integer;
    for (auto& i : items) {
        switch (i.tag()) {
        case 0: break;
        case 8: k = std::min(k, NumericKind::Rational); break;
        case 1: k = std::min(k, NumericKind::Real); break;
        case 7: k = NumericKind::Complex; break;
        default: context.error("type-error", "{}", "expected scalar value(s)"); return {};
        }
    }
    switch (k) {
    case NumericKind::Integer: {
        std::int64_t acc = Sum ? 0 : 1;
        for (auto& i : items) {
            bool overflow = Sum ? __builtin_add_overflow(acc, i.get<std::int64_t>(), &acc)
                                : __builtin_mul_overflow(acc, i.get<std::int64_t>(), &acc);
            if (overflow) {
                report_integer_overflow(context);
                return {};
            }
        }
        return Value(acc);
    }
    case NumericKind::Rational: {
        std::optional<Rational> acc = Rational(Sum ? 0 : 1);
        for (auto& i : items) {
            Rational q = i.as_scalar()->to_rational().value();
            acc = Sum ? add_rationals(*acc, q) : multiply_rationals(*acc, q);
            if (!acc) break;
        }
        return rational_result(context, acc);
    }
    case NumericKind::Real: {
        double acc = Sum ? 0.0 : 1.0;
        for (auto& i : items) {
            double r = i.as_scalar()->to_real().value();
            acc = Sum ? acc + r : acc * r;
        }
        return Value(acc);
    }
    default: {
        Complex acc{Sum ? 0.0 : 1.0, 0.0};
        for (auto& i : items) {
            Complex c = i.as_scalar()->to_complex().value();
            acc = Sum ? Complex{acc.re + c.re, acc.im + c.im}
                      : Complex{acc.re * c.re - acc.im * c.im, acc.re * c.im + acc.im * c.re};
        }
        return Value(acc);
    }
    }
}

template <bool Sum>
Value accumulate(Context& context, const Value& x) {
    switch (x.tag()) {
    case 0:
    case 1:
    case 7:
    case 8: return x;
    case 9: return Value(std::int64_t{Sum ? 0 : 1});
    case 10: return accumulate_range<Sum>(context, x.get<Range>());
    case 11: return accumulate_array<Sum>(context, x.get<Array>().items);
    case 2: context.error("type-error", "{}", "expected scalar value but got bool"); return {};
    case 3: context.error("type-error", "{}", "expected scalar value but got infinity"); return {};
    case 4: context.error("type-error", "{}", "expected scalar value but got string"); return {};
    default: context.error("type-error", "{}", "expected scalar value but got element"); return {};
    }
}

}  // namespace

Value sum(Context& context, const Args& a) { return accumulate<true>(context, a[0]); }
Value product(Context& context, const Args& a) { return accumulate<false>(context, a[0]); }

Value sum0(Context& context, const Args& a) {
    auto s = a[1].as_scalar();
    auto r = s ? s->to_real() : expected<double, CastError>(unexpected(CastError{a[1].type(), ValueType::Real}));
    if (!r) {
        context.error_cast("type-error", r.error());
        return {};
    }
    if (!(*r == 0.0) || a[1].is_infinity()) {
        context.error("value-error", "Expected `zero` to be 0, instead got {}", format_real(*r));
        return {};
    }
    if (a[0].is_null()) return a[1];
    return accumulate<true>(context, a[0]);
}

Value product1(Context& context, const Args& a) {
    auto s = a[1].as_scalar();
    auto r = s ? s->to_real() : expected<double, CastError>(unexpected(CastError{a[1].type(), ValueType::Real}));
    if (!r) {
        context.error_cast("type-error", r.error());
        return {};
    }
    if (std::fabs(*r) != 1.0) {
        context.error("value-error", "Expected `one` to be unit, instead got {}", format_real(*r));
        return {};
    }
    if (a[0].is_null()) return a[1];
    return accumulate<false>(context, a[0]);
}

}  // namespace radude::sysml::vm::builtin
