// The operator table over value kinds, evaluated under a recording runtime.

#include "radude/sysml.interpreter/operators.hpp"

#include "recording_runtime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace radude::sysml::vm;
using radude::sysml::vm::testing::RecordingRuntime;

namespace {

constexpr auto int_max = std::numeric_limits<std::int64_t>::max();
constexpr auto int_min = std::numeric_limits<std::int64_t>::min();

struct Case {
    unsigned code;
    Value left;
    Value right;
    std::string expected;  // the result's text, or "!" and the diagnostic message
};

TEST(OperatorsTest, Table) {
    const Case cases[] = {
        {op::Divide, 7, 2, "7/2"},
        {op::Divide, 8, 2, "4"},
        {op::Divide, 1, -2, "-1/2"},
        {op::Plus, Rational(1, 3), Rational(2, 3), "1"},
        {op::Multiply, Rational(1, 2), 2, "1"},
        {op::Divide, 5, 0, "!Division by zero error"},
        {op::Divide, Rational(1, 2), 0, "!Division by zero error"},
        {op::Divide, 5.0, 0, "inf"},
        {op::Divide, 5, 0.0, "inf"},
        {op::Modulo, 5, 0, "!Modulo by zero error"},
        {op::Modulo, -7, 2, "-1"},
        {op::Modulo, 7, -2, "1"},
        {op::Modulo, int_min, -1, "0"},
        {op::Plus, int_max, 1, "!Integer overflow error"},
        {op::Multiply, int_max, 2, "!Integer overflow error"},
        {op::Minus, int_min, Value(), "!Integer overflow error"},
        {op::Multiply, Rational(int_max, 2), Rational(int_max, 3), "!Integer overflow error"},
        {op::Power, 2, 3, "8"},
        {op::Power, 4, Rational(1, 2), "2"},
        {op::Multiply, Complex{1, 2}, Complex{1, -2}, "5"},
        {op::Divide, Complex{1, 1}, Complex{0, 0}, "(inf+inf i)"},
        {op::Divide, Complex{1, 1}, Complex{NAN, 0}, "(nan+nan i)"},
        {op::Less, 1, 1.5, "true"},
        {op::Less, 1, Rational(3, 2), "true"},
        {op::LessEqual, 1, Rational(1, 1), "true"},
        {op::Less, Rational(1, 3), NAN, "false"},
        {op::GreaterEqual, Rational(1, 3), NAN, "false"},
        {op::Less, "ab", "abc", "true"},
        {op::Greater, "b", "abc", "true"},
        {op::Range, 3, 3, "3"},
        {op::Range, 3, 5, "[3..5]"},
        {op::Range, 5, 3, "[5..3]"},
        {op::Range, 1, Infinity{}, "[1..*]"},
        {op::Range, int_max - 1, int_max, std::to_string(int_max - 1)},
        {op::Plus, "a", "b", "\"ab\""},
        {op::Equals, Value(), Value(), "false"},
        {op::NotEquals, 1, "1", "true"},
        {op::Xor, true, false, "true"},
        {op::Not, true, Value(), "false"},
        {op::Minus, 2.0, Value(), "-2"},
    };
    for (auto& c : cases) {
        Context context;
        RecordingRuntime runtime;
        auto guard = context.set_runtime(runtime);
        Value result;
        ASSERT_TRUE(apply_operator(context, c.code, c.left, c.right, result))
            << operator_name(c.code) << " " << to_string(c.left);
        std::string got = context.failed() ? "!" + runtime.last_message() : to_string(result);
        EXPECT_EQ(got, c.expected) << to_string(c.left) << " " << operator_name(c.code) << " " << to_string(c.right);
    }
}

TEST(OperatorsTest, MissingEntriesAndResultKinds) {
    using T = ValueType;
    EXPECT_EQ(find_operator(op::Plus, T::Infinity, T::Integer), nullptr);
    EXPECT_EQ(find_operator(op::Range, T::Infinity, T::Integer), nullptr);
    EXPECT_NE(find_operator(op::Range, T::Integer, T::Infinity), nullptr);
    EXPECT_EQ(find_operator(op::Not, T::Integer, T::Null), nullptr);
    EXPECT_EQ(find_operator(op::Plus, T::Bool, T::String), nullptr);
    EXPECT_EQ(find_operator(op::Less, T::String, T::Integer), nullptr);
    EXPECT_EQ(find_operator(op::Modulo, T::Real, T::Real), nullptr);
    EXPECT_EQ(operator_result_type(op::Divide, T::Integer, T::Integer), T::Rational);
    EXPECT_EQ(operator_result_type(op::Power, T::Integer, T::Integer), T::Real);
    EXPECT_EQ(operator_result_type(op::Plus, T::Rational, T::Real), T::Real);
    EXPECT_EQ(operator_name(39), "unknown");
    unsigned defined = 0;
    for (unsigned code = 0; code < operator_count; ++code)
        for (unsigned l = 0; l < value_type_count; ++l)
            for (unsigned r = 0; r < value_type_count; ++r)
                defined += find_operator(code, T(l), T(r)) != nullptr;
    EXPECT_EQ(defined, 829u);
}

}  // namespace
