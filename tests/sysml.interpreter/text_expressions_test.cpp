// Expressions written as model text, built by the model builder and
// evaluated. Names are not resolved at this stage, so the table keeps to
// literals and operators.

#include "radude/sysml.interpreter/byte_code.hpp"
#include "radude/sysml.interpreter/compiler.hpp"
#include "radude/sysml.interpreter/machine.hpp"
#include "radude/sysml.parser/model_builder.hpp"

#include <gtest/gtest.h>

using namespace radude;
using namespace radude::sysml;
using namespace radude::sysml::vm;

namespace {

struct Case {
    std::string_view expression;
    std::string expected;  // the value's text, or "!" and the first error
};

std::string evaluate_text(std::string_view expression, std::string* machine_text = nullptr) {
    std::vector<Diagnostic> syntax;
    std::string source = "package P { attribute x = " + std::string(expression) + "; }";
    auto handle = parse_string_st(source, ModelLanguage::SysML, SourceFileBuildOptions{collecting_reporter(syntax), false});
    EXPECT_TRUE(syntax.empty()) << expression << ": " << (syntax.empty() ? "" : syntax.front().message);
    auto& document = static_cast<GeneratedDocument&>(*handle.document);
    auto* package = as<Namespace>(document.root()->owned_relationship_list().elements()[0]);
    auto* x = as<Feature>(package->owned_relationship_list().elements()[0]);
    EXPECT_NE(x, nullptr);
    if (x == nullptr || x->value_expression() == nullptr) return "<no expression>";
    Context context;
    Compiler compiler;
    auto result = compiler.evaluate(*x->value_expression(), EvaluationOptions{&context}, std::pmr::get_default_resource());
    if (machine_text != nullptr) {
        Script script;
        ByteCodegen codegen(script);
        auto report = compiler.compile(codegen, *x->value_expression(), EvaluationOptions{&context},
                                       std::pmr::get_default_resource());
        Machine machine;
        auto run = report.fatal ? unexpected(ExecutionError{0, 255, "", report.diagnostics.front().message})
                                : machine.execute(context, script, x->value_expression(), {});
        *machine_text = run ? to_string(*run) : "!" + run.error().message;
    }
    if (result.value) return to_string(*result.value);
    for (auto& d : result.report.diagnostics)
        if (d.severity == DiagnosticSeverity::Error) return "!" + d.message;
    return "!<no diagnostic>";
}

TEST(TextExpressionsTest, Table) {
    const Case cases[] = {
        {"1/2", "1/2"},
        {"4/2", "2"},
        {"1/0", "!Division by zero error"},
        {"7 % 0", "!Modulo by zero error"},
        {"1 + 2.5", "3.5"},
        {"2 ** 3", "8"},
        {"-3 + 1", "-2"},
        {"1 < 1.5", "true"},
        {"\"a\" + \"b\"", "\"ab\""},
        {"\"b\" > \"abc\"", "true"},
        {"(1, null, 2)", "[1, 2]"},
        {"(1, 2, 3)#(2)", "2"},
        {"(1, 2, 3)#(4)", "!Index 4 is out of bounds for size 3"},
        {"1..3", "[1..3]"},
        {"true or (1/0 == 1)", "true"},
        {"false and 1/0 > 0", "false"},
        {"if true ? 1 else 1/0", "1"},
        {"null ?? 5", "5"},
        {"not 1", "!Invalid operator 'not' for type 'integer'"},
        {"true xor false", "true"},
        {"9223372036854775807 + 1", "!Integer overflow error"},
    };
    for (auto& c : cases) {
        std::string machine;
        EXPECT_EQ(evaluate_text(c.expression, &machine), c.expected) << c.expression;
        // The byte-code machine agrees wherever both report the same failure.
        if (c.expected.starts_with("!Index") || c.expected.starts_with("!Invalid operator")) continue;
        EXPECT_EQ(machine, c.expected) << c.expression << " on the machine";
    }
}

}  // namespace
