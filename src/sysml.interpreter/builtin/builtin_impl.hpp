#pragma once
// What the entry functions hand the implementations of the built-ins: every
// argument slot (an empty slot reads as null) and, for typed parameters, the
// converted argument.

#include "radude/sysml.interpreter/arithmetic.hpp"
#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.interpreter/context.hpp"

#include <array>

namespace radude::sysml::vm::builtin {

struct Args {
    std::array<const Value*, 3> slot{};
    std::array<std::int64_t, 3> integer{};
    std::array<double, 3> real{};
    std::array<Rational, 3> rational{};
    std::array<std::string_view, 3> string{};
    std::array<bool, 3> given{};

    [[nodiscard]] const Value& operator[](std::size_t i) const;
};

using Impl = Value (*)(Context&, const Args&);

// Conversions and text.
Value to_string(Context&, const Args&);
Value to_boolean(Context&, const Args&);
Value to_complex(Context&, const Args&);
Value to_rational(Context&, const Args&);
Value to_real(Context&, const Args&);
Value to_integer(Context&, const Args&);
Value to_natural(Context&, const Args&);
Value length(Context&, const Args&);
Value substring(Context&, const Args&);

// Arithmetic.
Value rect(Context&, const Args&);
Value polar(Context&, const Args&);
Value re(Context&, const Args&);
Value im(Context&, const Args&);
Value is_zero(Context&, const Args&);
Value is_unit(Context&, const Args&);
Value abs(Context&, const Args&);
Value arg(Context&, const Args&);
Value rat(Context&, const Args&);
Value numer(Context&, const Args&);
Value denom(Context&, const Args&);
Value gcd(Context&, const Args&);
Value sqrt(Context&, const Args&);
Value floor(Context&, const Args&);
Value round(Context&, const Args&);
Value deg(Context&, const Args&);
Value rad(Context&, const Args&);
Value sin(Context&, const Args&);
Value cos(Context&, const Args&);
Value tan(Context&, const Args&);
Value cot(Context&, const Args&);
Value arcsin(Context&, const Args&);
Value arccos(Context&, const Args&);
Value arctan(Context&, const Args&);
Value unit_bounded_real(Context&, const Args&);
Value max(Context&, const Args&);
Value min(Context&, const Args&);
Value sum(Context&, const Args&);
Value product(Context&, const Args&);
Value sum0(Context&, const Args&);
Value product1(Context&, const Args&);

// Sequences.
Value size(Context&, const Args&);
Value is_empty(Context&, const Args&);
Value not_empty(Context&, const Args&);
Value all_true(Context&, const Args&);
Value any_true(Context&, const Args&);
Value includes(Context&, const Args&);
Value excludes(Context&, const Args&);
Value includes_only(Context&, const Args&);
Value equals(Context&, const Args&);
Value union_(Context&, const Args&);
Value intersection(Context&, const Args&);
Value excluding(Context&, const Args&);
Value including_at(Context&, const Args&);
Value excluding_at(Context&, const Args&);
Value subsequence(Context&, const Args&);
Value head(Context&, const Args&);
Value tail(Context&, const Args&);
Value last(Context&, const Args&);

// Higher order.
Value collect(Context&, const Args&);
Value select(Context&, const Args&);
Value select_one(Context&, const Args&);
Value reject(Context&, const Args&);
Value reduce(Context&, const Args&);
Value for_all(Context&, const Args&);
Value exists(Context&, const Args&);
Value minimize(Context&, const Args&);
Value maximize(Context&, const Args&);

/// The comparison of two data values behind `max`, `min`, `minimize` and
/// `maximize`: the first when it compares as asked (+1 greater, -1 less),
/// else the second; a non-data value is reported and gives null.
Value compare_data(Context& context, const Value& x, const Value& y, int direction);

/// Number parsers: the value or the parser's message.
expected<double, std::string_view> parse_double(std::string_view text) noexcept;
expected<std::int64_t, std::string_view> parse_int64(std::string_view text) noexcept;
expected<std::uint64_t, std::string_view> parse_uint64(std::string_view text) noexcept;

}  // namespace radude::sysml::vm::builtin
