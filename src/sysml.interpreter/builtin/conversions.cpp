// Conversions between value kinds, the number parsers they use, and the
// string built-ins.

#include "builtin/builtin_impl.hpp"

#include "radude/core/text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace radude::sysml::vm::builtin {

namespace {

constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();

bool whole_below_2_63(double r) { return std::floor(r) == r && std::fabs(r) < 9223372036854775808.0; }

// "inf", "infinity", "nan" and "nan(chars)" in any letter case.
std::optional<double> parse_special(std::string_view t) {
    bool negative = !t.empty() && t[0] == '-';
    if (negative) t.remove_prefix(1);
    std::string lower;
    for (char c : t) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    double sign = negative ? -1.0 : 1.0;
    if (lower == "inf" || lower == "infinity") return sign * std::numeric_limits<double>::infinity();
    if (lower == "nan") return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    if (lower.size() > 5 && lower.starts_with("nan(") && lower.back() == ')') {
        for (char c : std::string_view(lower).substr(4, lower.size() - 5))
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return std::nullopt;
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
    }
    return std::nullopt;
}

}  // namespace

expected<double, std::string_view> parse_double(std::string_view text) noexcept {
    if (text.empty()) return unexpected(std::string_view("empty string"));
    if (auto special = parse_special(text)) return *special;
    double value = 0.0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::invalid_argument) return unexpected(std::string_view("invalid argument"));
    if (r.ec == std::errc::result_out_of_range) {
        // Too large gives the infinity of its sign, too small a zero.
        std::string copy(text.substr(0, static_cast<std::size_t>(r.ptr - text.data())));
        value = std::strtod(copy.c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        return unexpected(std::string_view("failed to parse string as double"));
    }
    if (r.ptr != text.data() + text.size()) return unexpected(std::string_view("did not consume full string"));
    return value;
}

expected<std::int64_t, std::string_view> parse_int64(std::string_view text) noexcept {
    if (text.empty()) return unexpected(std::string_view("empty string"));
    std::int64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::invalid_argument) return unexpected(std::string_view("invalid argument"));
    if (r.ec == std::errc::result_out_of_range)
        value = text[0] == '-' ? int_min : int_max;
    else if (r.ec != std::errc())
        return unexpected(std::string_view("failed to parse string as int64_t"));
    if (r.ptr != text.data() + text.size()) return unexpected(std::string_view("did not consume full string"));
    return value;
}

expected<std::uint64_t, std::string_view> parse_uint64(std::string_view text) noexcept {
    if (text.empty()) return unexpected(std::string_view("empty string"));
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return unexpected(std::string_view("invalid argument"));
    std::uint64_t value = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec == std::errc::result_out_of_range) value = std::numeric_limits<std::uint64_t>::max();
    if (r.ptr != text.data() + text.size()) return unexpected(std::string_view("did not consume full string"));
    return value;
}

Value to_string(Context&, const Args& a) {
    const Value& x = a[0];
    if (x.is_string()) return x;
    return Value(vm::to_string(x));
}

Value to_boolean(Context& context, const Args& a) {
    std::string_view s = a.string[0];
    if (s == "true") return Value(true);
    if (s == "false") return Value(false);
    context.error("value-error", "Expected `true` or `false` but got {}", quote_string(s));
    return Value(false);
}

Value to_complex(Context& context, const Args& a) {
    std::string_view s = a.string[0];
    constexpr std::string_view shape_message =
        "Invalid complex number string, expected `<number>` or `(<number>, <number>)`";
    bool opens = !s.empty() && s.front() == '(';
    bool closes = !s.empty() && s.back() == ')';
    if (opens || closes) {
        if (!(opens && closes) || s.size() < 2) {
            context.error_text("value-error", shape_message);
            return Value(0.0);
        }
        std::string_view inner = s.substr(1, s.size() - 2);
        auto comma = inner.find(',');
        if (comma == std::string_view::npos || inner.find(',', comma + 1) != std::string_view::npos) {
            context.error_text("value-error", shape_message);
            return Value(0.0);
        }
        auto re_part = parse_double(radude::trim(inner.substr(0, comma)));
        if (!re_part) {
            context.error("value-error", "Could not parse real part: {}", re_part.error());
            return Value(0.0);
        }
        auto im_part = parse_double(radude::trim(inner.substr(comma + 1)));
        if (!im_part) {
            context.error("value-error", "Could not parse imaginary part: {}", im_part.error());
            return Value(0.0);
        }
        return Value(Complex{*re_part, *im_part});
    }
    auto r = parse_double(s);
    if (!r) {
        context.error("value-error", "Could not parse rational: {}", r.error());
        return Value(0.0);
    }
    return Value(*r);
}

