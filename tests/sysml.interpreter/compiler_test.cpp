// The expression compiler over hand-built expression models: a table of
// expressions with their values or first error, then the behaviours that a
// table row cannot show (traces, limits, warnings, entries, scopes).

#include "expression_model.hpp"

#include "radude/sysml.interpreter/builtins.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::vm;
using namespace radude::sysml::vm::testing;

namespace {

using Build = std::function<Expression&(ExpressionModel&)>;

struct Row {
    std::string_view name;
    Build build;
    std::string expected;
};

Expression& range(ExpressionModel& m, std::int64_t a, std::int64_t b) {
    return m.op(m.integer(a), Operator::Range, m.integer(b));
}
Expression& seq(ExpressionModel& m, std::vector<Expression*> items) { return m.op(Operator::Comma, items); }

// `sequence->name { in x; body(x) }`
Expression& apply(ExpressionModel& m, Types kind, Expression& sequence,
                  const std::function<Expression&(ExpressionModel&, Feature&)>& body) {
    auto& b = m.body({"x"}, [&](std::vector<Feature*>& p) -> Expression& { return body(m, *p[0]); });
    return m.op(Operator::If, {&sequence, &b}, kind);
}

const std::vector<Row>& table() {
    using O = Operator;
    static const std::vector<Row> rows = {
        {"rational", [](auto& m) -> auto& { return m.op(m.integer(1), O::Divide, m.integer(2)); }, "1/2"},
        {"whole division", [](auto& m) -> auto& { return m.op(m.integer(4), O::Divide, m.integer(2)); }, "2"},
        {"division by zero", [](auto& m) -> auto& { return m.op(m.integer(1), O::Divide, m.integer(0)); },
         "!Division by zero error"},
        {"modulo by zero", [](auto& m) -> auto& { return m.op(m.integer(7), O::Modulo, m.integer(0)); },
         "!Modulo by zero error"},
        {"mixed", [](auto& m) -> auto& { return m.op(m.integer(1), O::Plus, m.real(2.5)); }, "3.5"},
        {"power", [](auto& m) -> auto& { return m.op(m.integer(2), O::ExponentStar, m.integer(10)); }, "1024"},
        {"overflow", [](auto& m) -> auto& { return m.op(m.integer(INT64_MAX), O::Multiply, m.integer(2)); },
         "!Integer overflow error"},
        {"negation", [](auto& m) -> auto& { return m.op(O::Minus, m.integer(3)); }, "-3"},
        {"comparison", [](auto& m) -> auto& { return m.op(m.integer(1), O::Less, m.real(1.5)); }, "true"},
        {"string order", [](auto& m) -> auto& { return m.op(m.string("b"), O::Greater, m.string("abc")); }, "true"},
        {"equality", [](auto& m) -> auto& { return m.op(m.integer(1), O::Equals, m.real(1.0)); }, "true"},
        {"strings", [](auto& m) -> auto& { return m.op(m.string("a"), O::Plus, m.string("b")); }, "\"ab\""},
        {"bad operands", [](auto& m) -> auto& { return m.op(m.boolean(true), O::Plus, m.integer(1)); },
         "!Invalid operator '+' for types 'bool' and 'integer'"},
        {"bad unary", [](auto& m) -> auto& { return m.op(O::Minus, m.boolean(true)); },
         "!Invalid operator '-' for type 'bool'"},
        {"not of integer", [](auto& m) -> auto& { return m.op(O::Not, m.integer(1)); },
         "!Invalid operator 'not' for type 'integer'"},
        {"three operands", [](auto& m) -> auto& { return m.op(O::Minus, {&m.integer(1), &m.integer(2), &m.integer(3)}); },
         "!Expected 1 or 2 arguments for operator '-' but got 3"},
        {"refused operator", [](auto& m) -> auto& { return m.op(O::Conjugation, m.integer(1)); },
         "!Operator '~' is not model-level evaluable"},
        {"quantity", [](auto& m) -> auto& { return m.op(m.integer(1), O::Quantity, m.integer(2)); },
         "!Operator '[' is not model-level evaluable"},
        {"sequence", [](auto& m) -> auto& { return seq(m, {&m.integer(1), &m.null(), &m.integer(2)}); }, "[1, 2]"},
        {"sequence of one", [](auto& m) -> auto& { return seq(m, {&m.integer(1), &m.null()}); }, "1"},
        {"empty sequence", [](auto& m) -> auto& { return seq(m, {}); }, "null"},
        {"range", [](auto& m) -> auto& { return range(m, 1, 3); }, "[1..3]"},
        {"unbounded range", [](auto& m) -> auto& { return m.op(m.integer(1), O::Range, m.infinity()); }, "[1..*]"},
        {"index", [](auto& m) -> auto& {
             return m.op(O::If, {&seq(m, {&m.integer(1), &m.integer(2), &m.integer(3)}), &m.integer(2)},
                         Types::IndexExpression);
         }, "2"},
        {"index out of bounds", [](auto& m) -> auto& {
             return m.op(O::If, {&seq(m, {&m.integer(1), &m.integer(2), &m.integer(3)}), &m.integer(0)},
                         Types::IndexExpression);
         }, "!Index 0 is out of bounds for size 3"},
        {"index by a real", [](auto& m) -> auto& {
             return m.op(O::If, {&range(m, 1, 3), &m.real(1.5)}, Types::IndexExpression);
         }, "!Expected integer value as a sequence index but got 1.5"},
        {"index of an unbounded range", [](auto& m) -> auto& {
             return m.op(O::If, {&m.op(m.integer(1), O::Range, m.infinity()), &m.integer(1000000)},
                         Types::IndexExpression);
         }, "1000000"},
        {"collect", [](auto& m) -> auto& {
             return apply(m, Types::CollectExpression, range(m, 1, 3),
                          [](auto& m, Feature& x) -> Expression& { return m.op(m.ref(x), O::Multiply, m.integer(2)); });
         }, "[2, 4, 6]"},
        {"collect over an unbounded range", [](auto& m) -> auto& {
             return apply(m, Types::CollectExpression, m.op(m.integer(1), O::Range, m.infinity()),
                          [](auto& m, Feature& x) -> Expression& { return m.ref(x); });
         }, "!Infinite sequences cannot be evaluated"},
        {"select", [](auto& m) -> auto& {
             return apply(m, Types::SelectExpression, range(m, 1, 4),
                          [](auto& m, Feature& x) -> Expression& { return m.op(m.ref(x), O::Greater, m.integer(2)); });
         }, "[3, 4]"},
        {"exists over an unbounded range", [](auto& m) -> auto& {
             auto& b = m.body({"x"}, [&](std::vector<Feature*>& p) -> Expression& {
                 return m.op(m.ref(*p[0]), O::Greater, m.integer(5));
             });
             return m.call("exists", {&m.op(m.integer(1), O::Range, m.infinity()), &b}, "ControlFunctions");
         }, "true"},
        {"short-circuit or", [](auto& m) -> auto& {
             return m.op(m.boolean(true), O::LogicalOr,
                         m.op(m.op(m.integer(1), O::Divide, m.integer(0)), O::Equals, m.integer(1)));
         }, "true"},
        {"short-circuit and", [](auto& m) -> auto& {
             return m.op(m.boolean(false), O::LogicalAnd, m.op(m.integer(1), O::Divide, m.integer(0)));
         }, "false"},
        {"implies", [](auto& m) -> auto& {
             return m.op(m.boolean(false), O::Implies, m.op(m.integer(1), O::Divide, m.integer(0)));
         }, "true"},
        {"both operands", [](auto& m) -> auto& {
             return m.op(m.boolean(true), O::LogicalAnd, m.op(m.integer(1), O::Divide, m.integer(0)));
         }, "!Division by zero error"},
        {"conditional", [](auto& m) -> auto& {
             return m.op(O::If, {&m.boolean(true), &m.integer(1), &m.op(m.integer(1), O::Divide, m.integer(0))});
         }, "1"},
        {"null coalescing", [](auto& m) -> auto& { return m.op(m.null(), O::NullCoalescing, m.integer(5)); }, "5"},
        {"coalescing keeps false", [](auto& m) -> auto& {
             return m.op(m.boolean(false), O::NullCoalescing, m.op(m.integer(1), O::Divide, m.integer(0)));
         }, "false"},
        {"built-in", [](auto& m) -> auto& { return m.call("size", {&range(m, 1, 3)}, "SequenceFunctions"); }, "3"},
        {"built-in sum", [](auto& m) -> auto& { return m.call("sum", {&range(m, 1, 4)}, "NumericalFunctions"); }, "10"},
        {"built-in argument type", [](auto& m) -> auto& { return m.call("sqrt", {&m.string("x")}); },
         "!Invalid type 'string' for argument 1, expected 'real'"},
        {"built-in argument count", [](auto& m) -> auto& {
             return m.call("Substring", {&m.string("ab"), &m.integer(1)}, "StringFunctions");
         }, "!Too few arguments for Substring, expected 3 but got 2"},
        {"too many arguments", [](auto& m) -> auto& {
             return m.call("ToString", {&m.integer(1), &m.integer(2)}, "BaseFunctions");
         }, "!Too many arguments for ToString, expected [0..1] but got 2"},
        {"bad conversion", [](auto& m) -> auto& { return m.call("ToRational", {&m.string("1/0")}, "RationalFunctions"); },
         "!bad rational: zero denominator"},
        {"collection functions are evaluated from the model", [](auto& m) -> auto& {
             return m.call("size", {&range(m, 1, 3)}, "CollectionFunctions");
         }, "!Function 'CollectionFunctions::size' has no result expression or return parameter to evaluate"},
        {"operator function", [](auto& m) -> auto& {
             return m.call("+", {&m.integer(1), &m.integer(2)}, "DataFunctions");
         }, "3"},
        {"pi", [](auto& m) -> auto& { return m.ref(m.library_feature("pi")); }, "3.141592653589793"},
    };
    return rows;
}

TEST(CompilerTest, ExpressionTable) {
    for (auto& row : table()) {
        ExpressionModel m;
        Expression& e = m.place(row.build(m));
        Compiler compiler;
        EXPECT_EQ(evaluate(compiler, e).text(), row.expected) << row.name;
    }
}

}  // namespace
