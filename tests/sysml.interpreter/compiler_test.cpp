// The expression compiler over hand-built expression models: a table of
// expressions with their values or first error, then the behaviours that a
// table row cannot show (traces, limits, warnings, entries, scopes).

#include "expression_model.hpp"

#include "radude/sysml.interpreter/builtins.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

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
        {"exists that nothing decides", [](auto& m) -> auto& {
             auto& b = m.body({"x"}, [&](std::vector<Feature*>& p) -> Expression& {
                 return m.op(m.ref(*p[0]), O::Less, m.integer(0));
             });
             return m.call("exists", {&m.op(m.integer(1), O::Range, m.infinity()), &b}, "ControlFunctions");
         }, "!evaluating expression took too long, try increasing the evaluation step limit unless the expression "
            "contains infinite recursion"},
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

namespace {

using O = Operator;

std::vector<std::string> trace_messages(const radude::Diagnostic& d) {
    std::vector<std::string> out;
    for (auto& info : d.related_information) out.push_back(info.message);
    return out;
}

TEST(CompilerTest, DiagnosticsCarryTheTraceOutermostFirst) {
    ExpressionModel m;
    auto& division = m.op(m.integer(1), O::Divide, m.integer(0));
    auto& sum = m.op(division, O::Plus, m.integer(1));
    Expression& e = m.place(sum);
    Compiler compiler;
    auto r = evaluate(compiler, e);
    ASSERT_FALSE(r.value);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    auto& d = r.diagnostics[0];
    EXPECT_EQ(d.message, "Division by zero error");
    EXPECT_EQ(d.code_text(), "value-error");
    EXPECT_EQ(d.source, radude::StringID("radude"));
    auto trace = trace_messages(d);
    // The root element, the sum, then the division the diagnostic is at.
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_EQ(trace[0], "#1 Evaluating " + element_text(e));
    EXPECT_EQ(trace[1], "#2 Evaluating " + element_text(sum));
    EXPECT_EQ(trace[2], "#3 Evaluating " + element_text(division));
}

TEST(CompilerTest, ModelFunctionsAndTheirLimits) {
    ExpressionModel m;
    auto& twice = m.function("Twice", {"x"}, [&](auto& p) -> Expression& {
        return m.op(m.ref(*p[0]), O::Multiply, m.integer(2));
    });
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, m.place(m.invoke(twice, {&m.integer(21)}), "a")).text(), "42");

    // A calculation definition is invoked the same way.
    auto& square = m.function("Square", {"x"}, [&](auto& p) -> Expression& {
        return m.op(m.ref(*p[0]), O::Multiply, m.ref(*p[0]));
    }, Types::CalculationDefinition);
    EXPECT_EQ(evaluate(compiler, m.place(m.invoke(square, {&m.real(1.5)}), "sq")).text(), "2.25");

    // fact(n) = if n <= 1 ? 1 else n * fact(n - 1)
    auto& fact = m.own<radude::sysml::Function>(m.package, Types::Function, "fact");
    auto& n = *m.in_parameters(fact, {"n"})[0];
    auto& recursive_call = m.invoke(fact, {&m.op(m.ref(n), O::Minus, m.integer(1))});
    fact.result_expression_member_accessor().set_member_element(m.op(
        O::If, {&m.op(m.ref(n), O::LessEqual, m.integer(1)), &m.integer(1),
                &m.op(m.ref(n), O::Multiply, recursive_call)}));
    EXPECT_EQ(evaluate(compiler, m.place(m.invoke(fact, {&m.integer(10)}), "b")).text(), "3628800");

    // loop(n) = loop(n): the recursion limit, or the step limit when the
    // depth allows more than the steps do.
    auto& loop = m.own<radude::sysml::Function>(m.package, Types::Function, "loop");
    auto& k = *m.in_parameters(loop, {"k"})[0];
    loop.result_expression_member_accessor().set_member_element(m.invoke(loop, {&m.ref(k)}));
    auto& call = m.place(m.invoke(loop, {&m.integer(1)}), "c");
    EXPECT_EQ(evaluate(compiler, call).text(), "!recursion limit reached while evaluating expression");
    Compiler shallow_steps(500, 100000);
    EXPECT_EQ(evaluate(shallow_steps, call).text(),
              "!evaluating expression took too long, likely due to infinite recursion");

    // A long flat expression under a small step limit.
    Expression* chain = &m.integer(0);
    for (int i = 0; i < 50; ++i) chain = &m.op(*chain, O::Plus, m.integer(1));
    auto& flat = m.place(*chain, "d");
    EXPECT_EQ(evaluate(compiler, flat).text(), "50");
    Compiler small(20, 1000);
    EXPECT_EQ(evaluate(small, flat).text(),
              "!evaluating expression took too long, try increasing the evaluation step limit unless the expression "
              "contains infinite recursion");
    Compiler one_step(1, 1000);
    EXPECT_FALSE(evaluate(one_step, m.place(m.integer(1), "e")).value);
    Compiler depth_one(100000, 1);
    EXPECT_EQ(evaluate(depth_one, m.place(m.integer(1), "f")).text(),
              "!recursion limit reached while evaluating expression");
}

