// Random expression trees, evaluated under a small step limit: evaluation
// never crashes or hangs, and fails only with an error diagnostic. The seed
// is fixed so that a failure can be replayed.

#include "expression_model.hpp"

#include "radude/sysml.interpreter/builtins.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace radude::sysml;
using namespace radude::sysml::vm;
using namespace radude::sysml::vm::testing;

namespace {

class RandomExpressions {
public:
    RandomExpressions(ExpressionModel& m, std::uint32_t seed) : m_(m), random_(seed) {}

    /// Features and functions that random expressions refer to; their values
    /// and bodies are random expressions too, so references may cycle.
    void add_targets(int features, int functions) {
        for (int i = 0; i < features; ++i) features_.push_back(&m_.feature(m_.package, "f" + std::to_string(i)));
        for (int i = 0; i < functions; ++i) {
            auto& f = ExpressionModel::own<radude::sysml::Function>(m_.package, Types::Function,
                                                                    "fn" + std::to_string(i));
            parameters_.push_back(m_.in_parameters(f, {"p"})[0]);
            functions_.push_back(&f);
        }
        for (auto* f : features_)
            if (pick(4) != 0) f->feature_value_member_accessor().set_member_element(make(3));
        for (std::size_t i = 0; i < functions_.size(); ++i)
            unchecked_as<radude::sysml::Function>(functions_[i])
                ->result_expression_member_accessor()
                .set_member_element(make(3));
    }

    Expression& make(int depth) {
        if (depth <= 0 || pick(4) == 0) return literal();
        if (!features_.empty() && pick(8) == 0) {
            switch (pick(3)) {
            case 0: return m_.ref(*features_[pick(static_cast<int>(features_.size()))]);
            case 1: return m_.ref(*parameters_[pick(static_cast<int>(parameters_.size()))]);
            default:
                return m_.invoke(*functions_[pick(static_cast<int>(functions_.size()))], {&make(depth - 1)});
            }
        }
        switch (pick(9)) {
        case 0:
        case 1:
        case 2: {
            auto code = static_cast<Operator>(pick(35));
            std::vector<Expression*> args;
            int n = pick(4);
            for (int i = 0; i < n; ++i) args.push_back(&make(depth - 1));
            return m_.op(code, args);
        }
        case 3: return m_.op(make(depth - 1), Operator::Range, pick(3) == 0 ? m_.infinity() : make(depth - 1));
        case 4: {
            auto name = builtin_function_name(static_cast<BuiltinFunctionID>(pick(builtin_function_count)));
            std::vector<Expression*> args;
            int n = pick(4);
            for (int i = 0; i < n; ++i) args.push_back(pick(4) == 0 ? &body(depth - 1) : &make(depth - 1));
            return m_.call(name, args);
        }
        case 5: {
            Types kind = pick(2) == 0 ? Types::CollectExpression : Types::SelectExpression;
            return m_.op(Operator::If, {&make(depth - 1), &body(depth - 1)}, kind);
        }
        case 6: return m_.op(Operator::If, {&make(depth - 1), &make(depth - 1)}, Types::IndexExpression);
        case 7: return m_.op(Operator::If, {&make(depth - 1), &make(depth - 1), &make(depth - 1)});
        default: return m_.op(Operator::Comma, {&make(depth - 1), &make(depth - 1), &make(depth - 1)});
        }
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    Expression& literal() {
        static const std::int64_t integers[] = {0, 1, -1, 2, 7, 1000, std::numeric_limits<std::int64_t>::max(),
                                                std::numeric_limits<std::int64_t>::min()};
        static const double reals[] = {0.0, -0.0, 0.5, 1e308, -2.5, std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
        static const char* strings[] = {"", "a", "true", "(1, 2)", "3/4", "1/0", "x\xff"};
        switch (pick(7)) {
        case 0:
        case 1: return m_.integer(integers[pick(std::size(integers))]);
        case 2: return m_.real(reals[pick(std::size(reals))]);
        case 3: return m_.string(strings[pick(std::size(strings))]);
        case 4: return m_.boolean(pick(2) == 0);
        case 5: return m_.null();
        default: return m_.infinity();
        }
    }

    Expression& body(int depth) {
        return m_.body({"x"}, [&](std::vector<Feature*>& p) -> Expression& {
            return pick(2) == 0 ? m_.op(m_.ref(*p[0]), Operator::Plus, make(depth)) : m_.ref(*p[0]);
        });
    }

    ExpressionModel& m_;
    std::mt19937 random_;
    std::vector<Feature*> features_;
    std::vector<Feature*> parameters_;
    std::vector<Type*> functions_;
};

TEST(FuzzTest, RandomExpressionsEvaluateOrReport) {
    ExpressionModel m;
    RandomExpressions random(m, 20261218);
    random.add_targets(12, 4);
    Compiler compiler(20000, 200);
    int values = 0;
    for (int i = 0; i < 5000; ++i) {
        Expression& e = m.place(random.make(6), "e" + std::to_string(i));
        auto r = evaluate(compiler, e);
        if (r.value) {
            ++values;
            (void)to_string(*r.value);
        } else {
            EXPECT_NE(r.text(), "!<no diagnostic>") << "expression " << i;
        }
    }
    // The generator makes both outcomes.
    EXPECT_GT(values, 100);
    EXPECT_LT(values, 5000);
}

}  // namespace
