#pragma once

// Strict conversions of literal token texts to values.
//
// The whole text must be consumed. A value that does not fit is not an error:
// the result holds the saturated value with `truncated` set, so that callers
// can warn and still build a model.

#include <charconv>
#include <cstdint>
#include <string_view>
#include <variant>

namespace radude {

template <class T>
struct ConvertedValue {
    T value{};
    bool truncated = false;
    friend bool operator==(const ConvertedValue&, const ConvertedValue&) = default;
};

/// Either a value or an error text with static lifetime.
template <class T>
using ConversionResult = std::variant<ConvertedValue<T>, std::string_view>;

enum class BoolCase : std::uint8_t { Lower = 0, Upper = 1, Title = 2, Any = 3 };

ConversionResult<std::uint64_t> convert_uint64(std::string_view text) noexcept;
ConversionResult<std::int64_t> convert_int64(std::string_view text) noexcept;
ConversionResult<double> convert_double(std::string_view text, std::chars_format format) noexcept;
ConversionResult<bool> convert_bool(std::string_view text, BoolCase mode) noexcept;

} // namespace radude
