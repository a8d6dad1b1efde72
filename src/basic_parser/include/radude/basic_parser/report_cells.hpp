#pragma once

// The cells of the check command's report table and summary line: a number
// or an index that prints a placeholder when it has no value to show, and a
// count followed by its noun in the singular or the plural. Each formats with
// the field's own format options (width, alignment, fill, precision).

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace radude {

/// A value that prints `placeholder` instead of zero.
struct NumberCell {
    double value = 0;
    std::string_view placeholder = "-";
};

/// An index that prints `placeholder` when absent.
struct IndexCell {
    std::optional<std::uint32_t> value;
    std::string_view placeholder = "-";
};

/// "1 error", "0 warnings": the count, a blank, then the singular noun for
/// exactly one and the plural otherwise.
struct CountedNoun {
    std::uint64_t count = 0;
    std::string_view singular;
    std::string_view plural;
};

namespace detail {

// Formats a value with the field's format options, or the placeholder text
// with the same width, alignment and fill.
template <class T>
struct PlaceholderFormatter {
    fmt::formatter<T> value;
    fmt::formatter<std::string_view> text;

    constexpr auto parse(fmt::format_parse_context& ctx) {
        auto copy = ctx;
        auto end = value.parse(ctx);
        // The placeholder takes the width, alignment and fill of the field;
        // a precision or type letter meant for the number does not apply.
        std::string_view spec(copy.begin(), static_cast<std::size_t>(end - copy.begin()));
        const auto cut = spec.find_first_of(".df");
        fmt::format_parse_context text_ctx(spec.substr(0, cut));
        text.parse(text_ctx);
        return end;
    }
};

} // namespace detail
} // namespace radude

template <>
struct fmt::formatter<radude::NumberCell> : radude::detail::PlaceholderFormatter<double> {
    auto format(const radude::NumberCell& cell, fmt::format_context& ctx) const {
        if (cell.value == 0) return text.format(cell.placeholder, ctx);
        return value.format(cell.value, ctx);
    }
};

template <>
struct fmt::formatter<radude::IndexCell> : radude::detail::PlaceholderFormatter<std::uint32_t> {
    auto format(const radude::IndexCell& cell, fmt::format_context& ctx) const {
        if (!cell.value) return text.format(cell.placeholder, ctx);
        return value.format(*cell.value, ctx);
    }
};

template <>
struct fmt::formatter<radude::CountedNoun> : fmt::formatter<std::uint64_t> {
    auto format(const radude::CountedNoun& noun, fmt::format_context& ctx) const {
        auto out = fmt::formatter<std::uint64_t>::format(noun.count, ctx);
        return fmt::format_to(out, " {}", noun.count == 1 ? noun.singular : noun.plural);
    }
};
