#pragma once
// Exact fractions from reals, and their text form ("25/2", or "3" when the
// denominator is 1).

#include <optional>

#include <boost/rational.hpp>
#include <fmt/format.h>

namespace radude {

using Rational = boost::rational<long long>;

// The fraction that the real's 16-decimal text spells, reduced; nothing for
// NaN, infinities, values outside the 64-bit range, magnitudes of 1e-19 and
// below, and texts of more than 19 significant digits.
std::optional<Rational> rational_from_real(double x);

}  // namespace radude

template <>
struct fmt::formatter<radude::Rational> {
  constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
  template <typename FormatContext>
  auto format(const radude::Rational& value, FormatContext& ctx) const {
    auto out = fmt::format_to(ctx.out(), "{}", value.numerator());
    if (value.denominator() != 1) out = fmt::format_to(out, "/{}", value.denominator());
    return out;
  }
};
