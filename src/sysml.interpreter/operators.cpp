#include "radude/sysml.interpreter/operators.hpp"

#include "radude/sysml.interpreter/arithmetic.hpp"

#include <array>
#include <cmath>
#include <complex>

namespace radude::sysml::vm {

namespace {

using T = ValueType;

bool is_numeric(T t) noexcept { return t == T::Integer || t == T::Real || t == T::Complex || t == T::Rational; }
bool is_ordered(T t) noexcept { return t == T::Integer || t == T::Real || t == T::Rational; }

// Rank in the widening order integer < rational < real < complex.
int rank(T t) noexcept {
    switch (t) {
    case T::Integer: return 0;
    case T::Rational: return 1;
    case T::Real: return 2;
    default: return 3;
    }
}
T widest(T a, T b) noexcept { return rank(a) >= rank(b) ? a : b; }

ScalarView view(const Value& v) { return v.scalar_or_zero(); }
double real_of(const Value& v) { return view(v).to_real().value(); }
Complex complex_of(const Value& v) { return view(v).to_complex().value(); }
Rational rational_of(const Value& v) { return view(v).to_rational().value(); }

// ------------------------------------------------------------- logic, equality

Value logic_or(Context&, const Value& a, const Value& b) { return Value(a.get<bool>() || b.get<bool>()); }
Value logic_xor(Context&, const Value& a, const Value& b) { return Value(a.get<bool>() != b.get<bool>()); }
Value logic_and(Context&, const Value& a, const Value& b) { return Value(a.get<bool>() && b.get<bool>()); }
Value logic_not(Context&, const Value& a, const Value&) { return Value(!a.get<bool>()); }
Value equals(Context&, const Value& a, const Value& b) { return Value(a == b); }
Value not_equals(Context&, const Value& a, const Value& b) { return Value(!(a == b)); }

// ---------------------------------------------------------------- comparison

// -1, 0, 1, or 2 when unordered (a NaN).
int compare(const Value& a, const Value& b) {
    if (a.is_string()) {
        auto x = a.string(), y = b.string();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.is_real() || b.is_real()) {
        double x = real_of(a), y = real_of(b);
        if (std::isnan(x) || std::isnan(y)) return 2;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.is_integer() && b.is_integer()) {
        auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return compare_rationals(rational_of(a), rational_of(b));
}

template <unsigned Code>
Value compare_op(Context&, const Value& a, const Value& b) {
    int c = compare(a, b);
    if (c == 2) return Value(false);
    if constexpr (Code == op::Less) return Value(c < 0);
    if constexpr (Code == op::LessEqual) return Value(c <= 0);
    if constexpr (Code == op::Greater) return Value(c > 0);
    return Value(c >= 0);
}

// --------------------------------------------------------------------- range

Value make_range(Context&, const Value& a, const Value& b) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    if (a.is_infinity()) return Value::unbounded_range(a.get<Infinity>().positive ? max : min);
    auto first = a.get<std::int64_t>();
    if (b.is_infinity()) return Value::unbounded_range(first);
    auto last = b.get<std::int64_t>();
    return Value::range(first, last == max ? last : last + 1);
}

// ---------------------------------------------------------------- arithmetic

template <unsigned Code>
Value integer_arith(Context& context, std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    bool overflow = false;
    if constexpr (Code == op::Plus) overflow = __builtin_add_overflow(a, b, &r);
    if constexpr (Code == op::Minus) overflow = __builtin_sub_overflow(a, b, &r);
    if constexpr (Code == op::Multiply) overflow = __builtin_mul_overflow(a, b, &r);
    if constexpr (Code == op::Divide) {
        if (b == 0) {
            context.error("value-error", "{}", "Division by zero error");
            return {};
        }
        return rational_result(context, divide_rationals(Rational(a), Rational(b)));
    }
    if (overflow) {
        report_integer_overflow(context);
        return {};
    }
    return Value(r);
}

template <unsigned Code>
Value rational_arith(Context& context, const Rational& a, const Rational& b) {
    if constexpr (Code == op::Plus) return rational_result(context, add_rationals(a, b));
    if constexpr (Code == op::Minus) return rational_result(context, subtract_rationals(a, b));
    if constexpr (Code == op::Multiply) return rational_result(context, multiply_rationals(a, b));
    if (b.numerator() == 0) {
        context.error("value-error", "{}", "Division by zero error");
        return {};
    }
    return rational_result(context, divide_rationals(a, b));
}

template <unsigned Code>
double real_arith(double a, double b) {
    if constexpr (Code == op::Plus) return a + b;
    if constexpr (Code == op::Minus) return a - b;
    if constexpr (Code == op::Multiply) return a * b;
    return a / b;
}

template <unsigned Code>
Value complex_arith(const Value& left, const Value& right) {
    Complex a = complex_of(left), b = complex_of(right);
    if constexpr (Code == op::Plus) return Value(Complex{a.re + b.re, a.im + b.im});
    if constexpr (Code == op::Minus) return Value(Complex{a.re - b.re, a.im - b.im});
    if constexpr (Code == op::Multiply) {
        if (!right.is_complex()) return Value(Complex{a.re * b.re, a.im * b.re});
        if (!left.is_complex()) return Value(Complex{a.re * b.re, a.re * b.im});
        return Value(Complex{std::fma(a.re, b.re, -(a.im * b.im)), std::fma(a.re, b.im, b.re * a.im)});
    }
    if (!right.is_complex()) return Value(Complex{a.re / b.re, a.im / b.re});
    return Value(divide_complex(a, b));
}

template <unsigned Code>
Value arith(Context& context, const Value& a, const Value& b) {
    if constexpr (Code == op::Plus) {
        if (a.is_string()) return Value(std::string(a.string()) + std::string(b.string()));
    }
    if (b.is_null()) {  // unary plus or minus
        if constexpr (Code == op::Plus) return a;
        switch (a.tag()) {
        case 0: {
            std::int64_t r = 0;
            if (__builtin_sub_overflow(std::int64_t{0}, a.get<std::int64_t>(), &r)) {
                report_integer_overflow(context);
                return {};
            }
            return Value(r);
        }
        case 1: return Value(-a.get<double>());
        case 7: return Value(Complex{-a.get<Complex>().re, -a.get<Complex>().im});
        default: return rational_result(context, negate_rational(a.get<Rational>()));
        }
    }
    T kind = widest(a.type(), b.type());
    switch (kind) {
    case T::Integer: return integer_arith<Code>(context, a.get<std::int64_t>(), b.get<std::int64_t>());
    case T::Rational: return rational_arith<Code>(context, rational_of(a), rational_of(b));
    case T::Real: return Value(real_arith<Code>(real_of(a), real_of(b)));
    default: return complex_arith<Code>(a, b);
    }
}

Value modulo(Context& context, const Value& a, const Value& b) {
    auto x = a.get<std::int64_t>(), y = b.get<std::int64_t>();
    if (y == 0) {
        context.error("value-error", "{}", "Modulo by zero error");
        return {};
    }
    if (y == -1) return Value(std::int64_t{0});
    return Value(x % y);
}

Value power(Context&, const Value& a, const Value& b) {
    if (!a.is_complex() && !b.is_complex()) return Value(std::pow(real_of(a), real_of(b)));
    std::complex<double> r;
    if (a.is_complex() && b.is_complex()) {
        auto x = a.get<Complex>(), y = b.get<Complex>();
        r = std::pow(std::complex<double>(x.re, x.im), std::complex<double>(y.re, y.im));
    } else if (a.is_complex()) {
        auto x = a.get<Complex>();
        r = std::pow(std::complex<double>(x.re, x.im), real_of(b));
    } else {
        auto y = b.get<Complex>();
        r = std::pow(real_of(a), std::complex<double>(y.re, y.im));
    }
    return Value(Complex{r.real(), r.imag()});
}

// --------------------------------------------------------------------- table

struct Entry {
    OperatorFn fn = nullptr;
    std::uint8_t result = 255;
};

using Table = std::array<Entry, operator_count * 169>;

std::size_t index_of(unsigned code, unsigned l, unsigned r) { return code * 169 + l * 13 + r; }

Table build_table() {
    Table t{};
    auto set = [&](unsigned code, T l, T r, OperatorFn fn, T result) {
        t[index_of(code, unsigned(l), unsigned(r))] = Entry{fn, static_cast<std::uint8_t>(result)};
    };
    set(op::Or, T::Bool, T::Bool, &logic_or, T::Bool);
    set(op::Xor, T::Bool, T::Bool, &logic_xor, T::Bool);
    set(op::And, T::Bool, T::Bool, &logic_and, T::Bool);
    set(op::Not, T::Bool, T::Null, &logic_not, T::Bool);
    for (unsigned l = 0; l < value_type_count; ++l)
        for (unsigned r = 0; r < value_type_count; ++r) {
            for (unsigned code : {op::Equals, op::Same}) set(code, T(l), T(r), &equals, T::Bool);
            for (unsigned code : {op::NotEquals, op::NotSame}) set(code, T(l), T(r), &not_equals, T::Bool);
            T lt = T(l), rt = T(r);
            if (is_ordered(lt) && is_ordered(rt)) {
                set(op::Less, lt, rt, &compare_op<op::Less>, T::Bool);
                set(op::LessEqual, lt, rt, &compare_op<op::LessEqual>, T::Bool);
                set(op::Greater, lt, rt, &compare_op<op::Greater>, T::Bool);
                set(op::GreaterEqual, lt, rt, &compare_op<op::GreaterEqual>, T::Bool);
            }
            if (is_numeric(lt) && is_numeric(rt)) {
                T kind = widest(lt, rt);
                set(op::Plus, lt, rt, &arith<op::Plus>, kind);
                set(op::Minus, lt, rt, &arith<op::Minus>, kind);
                set(op::Multiply, lt, rt, &arith<op::Multiply>, kind);
                set(op::Divide, lt, rt, &arith<op::Divide>,
                    lt == T::Integer && rt == T::Integer ? T::Rational : kind);
                T power_kind = lt == T::Complex || rt == T::Complex ? T::Complex : T::Real;
                set(op::Power, lt, rt, &power, power_kind);
                set(op::Caret, lt, rt, &power, power_kind);
            }
        }
    for (T t : {T::Integer, T::Real, T::Complex, T::Rational}) {
        set(op::Plus, t, T::Null, &arith<op::Plus>, t);
        set(op::Minus, t, T::Null, &arith<op::Minus>, t);
    }
    for (unsigned code : {op::Less, op::LessEqual, op::Greater, op::GreaterEqual})
        set(code, T::String, T::String, t[index_of(code, 0, 0)].fn, T::Bool);
    set(op::Plus, T::String, T::String, &arith<op::Plus>, T::String);
    set(op::Modulo, T::Integer, T::Integer, &modulo, T::Integer);
    set(op::Range, T::Integer, T::Integer, &make_range, T::Range);
    set(op::Range, T::Integer, T::Infinity, &make_range, T::Range);
    set(op::Range, T::Infinity, T::Infinity, &make_range, T::Range);
    return t;
}

const Table& table() {
    static const Table t = build_table();
    return t;
}

const Entry* entry(unsigned code, ValueType l, ValueType r) noexcept {
    if (code >= operator_count || unsigned(l) >= value_type_count || unsigned(r) >= value_type_count) return nullptr;
    const Entry& e = table()[index_of(code, unsigned(l), unsigned(r))];
    return e.fn != nullptr ? &e : nullptr;
}

}  // namespace

std::string_view operator_name(unsigned code) noexcept {
    static constexpr std::string_view names[] = {
        "if", "??", "implies", "or", "|",  "xor", "and", "&", "==", "===", "!=", "!==", "istype",
        "hastype", "@", "@@", "as", "meta", "<", "<=", ">", ">=", "..", "+", "-", "*", "/", "%",
        "**", "^", "~", "not", "all", "[", ",", "#", ".", "collect", ".?"};
    return code < std::size(names) ? names[code] : std::string_view("unknown");
}

OperatorFn find_operator(unsigned code, ValueType left, ValueType right) noexcept {
    auto* e = entry(code, left, right);
    return e != nullptr ? e->fn : nullptr;
}

std::optional<ValueType> operator_result_type(unsigned code, ValueType left, ValueType right) noexcept {
    auto* e = entry(code, left, right);
    if (e == nullptr) return std::nullopt;
    return static_cast<ValueType>(e->result);
}

bool apply_operator(Context& context, unsigned code, const Value& left, const Value& right, Value& result) {
    auto fn = find_operator(code, left.type(), right.type());
    if (fn == nullptr) return false;
    result = fn(context, left, right);
    return true;
}

}  // namespace radude::sysml::vm
