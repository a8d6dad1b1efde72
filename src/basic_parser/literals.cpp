#include "radude/basic_parser/literals.hpp"

#include <limits>
#include <system_error>

namespace radude {
namespace {

constexpr std::string_view kEmpty = "empty string";
constexpr std::string_view kInvalid = "invalid argument";
constexpr std::string_view kPartial = "did not consume full string";

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

} // namespace

ConversionResult<std::uint64_t> convert_uint64(std::string_view text) noexcept {
    if (text.empty()) return kEmpty;
    if (!is_digit(text.front())) return kInvalid;
    constexpr std::uint64_t kLimit = std::numeric_limits<std::uint64_t>::max() / 10; // 1844674407370955161
    std::uint64_t value = 0;
    bool overflow = false;
    std::size_t i = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (i < 19 || value < kLimit || (value == kLimit && digit <= 5)) {
            if (!overflow) value = value * 10 + digit;
        } else {
            overflow = true;
        }
    }
    if (overflow) return ConvertedValue<std::uint64_t>{std::numeric_limits<std::uint64_t>::max(), true};
    if (i != text.size()) return kPartial;
    return ConvertedValue<std::uint64_t>{value, false};
}

ConversionResult<std::int64_t> convert_int64(std::string_view text) noexcept {
    if (text.empty()) return kEmpty;
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec == std::errc::invalid_argument) return kInvalid;
    if (ec == std::errc::result_out_of_range) {
        const bool negative = text.front() == '-';
        return ConvertedValue<std::int64_t>{
            negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max(), true};
    }
    if (ec != std::errc{}) return std::string_view("failed to parse string as int64_t");
    if (end != text.data() + text.size()) return kPartial;
    return ConvertedValue<std::int64_t>{value, false};
}

ConversionResult<double> convert_double(std::string_view text, std::chars_format format) noexcept {
    if (text.empty()) return kEmpty;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    if (ec == std::errc::invalid_argument) return kInvalid;
    if (ec == std::errc::result_out_of_range) return ConvertedValue<double>{value, true};
    if (ec != std::errc{}) return std::string_view("failed to parse string as double");
    if (end != text.data() + text.size()) return kPartial;
    return ConvertedValue<double>{value, false};
}

ConversionResult<bool> convert_bool(std::string_view text, BoolCase mode) noexcept {
    struct Words {
        std::string_view yes, no, error;
    };
    static constexpr Words kWords[] = {
        {"true", "false", "failed to parse string as lower case boolean"},
        {"TRUE", "FALSE", "failed to parse string as upper case boolean"},
        {"True", "False", "failed to parse string as title case boolean"},
        {"true", "false", "failed to parse string as any case boolean"},
    };
    const auto& words = kWords[static_cast<std::size_t>(mode) & 3];
    auto equal = [&](std::string_view word) {
        if (text.size() != word.size()) return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (mode == BoolCase::Any && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != word[i]) return false;
        }
        return true;
    };
    if (text.size() == 4 && equal(words.yes)) return ConvertedValue<bool>{true, false};
    if (text.size() == 5 && equal(words.no)) return ConvertedValue<bool>{false, false};
    return words.error;
}

} // namespace radude