TEST(CompilerTest, InvocationErrors) {
    ExpressionModel m;
    auto& f = m.function("f", {"x"}, [&](auto& p) -> Expression& { return m.ref(*p[0]); });
    // An argument that redefines nothing.
    auto& call = m.doc->make<InvocationExpression>();
    ExpressionModel::refer(call, f);
    argument_mut(call).append(m.integer(1));
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, m.place(call)).text(),
              "!Cannot evaluate function 'P::f' invocation without parameter redefining an invoked function feature");

    auto& unknown = m.doc->make<InvocationExpression>();
    EXPECT_EQ(evaluate(compiler, m.place(unknown, "g")).text(), "!Cannot call an unknown function");

    // A function value that is no function.
    auto& not_a_function = m.call("collect", {&m.op(m.integer(1), O::Range, m.integer(3)), &m.integer(5)},
                                  "ControlFunctions");
    EXPECT_EQ(evaluate(compiler, m.place(not_a_function, "h")).text(), "!Value is not a function");

    // Built-ins switched off.
    EvaluationOptions options;
    options.allow_builtin_functions = false;
    EXPECT_EQ(evaluate(compiler, m.place(m.call("size", {&m.integer(1)}), "i"), options).text(),
              "!Cannot call an unknown function");
}

TEST(CompilerTest, FeaturesChainsAndScopes) {
    ExpressionModel m;
    auto& a = m.feature(m.package, "a", &m.integer(2));
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, m.place(m.op(m.ref(a), O::Plus, m.integer(1)), "x")).text(), "3");

    // A feature whose value refers to itself ends at the recursion limit.
    auto& self_ref = m.feature(m.package, "b");
    self_ref.feature_value_member_accessor().set_member_element(m.op(m.ref(self_ref), O::Plus, m.integer(1)));
    EXPECT_EQ(evaluate(compiler, m.place(m.ref(self_ref), "y")).text(),
              "!recursion limit reached while evaluating expression");

    // car.mass, with the value written in the definition.
    auto& car_def = m.own<Type>(m.package, Types::Class, "Car");
    auto& mass = m.feature(car_def, "mass", &m.integer(1000));
    auto& car = m.feature(m.package, "car");
    ExpressionModel::specialize(car, car_def, Types::FeatureTyping);
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(m.ref(car), mass), "z")).text(), "1000");

    // A feature without a value is the feature itself.
    auto& plain = m.feature(m.package, "plain");
    EXPECT_EQ(evaluate(compiler, m.place(m.ref(plain), "w")).text(), element_text(plain));
    EXPECT_EQ(evaluate(compiler, plain).text(), element_text(plain));

    // A feature evaluated in a scope is resolved there.
    EvaluationOptions in_car;
    in_car.scope = &car;
    EXPECT_EQ(evaluate(compiler, mass, in_car).text(), "1000");

    // Member access on an integer.
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(m.integer(1), mass), "v")).text(),
              "!Built-in data types have no member features");

    // An unresolved reference.
    EXPECT_EQ(evaluate(compiler, m.place(m.doc->make<FeatureReferenceExpression>(), "u")).text(),
              "!Cannot access values of an unlinked feature");
}

TEST(CompilerTest, ClassificationAndCasts) {
    ExpressionModel m;
    auto& t = m.own<Type>(m.package, Types::Class, "T");
    auto& u = m.own<Type>(m.package, Types::Class, "U");
    auto& sub = m.own<Type>(m.package, Types::Class, "Sub");
    ExpressionModel::specialize(sub, t, Types::Subclassification);
    auto& f = m.feature(m.package, "f");
    ExpressionModel::specialize(f, sub, Types::FeatureTyping);
    auto& g = m.feature(m.package, "g");
    ExpressionModel::specialize(g, u, Types::FeatureTyping);
    auto both = [&]() -> Expression& { return m.op(O::Comma, {&m.ref(f), &m.ref(g)}); };

    struct Case {
        Expression* e;
        std::string expected;
    };
    std::vector<Case> cases = {
        {&m.classify(O::IsType, &m.ref(f), t), "true"},
        {&m.classify(O::HasType, &m.ref(f), t), "false"},
        {&m.classify(O::HasType, &m.ref(f), sub), "true"},
        {&m.classify(O::IsType, &both(), t), "false"},
        {&m.classify(O::At, &both(), t), "true"},
        {&m.classify(O::IsType, &m.null(), t), "false"},
        {&m.classify(O::IsType, &m.integer(1), t), "false"},
        {&m.classify(O::As, &both(), t), element_text(f)},
        {&m.classify(O::As, &both(), sub), element_text(f)},
        {&m.classify(O::As, &m.ref(g), t), "null"},
    };
    Compiler compiler;
    int i = 0;
    for (auto& c : cases) EXPECT_EQ(evaluate(compiler, m.place(*c.e, "c" + std::to_string(i++))).text(), c.expected);

    // Without a type argument.
    auto& missing = m.doc->make<OperatorExpression>();
    missing.set_operator(O::IsType);
    argument_mut(missing).append(m.integer(1));
    EXPECT_EQ(evaluate(compiler, m.place(missing, "m")).text(),
              "!Invalid classification expression - missing type argument");
}

