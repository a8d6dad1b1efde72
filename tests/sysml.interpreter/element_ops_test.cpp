// Element operations, static types and argument collection over small
// hand-built models.

#include "expression_model.hpp"
#include "recording_runtime.hpp"

#include "radude/sysml.interpreter/argument_collector.hpp"
#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.interpreter/static_types.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::vm;
using namespace radude::sysml::vm::testing;

namespace {

Value ints(std::vector<std::int64_t> items) {
    std::vector<Value> values(items.begin(), items.end());
    return Value::make_array(std::move(values));
}

std::string index_text(const Value& indices, const Value& dimensions) {
    auto r = get_array_index(indices, dimensions);
    return r ? std::to_string(*r) : std::string(r.error().code) + ": " + std::string(r.error().message);
}

TEST(ElementOpsTest, ArrayIndex) {
    Value dims = ints({2, 3});
    EXPECT_EQ(index_text(ints({2, 1}), dims), "4");
    EXPECT_EQ(index_text(ints({1, 3}), dims), "3");
    EXPECT_EQ(index_text(ints({3, 1}), dims), "index: array index out of bounds");
    EXPECT_EQ(index_text(ints({0, 1}), dims), "index: array index out of bounds");
    EXPECT_EQ(index_text(Value(1), dims), "value: index dimensions don't match array dimensions");
    EXPECT_EQ(index_text(ints({1, 1}), Value::make_array({Value(2.0), Value(3)})),
              "type: dimensions must be integer sequences");
    EXPECT_EQ(index_text(Value::make_array({Value(1.0), Value(1)}), dims),
              "type: array indices must be integer sequences");
    EXPECT_EQ(index_text(Value(), Value()), "1");
    // Two unbounded ranges are refused instead of walked.
    EXPECT_EQ(index_text(Value::unbounded_range(1), Value::unbounded_range(1)),
              "value: index dimensions don't match array dimensions");
}

TEST(ElementOpsTest, MemberFeaturesAndRedefinitions) {
    ExpressionModel m;
    auto& base = ExpressionModel::own<Type>(m.package, Types::Class, "Base");
    auto& f = m.feature(base, "f");
    auto& derived = ExpressionModel::own<Type>(m.package, Types::Class, "Derived");
    auto& redefining = m.feature(derived, "f2");
    ExpressionModel::specialize(redefining, f, Types::Redefinition);

    EXPECT_EQ(find_feature_in_type(f, &derived, false), &redefining);
    // A chain of redefinitions matches; a subsetting does not.
    auto& further = ExpressionModel::own<Type>(m.package, Types::Class, "Further");
    auto& again = m.feature(further, "f3");
    ExpressionModel::specialize(again, redefining, Types::Redefinition);
    EXPECT_EQ(find_feature_in_type(f, &further, false), &again);
    auto& subsetting_type = ExpressionModel::own<Type>(m.package, Types::Class, "Subsetting");
    auto& subset = m.feature(subsetting_type, "f4");
    ExpressionModel::specialize(subset, f, Types::Subsetting);
    EXPECT_EQ(find_feature_in_type(f, &subsetting_type, false), &f);
    EXPECT_EQ(find_feature_in_type(f, nullptr, false), &f);
    EXPECT_EQ(find_feature_in_type(f, &base, false), &f);

    EXPECT_EQ(get_member_feature(Value(1), f, false).error().message, "Built-in data types have no member features");
    EXPECT_TRUE(get_member_feature(Value(), f, false)->is_null());
    auto two = get_member_feature(Value::from_elements(std::vector<const Element*>{&derived, &base}), f, false);
    ASSERT_TRUE(two);
    EXPECT_EQ(*two->as_elements(), (std::vector<const Element*>{&redefining, &f}));
}

TEST(ElementOpsTest, ReflectionTargets) {
    ExpressionModel m;
    auto& feature = m.feature(m.package, "f");
    vm::testing::RecordingRuntime runtime;
    Context context;
    auto guard = context.set_runtime(runtime);
    EXPECT_TRUE(context.check_reflection_target(feature, static_cast<unsigned>(Types::Type)));
    EXPECT_FALSE(context.failed());
    EXPECT_FALSE(context.check_reflection_target(m.package, static_cast<unsigned>(Types::Feature)));
    EXPECT_EQ(runtime.last_message(), "Cannot use Feature reflection on an incompatible Package type");
    EXPECT_TRUE(context.failed());
    EXPECT_TRUE(context.bound_metaclass(nullptr).is_null());
    EXPECT_TRUE(context.bound_metaclass(&feature).is_metaclass());
}

TEST(ElementOpsTest, StaticTypes) {
    EXPECT_EQ(multiplicity_level(shape::One, shape::Many), 0);
    EXPECT_EQ(multiplicity_level(shape::One, shape::Any), 1);
    EXPECT_EQ(fits(static_type_of(Value(1)), TypeSpec{kind::Real, shape::One}), 2);
    EXPECT_EQ(fits(static_type_of(Value("s")), TypeSpec{kind::Real, shape::One}), 0);
    EXPECT_EQ(fits(static_type_of(Value("s")), TypeSpec{kind::Bool, shape::One}), 2);
    EXPECT_TRUE(kind_accepts(kind::Rational, kind::Integer));
    EXPECT_TRUE(kind_accepts(kind::Rational, kind::Infinity));
    EXPECT_FALSE(kind_accepts(kind::Rational, kind::Real));
    EXPECT_EQ(format_static_type(static_type_of(ints({1, 2, 3}))), "integer[]");
    for (std::uint8_t code : {shape::Optional, shape::Any}) EXPECT_TRUE(count_fits(Value(), code));
    for (std::uint8_t code : {shape::One, shape::Some, shape::Many}) EXPECT_FALSE(count_fits(Value(), code));
}

TEST(ArgumentCollectorTest, NamedAndPositionalArguments) {
    ExpressionModel m;
    auto& fn = ExpressionModel::own<Type>(m.package, Types::Function, "fn");
    auto params = m.in_parameters(fn, {"a", "b", "c"});
    params[2]->set_declared_short_name(StringID("cs"));

    auto named_call = [&](std::vector<std::pair<Feature*, Expression*>> named) -> InvocationExpression& {
        auto& call = m.doc->make<InvocationExpression>();
        for (auto [param, value] : named) {
            auto& arg = ExpressionModel::own<Feature>(call, Types::Feature, {}, Types::ParameterMembership);
            arg.set_direction(FeatureDirectionKind::In);
            arg.set_declared_name(*param->declared_name());
            if (param->declared_short_name()) arg.set_declared_short_name(*param->declared_short_name());
            arg.feature_value_member_accessor().set_member_element(*value);
            ExpressionModel::specialize(arg, *param, Types::Redefinition);
        }
        return call;
    };
    ArgumentCollector collector;
    auto& b_value = m.integer(2);
    auto only_b = collector.collect_named(fn, named_call({{params[1], &b_value}}));
    EXPECT_EQ(std::vector<const Expression*>(only_b.begin(), only_b.end()),
              (std::vector<const Expression*>{nullptr, &b_value}));

    auto& c_value = m.integer(3);
    auto& short_named = m.doc->make<InvocationExpression>();
    auto& arg = ExpressionModel::own<Feature>(short_named, Types::Feature, {}, Types::ParameterMembership);
    arg.set_direction(FeatureDirectionKind::In);
    arg.set_declared_name(StringID("cs"));
    arg.feature_value_member_accessor().set_member_element(c_value);
    ExpressionModel::specialize(arg, *params[2], Types::Redefinition);
    auto by_short = collector.collect_named(fn, short_named);
    EXPECT_EQ(std::vector<const Expression*>(by_short.begin(), by_short.end()),
              (std::vector<const Expression*>{nullptr, nullptr, &c_value}));

    auto& positional = m.doc->make<InvocationExpression>();
    auto& x = m.integer(1);
    auto& y = m.integer(2);
    argument_mut(positional).append(x);
    argument_mut(positional).append(y);
    auto in_order = collector.collect_named(fn, positional);
    EXPECT_EQ(std::vector<const Expression*>(in_order.begin(), in_order.end()),
              (std::vector<const Expression*>{&x, &y}));
}

}  // namespace
