// The built-in table: lookup by name, arity, argument conversion in the
// entry functions, and what each family of built-ins computes.

#include "radude/sysml.interpreter/builtins.hpp"

#include "recording_runtime.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

using namespace radude::sysml::vm;
using radude::sysml::vm::testing::RecordingRuntime;

namespace {

constexpr auto int_max = std::numeric_limits<std::int64_t>::max();
constexpr auto int_min = std::numeric_limits<std::int64_t>::min();

BuiltinFunctionID id_of(std::string_view name) {
    auto id = find_builtin_function_by_name("Lib", name);
    EXPECT_TRUE(id.has_value()) << name;
    return id.value_or(0);
}

struct Call {
    RecordingRuntime runtime;
    Context context;
    std::string text;  // the result, or "!" and the last error message

    Call(std::string_view name, std::vector<std::optional<Value>> arguments,
         std::function<Value(std::span<const Value* const>)> native = {}) {
        runtime.native = std::move(native);
        auto guard = context.set_runtime(runtime);
        auto id = id_of(name);
        std::vector<const Value*> slots;
        for (auto& a : arguments) slots.push_back(a ? &*a : nullptr);
        // Omitted trailing arguments reach the entry as empty slots.
        slots.resize(std::max(slots.size(), builtin_function_argument_types(id).size()), nullptr);
        Value result = builtin_function_entry(id)(context, slots);
        text = context.failed() ? "!" + runtime.last_message() : to_string(result);
    }
};

struct Case {
    std::string_view name;
    std::vector<std::optional<Value>> arguments;
    std::string expected;
};

void run(std::span<const Case> cases) {
    for (auto& c : cases) {
        Call call(c.name, c.arguments);
        std::string args;
        for (auto& a : c.arguments) args += (a ? to_string(*a) : "<none>") + " ";
        EXPECT_EQ(call.text, c.expected) << c.name << "(" << args << ")";
    }
}

Value array(std::vector<Value> items) { return Value::make_array(std::move(items)); }

TEST(BuiltinsTest, NamesMapBackToTheirRows) {
    for (BuiltinFunctionID id = 0; id < builtin_function_count; ++id)
        EXPECT_EQ(find_builtin_function_by_name("Lib", builtin_function_name(id)), id);
    EXPECT_FALSE(find_builtin_function_by_name("Lib", "pi"));
    EXPECT_FALSE(find_builtin_function_by_name("CollectionFunctions", "size"));
    EXPECT_EQ(builtin_function_arity(id_of("subsequence")), (std::pair<std::uint64_t, std::uint64_t>{1, 3}));
    EXPECT_EQ(builtin_function_arity(id_of("ToString")), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
    EXPECT_EQ(builtin_function_arity(id_of("Substring")), (std::pair<std::uint64_t, std::uint64_t>{3, 3}));
    EXPECT_EQ(builtin_function_arity(69), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
    EXPECT_EQ(builtin_function_name(69), "");
    EXPECT_EQ(builtin_function_entry(69), nullptr);
    EXPECT_EQ(format_arity(2, 2), "2");
    EXPECT_EQ(format_arity(1, 3), "[1..3]");
    EXPECT_EQ(format_static_type(kind::Integer, shape::One), "integer");
    EXPECT_EQ(format_static_type(kind::Null, shape::Optional), "null");
    EXPECT_EQ(format_static_type(kind::Integer, shape::Optional), "integer?");
    EXPECT_EQ(format_static_type(kind::Element, shape::Any), "[element...]");
    EXPECT_EQ(builtin_constant_value(0).get<double>(), std::numbers::pi);
}

TEST(BuiltinsTest, EntryFunctionsCheckSlotsAndConvertArguments) {
    RecordingRuntime runtime;
    Context context;
    auto guard = context.set_runtime(runtime);
    Value one(1);
    const Value* two_slots[] = {&one, &one};
    builtin_function_entry(id_of("sqrt"))(context, std::span<const Value* const>(two_slots));
    EXPECT_EQ(runtime.last_message(), "too many arguments");
    builtin_function_entry(id_of("sqrt"))(context, {});
    EXPECT_EQ(runtime.last_message(), "insufficient arguments");

    const Case cases[] = {
        {"rat", {1.5, 2}, "!Cannot cast real to integer"},
        {"rat", {3.0, 2}, "3/2"},
        {"sqrt", {"x"}, "!Cannot cast string to real"},
        {"sqrt", {Value()}, "!Cannot cast null to real"},
        {"subsequence", {Value::range(1, 6)}, "!Cannot cast null to integer"},
        {"ToString", {std::nullopt}, "\"null\""},
    };
    run(cases);
}

TEST(BuiltinsTest, ConversionsAndText) {
    const Case cases[] = {
        {"ToString", {"a"}, "\"a\""},
        {"ToString", {Rational(1, 3)}, "\"1/3\""},
        {"ToString", {array({Value(1), Value("s")})}, "\"[1, \\\"s\\\"]\""},
        {"ToBoolean", {"true"}, "true"},
        {"ToBoolean", {" true"}, "!Expected `true` or `false` but got \" true\""},
        {"ToComplex", {"(1, 2)"}, "(1+2i)"},
        {"ToComplex", {"( 1 ,2 )"}, "(1+2i)"},
        {"ToComplex", {"(1,0)"}, "1"},
        {"ToComplex", {"3.5"}, "3.5"},
        {"ToComplex", {""}, "!Could not parse rational: empty string"},
        {"ToComplex", {"1 "}, "!Could not parse rational: did not consume full string"},
        {"ToComplex", {"(1,2"}, "!Invalid complex number string, expected `<number>` or `(<number>, <number>)`"},
        {"ToComplex", {"(1,2,3)"}, "!Invalid complex number string, expected `<number>` or `(<number>, <number>)`"},
        {"ToComplex", {"(x,2)"}, "!Could not parse real part: invalid argument"},
        {"ToComplex", {"(1,)"}, "!Could not parse imaginary part: empty string"},
        {"ToInteger", {"-12"}, "-12"},
        {"ToInteger", {"+12"}, "!invalid argument"},
        {"ToInteger", {"99999999999999999999"}, std::to_string(int_max)},
        {"ToInteger", {2.5}, "!Expected a string or an integer scalar value, but got 2.5"},
        {"ToNatural", {-1}, "!Cannot convert a negative integer to Natural"},
        {"ToNatural", {"18446744073709551615"}, std::to_string(int_max)},
        {"ToNatural", {"-3"}, "!invalid argument"},
        {"ToNatural", {3.0}, "!Expected a string or an integer value but got real"},
        {"ToReal", {"1e400"}, "inf"},
        {"ToReal", {true}, "!Expected a string or a scalar value, but got true"},
        {"ToRational", {0.5}, "1/2"},
        {"ToRational", {"3/6"}, "1/2"},
        {"ToRational", {"4/2"}, "2"},
        {"ToRational", {"x/2"}, "!Could not parse numerator: invalid argument"},
        {"ToRational", {"1/0"}, "!bad rational: zero denominator"},
        {"ToRational", {"1/99999999999999999999"}, "!bad rational: zero denominator"},
        {"ToRational", {1e-30}, "!Could not convert 1e-30 to rational because it cannot be represented exactly"},
        {"ToRational", {NAN}, "!Could not convert nan to rational - value is not finite"},
        {"ToRational", {Infinity{true}}, std::to_string(int_max)},
        {"Length", {"héllo"}, "6"},
        {"Substring", {"hello", 2, 3}, "\"el\""},
        {"Substring", {"hello", 0, 3}, "!Start index out of bounds"},
        {"Substring", {"hello", 1, 6}, "!End index out of bounds"},
        {"Substring", {"hello", 3, 2}, "!End index is lower than start index"},
    };
    run(cases);
}

TEST(BuiltinsTest, Arithmetic) {
    const Case cases[] = {
        {"abs", {-0.0}, "0"},
        {"abs", {Complex{3, 4}}, "5"},
        {"abs", {Rational(-1, 2)}, "1/2"},
        {"abs", {int_min}, "!Integer overflow error"},
        {"abs", {"a"}, "!Expected a numerical type but got string"},
        {"arg", {-1}, "0"},
        {"arg", {Complex{0, 1}}, to_string(Value(std::numbers::pi / 2))},
        {"re", {"s"}, "!Cannot cast string to complex"},
        {"polar", {2, 0}, "2"},
        {"polar", {0, INFINITY}, "0"},
        {"polar", {INFINITY, NAN}, "(inf+nan i)"},
        {"polar", {-1, 0}, "-1"},
        {"rect", {3, -0.0}, "3"},
        {"isZero", {Complex{0, 1}}, "false"},
        {"isZero", {-0.0}, "true"},
        {"isUnit", {-1}, "true"},
        {"rat", {4, 6}, "2/3"},
        {"rat", {4, 2}, "2"},
        {"rat", {1, 0}, "!Argument `y` cannot be 0"},
        {"rat", {3, -6}, "-1/2"},
        {"rat", {int_min, -1}, "!Integer overflow error"},
        {"gcd", {4, 6}, "2"},
        {"gcd", {Rational(1, 2), Rational(1, 3)}, "1/6"},
        {"gcd", {0, 0}, "0"},
        {"floor", {-1.5}, "-2"},
        {"round", {2.5}, "3"},
        {"round", {-2.5}, "-3"},
        {"floor", {INFINITY}, std::to_string(int_max)},
        {"floor", {NAN}, "0"},
        {"cot", {0}, "!`cot` is undefined for angle 0"},
        {"arcsin", {2}, "!`arcsin` expected a unit value but got 2"},
        {"arccos", {NAN}, "!`arccos` expected a unit value but got nan"},
        {"UnitBoundedReal", {-1}, "-1"},
        {"max", {1, 2.5}, "2.5"},
        {"max", {2, 2.0}, "2"},
        {"min", {"b", "ab"}, "\"ab\""},
        {"max", {"a", 1}, "!Argument `x` expected a data value but got \"a\""},
        {"max", {1, "a"}, "!Argument `y` expected a data value but got \"a\""},
        {"sum", {Value::range(1, 5)}, "10"},
        {"product", {Value::range(1, 5)}, "24"},
        {"sum", {Value::range(5, 3)}, "0"},
        {"product", {Value::range(5, 3)}, "1"},
        {"sum", {array({Value(1), Value(Rational(1, 2))})}, "3/2"},
        {"sum", {array({Value(1), Value(Rational(1, 2)), Value(1.0)})}, "2.5"},
        {"product", {array({})}, "1"},
        {"sum", {array({Value(true), Value(1)})}, "!expected scalar value(s)"},
        {"sum", {"s"}, "!expected scalar value but got string"},
        {"sum", {Value::unbounded_range(0)}, "!cannot accumulate unbounded range"},
        {"sum", {array({Value(int_max), Value(1)})}, "!Integer overflow error"},
        {"product", {Value::range(1, 40)}, "!Integer overflow error"},
        {"sum", {Value::range(0, int_max)}, "!Integer overflow error"},
        {"sum0", {Value(), 0}, "0"},
        {"sum0", {Value(), 0.0}, "0"},
        {"sum0", {Value(), 1}, "!Expected `zero` to be 0, instead got 1"},
        {"sum0", {Value(), "x"}, "!Cannot cast string to real"},
        {"product1", {array({Value(2), Value(3)}), -1}, "6"},
        {"product1", {Value(), -1}, "-1"},
    };
    run(cases);
}

TEST(BuiltinsTest, Sequences) {
    const Value empty = Value::range(5, 5);
    const Value from0 = Value::unbounded_range(0);
    const Case cases[] = {
        {"size", {from0}, "0"},
        {"size", {Value::range(1, 4)}, "3"},
        {"size", {Value()}, "0"},
        {"size", {"s"}, "1"},
        {"isEmpty", {Value()}, "true"},
        {"isEmpty", {empty}, "true"},
        {"isEmpty", {Value::unbounded_range(5)}, "false"},
        {"notEmpty", {0}, "true"},
        {"allTrue", {Value()}, "false"},
        {"allTrue", {array({Value(true), Value(true)})}, "true"},
        {"anyTrue", {array({Value(false), Value(1)})}, "false"},
        {"includes", {Value::range(1, 6), Value::range(2, 4)}, "true"},
        {"includes", {Value::range(1, 6), empty}, "true"},
        {"includes", {empty, Value::range(1, 3)}, "false"},
        {"includes", {array({Value(1), Value(2)}), Value()}, "false"},
        {"includes", {Value::range(1, 6), array({Value(2), Value(7)})}, "false"},
        {"includes", {array({Value(1), Value(2.0)}), 2.0}, "true"},
        {"includes", {array({Value(1), Value(2)}), from0}, "false"},
        {"excludes", {Value::range(1, 4), Value::range(4, 7)}, "true"},
        {"excludes", {Value::range(1, 4), empty}, "false"},
        {"excludes", {array({Value(1), Value(2)}), Value()}, "true"},
        {"equals", {Value::range(1, 4), array({Value(1), Value(2), Value(3)})}, "true"},
        {"equals", {array({Value(1), Value(2)}), array({Value(2), Value(1)})}, "false"},
        {"equals", {Value(), empty}, "false"},
        {"equals", {Rational(1, 2), 0.5}, "true"},
        {"same", {0.5, Rational(1, 2)}, "false"},
        {"union", {Value::range(1, 4), Value::range(4, 7)}, "[1..6]"},
        {"union", {Value::range(4, 7), Value::range(1, 4)}, "[4, 5, 6, 1, 2, 3]"},
        {"union", {array({Value(1), Value(2)}), 2}, "[1, 2, 2]"},
        {"union", {from0, 1}, "!Cannot union sequence with an infinite range [0..*]"},
        {"intersection", {Value::range(1, 11), Value::range(5, 21)}, "[5..10]"},
        {"intersection", {Value::range(1, 4), Value::range(5, 7)}, "null"},
        {"intersection", {Value::range(1, 11), array({Value(12), Value(3), Value(3)})}, "[3, 3]"},
        {"intersection", {array({Value(3), Value(3), Value(4)}), 3}, "[3, 3]"},
        {"excluding", {Value::range(1, 11), Value::range(4, 6)}, "[1, 2, 3, 6, 7, 8, 9, 10]"},
        {"excluding", {Value::range(1, 11), Value::range(1, 5)}, "[5..10]"},
        {"excluding", {array({Value(1), Value(2), Value(1), Value(3)}), 1}, "[2, 3]"},
        {"excluding", {from0, 3}, "!Cannot exclude values from an infinite range [0..*]"},
        {"includingAt", {array({Value(1), Value(2), Value(3)}), 9, 2}, "[1, 9, 2, 3]"},
        {"includingAt", {array({Value(1), Value(2), Value(3)}), 9, 0}, "[9, 1, 2, 3]"},
        {"includingAt", {array({Value(1), Value(2), Value(3)}), 9, 7}, "[1, 2, 3, 9]"},
        {"includingAt", {Value::range(4, 7), Value::range(1, 4), 1}, "[1..6]"},
        {"includingAt", {Value::range(1, 4), Value::range(4, 7), 4}, "[1..6]"},
        {"includingAt", {Value::range(1, 4), Value::range(4, 7), 1}, "[4, 5, 6, 1, 2, 3]"},
        {"includingAt", {from0, 1, 1}, "!Cannot splice values into an infinite range [0..*]"},
        {"excludingAt", {Value::range(1, 6), 2, 4}, "[1, 5]"},
        {"excludingAt", {Value::range(1, 6), 2, std::nullopt}, "[1, 3, 4, 5]"},
        {"excludingAt", {Value::range(1, 6), 4, 2}, "[1, 2, 3, 4, 5]"},
        {"excludingAt", {Value::range(1, 6), 2, 5}, "[1]"},
        {"excludingAt", {Value::unbounded_range(1), 1, 2}, "!Resulting sequence would be too large"},
        {"excludingAt", {array({Value(1), Value(2), Value(3)}), 1, 3}, "null"},
        {"subsequence", {Value::range(1, 6), 2, 4}, "[2..4]"},
        {"subsequence", {Value::range(1, 6), 2, std::nullopt}, "[2..5]"},
        {"subsequence", {Value::range(1, 6), 0, 2}, "[1..2]"},
        {"subsequence", {Value::range(1, 6), 4, 2}, "null"},
        {"subsequence", {Value::unbounded_range(1), 3, std::nullopt}, "[3..*]"},
        {"tail", {Value::range(5, 7)}, "6"},
        {"tail", {array({Value(1), Value(2)})}, "2"},
        {"tail", {1}, "null"},
        {"head", {empty}, "null"},
        {"last", {Value::range(1, 4)}, "3"},
        {"last", {from0}, "!`last` is undefined on an unbounded range"},
    };
    run(cases);
}

TEST(BuiltinsTest, HigherOrderFunctionsWalkItemsInOrder) {
    auto twice = [](std::span<const Value* const> a) { return Value::make_array({*a[0], *a[0]}); };
    EXPECT_EQ(Call("collect", {Value::range(1, 4), 0}, twice).text, "[1, 1, 2, 2, 3, 3]");

    Call none("select", {Value(), 0}, [](auto) -> Value { ADD_FAILURE() << "called"; return {}; });
    EXPECT_EQ(none.text, "null");

    EXPECT_EQ(Call("collect", {Value::unbounded_range(0), 0}, twice).text,
              "!Infinite sequences cannot be evaluated");

    Call exists("exists", {Value::unbounded_range(0), 0},
                [](std::span<const Value* const> a) { return Value(a[0]->get<std::int64_t>() == 5); });
    EXPECT_EQ(exists.text, "true");
    EXPECT_EQ(exists.runtime.calls, 6);

    Call reduce_one("reduce", {7, 0}, [](auto) -> Value { ADD_FAILURE() << "called"; return {}; });
    EXPECT_EQ(reduce_one.text, "7");
    EXPECT_EQ(Call("reduce", {Value::range(1, 4), 0},
                   [](std::span<const Value* const> a) {
                       return Value(a[0]->get<std::int64_t>() + a[1]->get<std::int64_t>());
                   }).text,
              "6");
    EXPECT_EQ(Call("minimize", {Value::range(1, 4), 0},
                   [](std::span<const Value* const> a) { return Value(10 - a[0]->get<std::int64_t>()); }).text,
              "7");
    EXPECT_EQ(Call("select", {Value::range(1, 4), 0},
                   [](std::span<const Value* const> a) { return Value(a[0]->get<std::int64_t>() > 1); }).text,
              "[2, 3]");
    EXPECT_EQ(Call("forAll", {Value(), 0}, twice).text, "true");
}

}  // namespace