TEST(CompilerTest, ScalarTypesFromTheLibraryCache) {
    ExpressionModel m;
    LibraryCache library;
    auto& scalars = ExpressionModel::own<Namespace>(*m.library->root(), Types::Package, "ScalarValues");
    auto& real = ExpressionModel::own<Type>(scalars, Types::DataType, "Real");
    auto& integer = ExpressionModel::own<Type>(scalars, Types::DataType, "Integer");
    ExpressionModel::specialize(integer, real, Types::Subclassification);
    library.real = &real;
    library.integer = &integer;
    Context context(library);
    EvaluationOptions options;
    options.context = &context;
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, m.place(m.classify(O::IsType, &m.integer(5), real), "a"), options).text(), "true");
    EXPECT_EQ(evaluate(compiler, m.place(m.classify(O::HasType, &m.integer(5), real), "b"), options).text(), "false");
    EXPECT_EQ(evaluate(compiler, m.place(m.classify(O::HasType, &m.integer(5), integer), "c"), options).text(),
              "true");
    // Without the cache the library names decide.
    EXPECT_EQ(evaluate(compiler, m.place(m.classify(O::IsType, &m.integer(5), integer), "d")).text(), "true");
}

TEST(CompilerTest, MetadataAccess) {
    ExpressionModel m;
    auto& target = m.own<Type>(m.package, Types::Class, "Target");
    auto& bare = m.own<Type>(m.package, Types::Class, "Bare");
    auto& tag_def = m.own<Type>(m.package, Types::Metaclass, "Tag");
    auto& tag = m.own<Feature>(target, Types::MetadataFeature, "tag", Types::OwningMembership);
    ExpressionModel::specialize(tag, tag_def, Types::FeatureTyping);
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, m.place(m.metadata_access(bare), "a")).text(),
              "<Metaclass of " + element_text(bare) + ">");
    EXPECT_EQ(evaluate(compiler, m.place(m.metadata_access(target), "b")).text(),
              "[" + element_text(tag) + ", <Metaclass of " + element_text(target) + ">]");
    EXPECT_EQ(evaluate(compiler, m.place(m.classify(O::AtAt, &m.metadata_access(target), tag_def), "c")).text(),
              "true");
    EXPECT_EQ(evaluate(compiler, m.place(m.classify(O::Meta, &m.metadata_access(target), tag_def), "d")).text(),
              element_text(tag));
    EXPECT_EQ(evaluate(compiler, m.place(m.classify(O::AtAt, &m.metadata_access(bare), tag_def), "e")).text(),
              "false");
    auto& unlinked = m.doc->make<MetadataAccessExpression>();
    EXPECT_EQ(evaluate(compiler, m.place(unlinked, "f")).text(), "!Cannot access metadata of an unlinked element");
}

TEST(CompilerTest, Requirements) {
    ExpressionModel m;
    auto constraint = [&](Namespace& in, bool value, RequirementConstraintKind kind) -> Feature& {
        auto& c = ExpressionModel::own<Feature>(in, Types::ConstraintUsage, {}, Types::RequirementConstraintMembership);
        unchecked_as<RequirementConstraintMembership>(c.parent())->set_kind(kind);
        ExpressionModel::set_result_expression(c, m.boolean(value));
        return c;
    };
    auto requirement = [&](std::string_view name) -> Feature& {
        return ExpressionModel::own<Feature>(m.package, Types::RequirementUsage, name);
    };
    Compiler compiler;
    auto& empty = requirement("empty");
    constraint(empty, false, RequirementConstraintKind::Assumption);
    EXPECT_EQ(evaluate(compiler, empty).text(), "true");

    auto& failing = requirement("failing");
    constraint(failing, true, RequirementConstraintKind::Requirement);
    constraint(failing, false, RequirementConstraintKind::Requirement);
    EXPECT_EQ(evaluate(compiler, failing).text(), "false");

    auto& assumed_false = requirement("assumed");
    constraint(assumed_false, false, RequirementConstraintKind::Assumption);
    auto& never = constraint(assumed_false, true, RequirementConstraintKind::Requirement);
    ExpressionModel::set_result_expression(never, m.op(m.integer(1), O::Divide, m.integer(0)));
    EXPECT_EQ(evaluate(compiler, assumed_false).text(), "true");

    auto& held = requirement("held");
    constraint(held, true, RequirementConstraintKind::Assumption);
    constraint(held, true, RequirementConstraintKind::Requirement);
    constraint(held, true, RequirementConstraintKind::Requirement);
    EXPECT_EQ(evaluate(compiler, held).text(), "true");
}

