#include <radude/core/rational.hpp>
#include <radude/core/uuid.hpp>

#include <cmath>
#include <string>

namespace radude {

std::optional<Rational> rational_from_real(double x) {
  constexpr double two_pow_63 = 9223372036854775808.0;
  if (!std::isfinite(x) || x >= two_pow_63 || x < -two_pow_63) return std::nullopt;
  if (x == 0) return Rational(0, 1);
  const double magnitude = std::fabs(x);
  if (magnitude < 1 && std::fabs(std::log10(magnitude)) >= 19) return std::nullopt;

  std::string text = fmt::format("{:.16f}", x);
  const std::size_t point = text.find('.');
  std::size_t last = text.find_last_not_of('0');
  if (last == point) last = point - 1;  // no decimals left
  const std::size_t decimals = last > point ? last - point : 0;
  const std::size_t integer_digits = point - (text[0] == '-' ? 1 : 0);
  const std::size_t significant = magnitude >= 1 ? integer_digits + decimals : decimals;
  if (significant > 19) return std::nullopt;

  const double scale = std::pow(10.0, static_cast<double>(decimals));
  const double scaled = std::trunc(x * scale);
  if (scaled >= two_pow_63 || scaled < -two_pow_63) return std::nullopt;
  return Rational(static_cast<long long>(scaled), static_cast<long long>(scale));
}

std::uint64_t uuid_hash(const boost::uuids::uuid& id) noexcept {
  std::uint64_t a = 0, b = 0;
  for (int i = 7; i >= 0; --i) {
    a = (a << 8) | id.data[i];
    b = (b << 8) | id.data[8 + i];
  }
  constexpr std::uint64_t k = 0xD96AAA55;
  std::uint64_t h = (a & 0xFFFFFFFF) * k;
  h = ((h ^ (h >> 16)) + (a >> 32)) * k;
  h = ((h ^ (h >> 16)) + (b & 0xFFFFFFFF)) * k;
  h = ((h ^ (h >> 16)) + (b >> 32)) * k;
  h = (h ^ (h >> 16)) * 0x7DF954AB;
  return h ^ (h >> 16);
}

namespace detail {

void write_uuid(char* out, const boost::uuids::uuid& id) noexcept {
  constexpr char digits[] = "0123456789abcdef";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *out++ = '-';
    *out++ = digits[id.data[i] >> 4];
    *out++ = digits[id.data[i] & 0xF];
  }
}

}  // namespace detail
}  // namespace radude
