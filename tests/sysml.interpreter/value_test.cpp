// Interpreter values: normal forms, coercions, equality, sequence building
// and the text form.

#include "radude/sysml.interpreter/value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace radude::sysml::vm;

namespace {

constexpr auto int_max = std::numeric_limits<std::int64_t>::max();
constexpr auto int_min = std::numeric_limits<std::int64_t>::min();

std::string text(const Value& v) { return to_string(v); }

TEST(ValueTest, NormalFormsOfConstruction) {
    EXPECT_TRUE(Value(Complex{1.0, 0.0}).is_real());
    EXPECT_TRUE(Value(Complex{1.0, -0.0}).is_real());
    EXPECT_TRUE(Value(Rational(6, 3)).is_integer());
    EXPECT_EQ(text(Value(Rational(1, 3))), "1/3");
    EXPECT_TRUE(Value::range(5, 6).is_integer());
    EXPECT_EQ(Value::range(5, 5).size(), 0u);
    EXPECT_EQ(text(Value::range(5, 5)), "[5..4]");
    EXPECT_EQ(text(Value::range(1, 4)), "[1..3]");
    EXPECT_TRUE(Value::from_values({}).is_null());
    EXPECT_TRUE(Value::from_values({Value("s")}).is_string());
    EXPECT_TRUE(Value::from_values({Value(1), Value(2)}).is_array());
}

TEST(ValueTest, Coercions) {
    auto real = [](double d) { return ScalarView::of_real(d); };
    EXPECT_EQ(real(3.0).to_integer().value(), 3);
    EXPECT_EQ(to_string(real(3.5).to_integer().error()), "Cannot cast real to integer");
    EXPECT_FALSE(real(-9223372036854775808.0).to_integer().has_value());
    EXPECT_EQ(real(INFINITY).to_integer().has_value(), false);
    EXPECT_EQ(Value(Infinity{true}).as_scalar()->to_integer().value(), int_max);
    EXPECT_EQ(Value(Rational(1, 4)).as_scalar()->to_real().value(), 0.25);
    auto c = ScalarView::of(2).to_complex().value();
    EXPECT_EQ(c.re, 2.0);
    EXPECT_EQ(c.im, 0.0);
    EXPECT_FALSE(Value("").truthy());
    EXPECT_TRUE(Value(std::nan("")).truthy());
    EXPECT_EQ(to_string(Value().as_scalar().error()), "Cannot cast null to scalar value");
    EXPECT_EQ(to_string(Value(1).as_elements().error()), "Cannot cast integer to [element]");
    EXPECT_TRUE(Value().as_elements()->empty());
}

TEST(ValueTest, TruthOfWholeValues) {
    EXPECT_FALSE(Value().truthy());
    EXPECT_FALSE(Value::range(3, 3).truthy());
    EXPECT_FALSE(Value(0.0).truthy());
    EXPECT_TRUE(Value::range(1, 3).truthy());
    EXPECT_TRUE(Value::unbounded_range(0).truthy());
    EXPECT_TRUE(Value(Infinity{}).truthy());
}

TEST(ValueTest, EqualityIsNotSymmetricWhereDocumented) {
    EXPECT_TRUE(Value(int_max) == Value(Infinity{true}));
    EXPECT_FALSE(Value(Infinity{true}) == Value(int_max));
    EXPECT_TRUE(Value(0.5) == Value(Rational(1, 2)));
    EXPECT_FALSE(Value(Rational(1, 2)) == Value(0.5));
    EXPECT_TRUE(Value(1) == Value(1.0));
    EXPECT_FALSE(Value(std::nan("")) == Value(std::nan("")));
    EXPECT_FALSE(Value() == Value());  // null is no scalar
}

TEST(ValueTest, ConcatenationAndItsLimits) {
    Value v(0);
    ASSERT_TRUE(concat(v, Value::range(1, 4)).has_value());
    EXPECT_EQ(text(v), "[0, 1, 2, 3]");

    Value n;
    ASSERT_TRUE(concat(n, Value::unbounded_range(0)).has_value());
    EXPECT_TRUE(n.is_unbounded_range());

    Value one(1);
    EXPECT_EQ(concat(one, Value::unbounded_range(0)).error(), sequence_error::too_large_sequence);
    EXPECT_EQ(text(one), "1");  // unchanged

    Value infinite = Value::unbounded_range(0);
    ScalarView item = ScalarView::of(1);
    EXPECT_EQ(concat(infinite, std::span<const ScalarView>(&item, 1)).error(), sequence_error::infinite_target);

    // A huge bounded range is refused instead of exhausting memory.
    Value big(0);
    EXPECT_FALSE(concat(big, Value::range(0, std::int64_t{1} << 40)).has_value());

    std::vector<Value> out;
    EXPECT_EQ(append_items_to(Value::unbounded_range(0), out).error(), sequence_error::unbounded_concat);
}

TEST(ValueTest, TextForms) {
    EXPECT_EQ(text(Value(-7)), "-7");
    EXPECT_EQ(text(Value(2.0)), "2");
    EXPECT_EQ(text(Value(1e20)), "1e+20");
    EXPECT_EQ(text(Value(0.0001)), "1e-04");
    EXPECT_EQ(text(Value(true)), "true");
    EXPECT_EQ(text(Value(Infinity{true})), "inf");
    EXPECT_EQ(text(Value("a\nb")), "\"a\\nb\"");
    EXPECT_EQ(text(Value("q\"\x01\xff")), "\"q\\\"\\u{1}\\x{ff}\"");
    EXPECT_EQ(text(Value()), "null");
    EXPECT_EQ(text(Value::make_array({Value(1), Value(2.5), Value("x")})), "[1, 2.5, \"x\"]");
    EXPECT_EQ(text(Value::unbounded_range(0)), "[0..*]");
    EXPECT_EQ(text(Value(Complex{1, 2})), "(1+2i)");
    EXPECT_EQ(text(Value(Complex{0.5, -1.25})), "(0.5-1.25i)");
    EXPECT_EQ(text(Value(Complex{0, 3})), "3i");
    EXPECT_EQ(text(Value(Complex{1, INFINITY})), "(1+inf i)");
    EXPECT_EQ(text(Value(Rational(-5, 2))), "-5/2");
    EXPECT_EQ(to_string(CastError{ValueType::String, ValueType::Complex}), "Cannot cast string to complex");
    EXPECT_EQ(value_type_name(13), "unknown");
}

}  // namespace