TEST(CompilerTest, WarningsDoNotFailTheEvaluation) {
    ExpressionModel m;
    Compiler compiler;
    auto r = evaluate(compiler, m.place(m.op(m.integer(0), O::LogicalAnd, m.op(m.integer(1), O::Divide, m.integer(0))), "a"));
    EXPECT_EQ(r.text(), "false");
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].severity, radude::DiagnosticSeverity::Warning);
    EXPECT_EQ(r.diagnostics[0].message, "Implicit conversion of integer to bool");

    auto t = evaluate(compiler, m.place(m.unsigned_integer(9223372036854775808ull), "b"));
    EXPECT_EQ(t.text(), "9223372036854775807");
    ASSERT_EQ(t.diagnostics.size(), 1u);
    EXPECT_EQ(t.diagnostics[0].message, "Value 9223372036854775808 is truncated to 9223372036854775807");
    EXPECT_EQ(t.diagnostics[0].code_text(), "integer-truncation");

    // 1 and true: only the deciding or last value is converted.
    EXPECT_TRUE(evaluate(compiler, m.place(m.op(m.integer(5), O::LogicalAnd, m.boolean(true)), "c")).diagnostics.empty());
}

TEST(CompilerTest, EntriesAndReports) {
    ExpressionModel m;
    Compiler compiler;
    auto r = evaluate(compiler, m.package);
    EXPECT_EQ(r.text(), "!Unsupported compilation entry point 'Package'");

    auto ok = evaluate(compiler, m.place(m.op(m.integer(1), O::Plus, m.integer(1))));
    EXPECT_EQ(ok.text(), "2");
    EXPECT_TRUE(ok.diagnostics.empty());

    // A compiler is reused after a failure, from clean stacks.
    EXPECT_FALSE(evaluate(compiler, m.place(m.op(m.integer(1), O::Divide, m.integer(0)), "y")).value);
    EXPECT_EQ(evaluate(compiler, m.place(m.integer(7), "z")).text(), "7");

    // The plain form with its own sink.
    Context context;
    int calls = 0;
    DiagnosticSink counting{[](void* data, std::span<const Element* const>, radude::DiagnosticArgs&&, fmt::string_view,
                               fmt::format_args) { ++*static_cast<int*>(data); },
                            &calls};
    EXPECT_FALSE(compiler.evaluate(m.place(m.op(m.integer(1), O::Divide, m.integer(0)), "w"),
                                   EvaluationOptions{&context}, counting));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(context.failed());
    EXPECT_FALSE(context.has_runtime());
}

struct IdleRuntime : vm::detail::Runtime {
    vm::Function make_function(const Value&) override { return {}; }
    void log(radude::DiagnosticSeverity, std::string_view, fmt::string_view, fmt::format_args) override {}
};

void evaluate_inside_another(const Element& e) {
    Context context;
    Compiler inner;
    IdleRuntime runtime;
    auto guard = context.set_runtime(runtime);
    inner.evaluate(e, EvaluationOptions{&context}, DiagnosticSink{});
}

TEST(CompilerDeathTest, NestedEvaluationIsAContractFailure) {
    ExpressionModel m;
    auto& e = m.place(m.integer(1));
    EXPECT_DEATH(evaluate_inside_another(e), "Nested evaluation is not supported");
}

TEST(CompilerTest, Filters) {
    ExpressionModel m;
    auto& marked = m.own<Type>(m.package, Types::Class, "Marked");
    auto& unmarked = m.own<Type>(m.package, Types::Class, "Unmarked");
    auto& tag_def = m.own<Type>(m.package, Types::Metaclass, "Tag");
    auto& tag = m.own<Feature>(marked, Types::MetadataFeature, "tag", Types::OwningMembership);
    ExpressionModel::specialize(tag, tag_def, Types::FeatureTyping);

    Context context;
    Compiler compiler;
    auto& is_tagged = m.place(m.classify(O::At, nullptr, tag_def), "f1");
    const Expression* filters[] = {&is_tagged};
    EXPECT_TRUE(passes_filters(compiler, marked, Filters{&context, filters}));
    EXPECT_FALSE(passes_filters(compiler, unmarked, Filters{&context, filters}));
    EXPECT_TRUE(passes_filters(compiler, unmarked, Filters{&context, {}}));

    // A failing filter is skipped; a non-Boolean one is reported.
    auto& failing = m.place(m.op(m.integer(1), O::Divide, m.integer(0)), "f2");
    auto& zero = m.place(m.integer(0), "f3");
    const Expression* mixed[] = {&failing, &zero};
    std::vector<std::string> messages;
    FilterSink sink{[](void* data, const Element&, radude::DiagnosticArgs&& args, std::span<const Element* const>,
                       fmt::string_view format, fmt::format_args arguments) {
                        auto d = radude::make_diagnostic(std::move(args), format, arguments);
                        std::string text = d.message;
                        for (auto& info : d.related_information) text += " | " + info.message;
                        static_cast<std::vector<std::string>*>(data)->push_back(text);
                    },
                    &messages};
    EXPECT_FALSE(evaluate_filter_expression(compiler, marked, Filters{&context, mixed}, sink));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].substr(0, messages[0].find(" | #")),
              "Division by zero error | While evaluating filter expression | On " + element_text(marked));
    EXPECT_EQ(messages[1], "Filter expression did not evaluate to a boolean | Evaluated to 0 instead | On " +
                               element_text(marked));

    auto report = compiler.evaluate_filter(marked, FilterOptions{&context, &is_tagged}, std::pmr::get_default_resource());
    EXPECT_FALSE(report.report.fatal);
    EXPECT_EQ(to_string(*report.value), "true");
}

}  // namespace