Value to_real(Context& context, const Args& a) {
    const Value& x = a[0];
    if (x.is_string()) {
        auto r = parse_double(x.string());
        if (!r) {
            context.error_text("value-error", r.error());
            return Value(0.0);
        }
        return Value(*r);
    }
    if (x.is_integer() || x.is_real() || x.is_infinity() || x.is_rational())
        return Value(x.as_scalar()->to_real().value());
    context.error("type-error", "Expected a string or a scalar value, but got {}", x);
    return Value(0.0);
}

Value to_integer(Context& context, const Args& a) {
    const Value& x = a[0];
    if (x.is_string()) {
        auto r = parse_int64(x.string());
        if (!r) {
            context.error_text("value-error", r.error());
            return Value(std::int64_t{0});
        }
        return Value(*r);
    }
    if (x.is_integer() || x.is_infinity() || (x.is_real() && whole_below_2_63(x.get<double>())))
        return Value(x.as_scalar()->to_integer().value());
    context.error("type-error", "Expected a string or an integer scalar value, but got {}", x);
    return Value(std::int64_t{0});
}

Value to_natural(Context& context, const Args& a) {
    const Value& x = a[0];
    if (x.is_integer()) {
        if (x.get<std::int64_t>() >= 0) return x;
        context.error("value-error", "{}", "Cannot convert a negative integer to Natural");
        return Value(std::int64_t{0});
    }
    if (x.is_string()) {
        auto r = parse_uint64(x.string());
        if (!r) {
            context.error_text("value-error", r.error());
            return Value(std::int64_t{0});
        }
        return Value(static_cast<std::int64_t>(std::min<std::uint64_t>(*r, int_max)));
    }
    context.error("type-error", "Expected a string or an integer value but got {}", x.type());
    return Value(std::int64_t{0});
}

namespace {

Value rational_of_real(Context& context, double r, const Value& shown) {
    if (!std::isfinite(r)) {
        context.error("value-error", "Could not convert {} to rational - value is not finite", shown);
        return Value(std::int64_t{0});
    }
    if (whole_below_2_63(r)) return Value(static_cast<std::int64_t>(r));
    auto q = rational_from_real(r);
    if (!q) {
        context.error("value-error", "Could not convert {} to rational because it cannot be represented exactly",
                      shown);
        return Value(std::int64_t{0});
    }
    return Value(*q);
}

}  // namespace

Value to_rational(Context& context, const Args& a) {
    const Value& x = a[0];
    if (x.is_integer() || x.is_rational()) return x;
    if (x.is_infinity()) return Value(x.get<Infinity>().positive ? int_max : int_min);
    if (x.is_real()) return rational_of_real(context, x.get<double>(), x);
    if (!x.is_string()) {
        context.error("type-error", "Expected a string or a scalar value, but got {}", x);
        return Value(std::int64_t{0});
    }
    std::string_view s = x.string();
    auto slash = s.find('/');
    if (slash == std::string_view::npos) {
        auto r = parse_double(s);
        if (!r) {
            context.error_text("value-error", r.error());
            return Value(std::int64_t{0});
        }
        return rational_of_real(context, *r, x);
    }
    auto n = parse_int64(s.substr(0, slash));
    if (!n) {
        context.error("value-error", "Could not parse numerator: {}", n.error());
        return Value(std::int64_t{0});
    }
    auto d = parse_uint64(s.substr(slash + 1));
    if (!d) {
        context.error("value-error", "Could not parse denominator: {}", d.error());
        return Value(std::int64_t{0});
    }
    // A zero or out-of-range denominator is no rational.
    if (*d == 0 || *d > static_cast<std::uint64_t>(int_max)) {
        context.error("value-error", "{}", "bad rational: zero denominator");
        return Value(std::int64_t{0});
    }
    return rational_result(context, make_rational(*n, static_cast<std::int64_t>(*d)));
}

Value length(Context&, const Args& a) { return Value(static_cast<std::int64_t>(a.string[0].size())); }

Value substring(Context& context, const Args& a) {
    std::string_view s = a.string[0];
    std::int64_t start = a.integer[1], end = a.integer[2];
    if (start <= 0) {
        context.error("value-error", "{}", "Start index out of bounds");
        return Value(std::string());
    }
    if (end > static_cast<std::int64_t>(s.size())) {
        context.error("value-error", "{}", "End index out of bounds");
        return Value(std::string());
    }
    if (end < start) {
        context.error("value-error", "{}", "End index is lower than start index");
        return Value(std::string());
    }
    return Value(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(end - start + 1)));
}

}  // namespace radude::sysml::vm::builtin
