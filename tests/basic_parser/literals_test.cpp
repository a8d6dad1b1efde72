#include "radude/basic_parser/literals.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace radude {
namespace {

template <class T>
std::string_view error_of(const ConversionResult<T>& r) {
    auto* e = std::get_if<std::string_view>(&r);
    return e ? *e : std::string_view("<value>");
}

template <class T>
ConvertedValue<T> value_of(const ConversionResult<T>& r) {
    auto* v = std::get_if<ConvertedValue<T>>(&r);
    EXPECT_NE(v, nullptr);
    return v ? *v : ConvertedValue<T>{};
}

TEST(LiteralConversion, UnsignedReader) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(value_of(convert_uint64("18446744073709551615")), (ConvertedValue<std::uint64_t>{kMax, false}));
    EXPECT_EQ(value_of(convert_uint64("18446744073709551616")), (ConvertedValue<std::uint64_t>{kMax, true}));
    // Overflow wins over trailing garbage.
    EXPECT_EQ(value_of(convert_uint64("99999999999999999999x")), (ConvertedValue<std::uint64_t>{kMax, true}));
    EXPECT_EQ(value_of(convert_uint64("0042")), (ConvertedValue<std::uint64_t>{42, false}));
    struct Case {
        std::string_view text, error;
    };
    for (auto c : {Case{"", "empty string"}, Case{"+1", "invalid argument"}, Case{" 1", "invalid argument"},
                   Case{"-1", "invalid argument"}, Case{"12a", "did not consume full string"}}) {
        EXPECT_EQ(error_of(convert_uint64(c.text)), c.error) << c.text;
    }
}

TEST(LiteralConversion, SignedAndDouble) {
    EXPECT_EQ(value_of(convert_int64("-9223372036854775809")),
              (ConvertedValue<std::int64_t>{std::numeric_limits<std::int64_t>::min(), true}));
    EXPECT_EQ(value_of(convert_int64("9223372036854775808")),
              (ConvertedValue<std::int64_t>{std::numeric_limits<std::int64_t>::max(), true}));
    EXPECT_EQ(value_of(convert_int64("-17")), (ConvertedValue<std::int64_t>{-17, false}));
    EXPECT_EQ(error_of(convert_int64("")), "empty string");
    EXPECT_EQ(error_of(convert_int64("x")), "invalid argument");
    EXPECT_EQ(error_of(convert_int64("1.5")), "did not consume full string");

    EXPECT_EQ(value_of(convert_double("2.5e3", std::chars_format::general)).value, 2500.0);
    EXPECT_TRUE(value_of(convert_double("1e999", std::chars_format::general)).truncated);
    EXPECT_EQ(error_of(convert_double("1.0f", std::chars_format::general)), "did not consume full string");
    EXPECT_EQ(error_of(convert_double(".", std::chars_format::general)), "invalid argument");
}

TEST(LiteralConversion, BooleansByCaseMode) {
    struct Case {
        std::string_view text;
        BoolCase mode;
        std::string_view expected; // "true", "false" or the error text
    };
    const Case cases[] = {
        {"true", BoolCase::Lower, "true"},
        {"false", BoolCase::Lower, "false"},
        {"TRUE", BoolCase::Lower, "failed to parse string as lower case boolean"},
        {"FALSE", BoolCase::Upper, "false"},
        {"true", BoolCase::Upper, "failed to parse string as upper case boolean"},
        {"True", BoolCase::Title, "true"},
        {"TRUE", BoolCase::Title, "failed to parse string as title case boolean"},
        {"tRuE", BoolCase::Any, "true"},
        {"FaLsE", BoolCase::Any, "false"},
        {"truth", BoolCase::Any, "failed to parse string as any case boolean"},
        {"", BoolCase::Lower, "failed to parse string as lower case boolean"},
    };
    for (const auto& c : cases) {
        auto r = convert_bool(c.text, c.mode);
        std::string_view got = error_of(r);
        if (got == "<value>") got = value_of(r).value ? "true" : "false";
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

} // namespace
} // namespace radude