#include "radude/sysml.interpreter/byte_code.hpp"
#include "radude/sysml.interpreter/machine.hpp"
#include "radude/sysml.interpreter/operators.hpp"

namespace {

// The first error of a failed evaluation or run, or the value's text.
struct MachineRun {
    bool compiled = false;
    std::string text;
};

MachineRun run_on_machine(const Element& expression) {
    Context context;
    Compiler compiler;
    Script script;
    ByteCodegen codegen(script);
    auto report = compiler.compile(codegen, expression, EvaluationOptions{&context}, std::pmr::get_default_resource());
    if (report.fatal) return {false, report.diagnostics.empty() ? "" : "!" + report.diagnostics.front().message};
    EXPECT_TRUE(format_listing(script).has_value());
    Machine machine;
    auto result = machine.execute(context, script, &expression, {});
    if (!result) return {true, "!" + result.error().message};
    return {true, to_string(*result)};
}

TEST(ByteCodeTest, MachineAgreesWithTheEvaluatorOnTheTable) {
    // Rows whose byte code needs function values, and rows whose machine
    // message differs from the compiler's for the same failure.
    const std::set<std::string_view> not_compiled = {"collect", "collect over an unbounded range", "select"};
    const std::map<std::string_view, std::string> machine_message = {
        {"index out of bounds", "!index out of bounds"},
        {"index by a real", "!indexing expected integer"},
        {"exists over an unbounded range", "!Functions are not yet supported"},
        {"exists that nothing decides", "!Functions are not yet supported"},
        {"bad operands", "!Invalid operator '+' for operand types 'bool' and 'integer'"},
        {"bad unary", "!Invalid operator '-' for operand types 'bool' and 'null'"},
        {"not of integer", "!Invalid operator 'not' for operand types 'integer' and 'null'"},
        {"collection functions are evaluated from the model", "!invocations of model functions cannot be compiled yet"},
    };
    int compared = 0;
    for (auto& row : table()) {
        ExpressionModel m;
        Expression& e = m.place(row.build(m));
        Compiler compiler;
        std::string evaluated = evaluate(compiler, e).text();
        MachineRun machine = run_on_machine(e);
        if (not_compiled.contains(row.name)) {
            EXPECT_FALSE(machine.compiled) << row.name;
            continue;
        }
        auto other = machine_message.find(row.name);
        EXPECT_EQ(machine.text, other != machine_message.end() ? other->second : evaluated) << row.name;
        ++compared;
    }
    EXPECT_GT(compared, 40);
}

TEST(ByteCodeTest, FeaturesRunInTheirOwnFunctions) {
    ExpressionModel m;
    auto& a = m.feature(m.package, "a", &m.op(m.integer(2), Operator::Multiply, m.integer(3)));
    auto& car_def = m.own<Type>(m.package, Types::Class, "Car");
    auto& mass = m.feature(car_def, "mass", &m.integer(1000));
    auto& car = m.feature(m.package, "car");
    ExpressionModel::specialize(car, car_def, Types::FeatureTyping);
    auto& sum = m.place(m.op(m.ref(a), Operator::Plus, m.chain(m.ref(car), mass)));
    EXPECT_EQ(run_on_machine(sum).text, "1006");
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, sum).text(), "1006");

    // A feature whose value refers to itself ends at the machine's depth.
    auto& self_ref = m.feature(m.package, "b");
    self_ref.feature_value_member_accessor().set_member_element(m.op(m.ref(self_ref), Operator::Plus, m.integer(1)));
    EXPECT_EQ(run_on_machine(m.place(m.ref(self_ref), "y")).text,
              "!recursion limit reached while evaluating expression");
}

TEST(ByteCodeTest, GeneratorWritesAndPatches) {
    ExpressionModel m;
    Script script;
    ByteCodegen g(script);
    g.begin_function(m.package);
    EXPECT_EQ(g.write_constant(Value()).operand, 0x30000000u);
    EXPECT_EQ(g.write_constant(Value(true)).operand, 0x40000000u);
    EXPECT_EQ(g.write_constant(Value(false)).operand, 0x50000000u);
    EXPECT_TRUE(script.constants.empty());
    Address five = g.write_constant(Value(5));
    Address again = g.write_constant(Value(5));
    EXPECT_EQ(five.operand, 0x10000000u);
    EXPECT_EQ(again.operand, 0x10000001u);
    EXPECT_EQ(five.kind, kind::Integer);
    EXPECT_EQ(five.multiplicity, shape::One);
    EXPECT_EQ(g.write_constant(Value::make_array({Value(1), Value(2), Value(3)})).multiplicity, shape::Many);

    // a and b into temp 0: both conditional jumps go to the false branch.
    Address t = g.allocate_temporary(kind::Bool, shape::One, nullptr);
    g.write_and_operand(five);
    g.write_and_operand(again);
    g.write_and_result(t, 2);
    g.end_function(t);
    auto listing = format_listing(script);
    ASSERT_TRUE(listing.has_value()) << listing.error().message;
    EXPECT_EQ(*listing,
              "jump_if_not 5 to 32\n"
              "jump_if_not 5 to 32\n"
              "assign temp[0x0000000] = true\n"
              "jump 41\n"
              "assign temp[0x0000000] = false\n"
              "== end -> temp[0x0000000] ==\n");

    Script other;
    ByteCodegen h(other);
    h.begin_function(m.package);
    Address d = h.allocate_temporary(kind::Element, shape::Any, nullptr);
    h.write_binary_operator(d, op::Plus, five, five);
    h.write_binary_operator(d, op::Divide, five, five);
    EXPECT_EQ(other.code_.code_[0], static_cast<std::uint8_t>(Opcode::operator_validated));
    EXPECT_EQ(other.code_.code_[14], static_cast<std::uint8_t>(Opcode::operator_));
    std::size_t before = other.code_.code_.size();
    h.write_call_builtin_function(d, 69, {});
    EXPECT_EQ(other.code_.code_.size() - before, 9u);
    h.rollback_function();
    EXPECT_TRUE(other.code_.code_.empty());
}

TEST(ByteCodeTest, CursorAndListingFailures) {
    std::vector<std::uint8_t> code(10, 0);
    ByteCodeCursor cursor(code);
    EXPECT_TRUE(cursor.advance(9).has_value());
    EXPECT_TRUE(cursor.jump_to(0).has_value());
    EXPECT_EQ(cursor.advance(10).error(), "tried advancing cursor past the end");
    EXPECT_TRUE(cursor.jump_to(9).has_value());
    EXPECT_EQ(cursor.jump_to(10).error(), "bytecode cursor cannot jump out of bounds");

    Script script;
    script.code_.code_ = {static_cast<std::uint8_t>(Opcode::noop), static_cast<std::uint8_t>(Opcode::noop)};
    EXPECT_EQ(format_listing(script).error().message, "tried advancing cursor past the end");
    script.code_.code_ = {static_cast<std::uint8_t>(Opcode::end), 0, 0};
    EXPECT_EQ(format_listing(script).error().message, "not enough data to deserialize instruction arguments");
    script.code_.code_ = {static_cast<std::uint8_t>(Opcode::end), 7, 0, 0, 0x10};
    EXPECT_EQ(format_listing(script).error().message, "constant address out of bounds");
    script.code_.code_ = {200};
    EXPECT_FALSE(format_listing(script).has_value());
}

TEST(ByteCodeTest, MachineEdges) {
    ExpressionModel m;
    Context context;
    Machine machine;
    Script empty;
    EXPECT_TRUE(machine.execute(context, empty, &m.package, {})->is_null());

    Script script;
    ByteCodegen g(script);
    g.begin_function(m.package);
    Address t = g.allocate_temporary(kind::Integer, shape::One, nullptr);
    g.write_get_indexed(t, g.write_constant(Value::range(5, 10)), g.write_constant(Value(3)));
    g.end_function(t);
    EXPECT_EQ(to_string(*machine.execute(context, script, &m.package, {})), "7");

    auto& other = m.own<Type>(m.package, Types::Class, "Other");
    auto missing = machine.execute(context, script, &other, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "invalid entry point 'self'");
    EXPECT_EQ(missing.error().opcode, 255);

    // Two features without values evaluate to themselves.
    Script features;
    ByteCodegen h(features);
    auto& f1 = m.feature(m.package, "f1");
    auto& f2 = m.feature(m.package, "f2");
    h.begin_function(m.package);
    Address list = h.write_constant(Value::from_elements(std::vector<const Element*>{&f1, &f2}));
    Address acc = h.allocate_temporary(kind::Element, shape::Any, nullptr);
    Address features_slot = h.allocate_temporary(kind::Element, shape::Any, nullptr);
    Address result = h.allocate_temporary(kind::Element, shape::Any, nullptr);
    h.write_assign(features_slot, list);
    // evaluate_feature acc = features (result slot)
    features.code_.code_.push_back(static_cast<std::uint8_t>(Opcode::evaluate_feature));
    for (auto w : {acc.operand, features_slot.operand, result.operand})
        for (int i = 0; i < 4; ++i) features.code_.code_.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    h.end_function(acc);
    auto both = machine.execute(context, features, &m.package, {});
    ASSERT_TRUE(both) << both.error().message;
    EXPECT_EQ(*both->as_elements(), (std::vector<const Element*>{&f1, &f2}));
}

}  // namespace

namespace {

TEST(CompilerTest, IndexingCollectionsAndArrays) {
    using O = Operator;
    ExpressionModel m;
    auto& collections = ExpressionModel::own<Namespace>(*m.library->root(), Types::Package, "Collections");
    auto& collection = ExpressionModel::own<Type>(collections, Types::Class, "Collection");
    auto& elements = m.feature(collection, "elements");
    auto& ordered = ExpressionModel::own<Type>(collections, Types::Class, "OrderedCollection");
    ExpressionModel::specialize(ordered, collection, Types::Subclassification);
    auto& array = ExpressionModel::own<Type>(collections, Types::Class, "Array");
    ExpressionModel::specialize(array, ordered, Types::Subclassification);
    auto& dimensions = m.feature(array, "dimensions");
    LibraryCache library;
    library.ordered_collection = &ordered;
    library.collection_elements = &elements;
    library.array = &array;
    library.array_dimensions = &dimensions;
    Context context(library);
    EvaluationOptions options;
    options.context = &context;

    auto values = [&](std::vector<std::int64_t> items) -> Expression& {
        std::vector<Expression*> literals;
        for (auto i : items) literals.push_back(&m.integer(i));
        return m.op(O::Comma, literals);
    };
    // A 2 x 3 array of 1..6 and an ordered collection of 10, 20, 30.
    auto& matrix_type = m.own<Type>(m.package, Types::Class, "Matrix");
    ExpressionModel::specialize(matrix_type, array, Types::Subclassification);
    auto& matrix_elements = m.feature(matrix_type, "matrixElements", &values({1, 2, 3, 4, 5, 6}));
    ExpressionModel::specialize(matrix_elements, elements, Types::Redefinition);
    auto& matrix_dimensions = m.feature(matrix_type, "matrixDimensions", &values({2, 3}));
    ExpressionModel::specialize(matrix_dimensions, dimensions, Types::Redefinition);
    auto& list_type = m.own<Type>(m.package, Types::Class, "List");
    ExpressionModel::specialize(list_type, ordered, Types::Subclassification);
    auto& list_elements = m.feature(list_type, "listElements", &values({10, 20, 30}));
    ExpressionModel::specialize(list_elements, elements, Types::Redefinition);

    auto& a = m.feature(m.package, "a");
    ExpressionModel::specialize(a, matrix_type, Types::FeatureTyping);
    auto& l = m.feature(m.package, "l");
    ExpressionModel::specialize(l, list_type, Types::FeatureTyping);

    auto index = [&](Feature& f, std::vector<std::int64_t> at, std::string_view name) -> Expression& {
        return m.place(m.op(O::If, {&m.ref(f), &values(at)}, Types::IndexExpression), name);
    };
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, index(a, {2, 1}, "i1"), options).text(), "4");
    EXPECT_EQ(evaluate(compiler, index(a, {1, 3}, "i2"), options).text(), "3");
    EXPECT_EQ(evaluate(compiler, index(a, {3, 1}, "i3"), options).text(), "!array index out of bounds");
    EXPECT_EQ(evaluate(compiler, index(a, {1}, "i4"), options).text(),
              "!index dimensions don't match array dimensions");
    EXPECT_EQ(evaluate(compiler, index(l, {2}, "i5"), options).text(), "20");
    // Without the library's collections the value itself is indexed.
    EXPECT_EQ(evaluate(compiler, index(l, {1}, "i6")).text(), element_text(l));
}

}  // namespace

namespace {

TEST(CompilerTest, QuantitiesScaleByTheirUnit) {
    using O = Operator;
    ExpressionModel m;
    auto& units = ExpressionModel::own<Namespace>(*m.library->root(), Types::Package, "Units");
    auto& prefix_type = ExpressionModel::own<Type>(units, Types::Class, "UnitPrefix");
    auto& prefix_factor = m.feature(prefix_type, "conversionFactor");
    auto& unit_type = ExpressionModel::own<Type>(units, Types::Class, "MeasurementUnit");
    auto& unit_conversion = m.feature(unit_type, "unitConversion");
    auto& conversion_type = ExpressionModel::own<Type>(units, Types::Class, "UnitConversion");
    auto& factor = m.feature(conversion_type, "conversionFactor");
    auto& reference = m.feature(conversion_type, "referenceUnit");
    auto& kilogram = m.feature(units, "kilogram");
    LibraryCache library;
    library.unit_prefix = &prefix_type;
    library.unit_prefix_conversion_factor = &prefix_factor;
    library.unit_conversion = &unit_conversion;
    library.conversion_factor = &factor;
    library.reference_unit = &reference;
    Context context(library);
    EvaluationOptions options;
    options.context = &context;
    options.experimental_quantities = true;

    // metre is a base unit; km converts to it with the factor 1000.
    auto& metre = m.feature(m.package, "m");
    ExpressionModel::specialize(metre, unit_type, Types::FeatureTyping);
    auto& km = m.feature(m.package, "km");
    ExpressionModel::specialize(km, unit_type, Types::FeatureTyping);
    auto& km_conversion = m.feature(km, "conversion");
    ExpressionModel::specialize(km_conversion, unit_conversion, Types::Redefinition);
    ExpressionModel::specialize(km_conversion, conversion_type, Types::FeatureTyping);
    ExpressionModel::specialize(m.feature(km_conversion, "f", &m.integer(1000)), factor, Types::Redefinition);
    ExpressionModel::specialize(m.feature(km_conversion, "r", &m.ref(metre)), reference, Types::Redefinition);
    // The prefix kilo with its factor.
    auto& kilo = m.feature(m.package, "kilo");
    ExpressionModel::specialize(kilo, prefix_type, Types::FeatureTyping);
    ExpressionModel::specialize(m.feature(kilo, "kf", &m.integer(1000)), prefix_factor, Types::Redefinition);

    auto quantity = [&](Expression& number, Feature& unit, std::string_view name) -> Expression& {
        return m.place(m.op(number, O::Quantity, m.ref(unit)), name);
    };
    Compiler compiler;
    EXPECT_EQ(evaluate(compiler, quantity(m.integer(5), metre, "a"), options).text(), "5");
    EXPECT_EQ(evaluate(compiler, quantity(m.integer(5), km, "b"), options).text(), "5000");
    EXPECT_EQ(evaluate(compiler, quantity(m.integer(2), kilogram, "c"), options).text(), "2");
    EXPECT_EQ(evaluate(compiler, quantity(m.integer(3), kilo, "d"), options).text(), "3000");
    EXPECT_EQ(evaluate(compiler, quantity(m.integer(5), km, "e")).text(), "!Operator '[' is not model-level evaluable");
    // Outside a quantity the unit is a plain feature.
    EXPECT_EQ(evaluate(compiler, m.place(m.ref(km), "f"), options).text(), element_text(km));
}

}  // namespace

namespace {

TEST(ByteCodeTest, NullCodegenAndScriptCache) {
    NullCodegen null;
    Address five = null.write_constant(Value(5));
    EXPECT_EQ(five.kind, kind::Integer);
    EXPECT_EQ(five.multiplicity, shape::One);
    EXPECT_EQ(five.operand, operand_word(AddressMode::Constant));
    Address nothing = null.write_constant(Value());
    EXPECT_EQ(nothing.kind, kind::Null);
    EXPECT_EQ(nothing.multiplicity, shape::Optional);
    EXPECT_EQ(nothing.operand, operand_word(AddressMode::Constant));
    EXPECT_EQ(null.self_address().multiplicity, shape::Any);
    Address t = null.allocate_temporary(kind::Real, shape::One, nullptr);
    EXPECT_EQ(t.operand, operand_word(AddressMode::Temporary));
    EXPECT_EQ(t.kind, kind::Real);

    ExpressionModel m;
    ScriptCache cache;
    EXPECT_EQ(cache.find(*m.doc), nullptr);
    Script script;
    script.constants.push_back(Value(1));
    cache.insert_or_assign(*m.doc, std::move(script));
    auto held = cache.find(*m.doc);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(cache.erase(*m.doc));
    EXPECT_FALSE(cache.erase(*m.doc));
    EXPECT_EQ(held->constants.size(), 1u);  // a holder keeps an erased script alive
}

}  // namespace

namespace {

TEST(CompilerTest, ReportFormsOfFeaturesAndFilters) {
    ExpressionModel m;
    auto& car_def = m.own<Type>(m.package, Types::Class, "Car");
    auto& mass = m.feature(car_def, "mass", &m.op(m.integer(1), Operator::Divide, m.integer(0)));
    auto& car = m.feature(m.package, "car");
    ExpressionModel::specialize(car, car_def, Types::FeatureTyping);
    Context context;
    Compiler compiler;
    auto result = compiler.evaluate_feature(mass, EvaluateOptions{&context, &car}, std::pmr::get_default_resource());
    EXPECT_TRUE(result.report.fatal);
    ASSERT_EQ(result.report.diagnostics.size(), 1u);
    EXPECT_EQ(result.report.diagnostics[0].message, "Division by zero error");
    // The trace starts at the scope the feature was evaluated in.
    EXPECT_EQ(result.report.diagnostics[0].related_information.front().message,
              "#1 Evaluating " + element_text(car));
}

TEST(ByteCodeTest, FeaturesOfOtherDocumentsNeedTheirScripts) {
    ExpressionModel m;
    auto& a = m.feature(m.package, "a", &m.integer(2));
    auto& e = m.place(m.ref(a));
    Context context;
    Compiler compiler;
    // The script of the document with `a` holds a's function only.
    Script with_a;
    ByteCodegen g(with_a);
    ASSERT_FALSE(compiler.compile(g, a, EvaluationOptions{&context}, std::pmr::get_default_resource()).fatal);
    // A script of another document for the reference itself.
    Script entry;
    ByteCodegen h(entry);
    h.begin_function(*m.library->root());
    Address features = h.allocate_temporary(kind::Element, shape::Any, nullptr);
    Address result = h.allocate_temporary(kind::Element, shape::Any, nullptr);
    h.write_access_feature(result, h.write_constant(Value(static_cast<const Element*>(&m.package))), a);
    (void)features;
    h.end_function(result);
    Machine machine;
    auto missing = machine.execute(context, entry, m.library->root(), {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "script for feature has not been compiled yet");

    struct OneScript : Environment {
        std::shared_ptr<Script> script;
        std::shared_ptr<Script> script_for_document(const GeneratedDocument&) override { return script; }
    };
    auto environment = std::make_shared<OneScript>();
    environment->script = std::make_shared<Script>(std::move(with_a));
    machine.set_environment(environment);
    auto found = machine.execute(context, entry, m.library->root(), {});
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(to_string(*found), "2");
    (void)e;
}

}  // namespace
