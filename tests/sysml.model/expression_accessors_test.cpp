// Arguments of instantiation expressions, their instantiated types, and the
// use case an include usage includes.

#include "model_fixture.hpp"

#include "radude/sysml.model/accessor_searches.hpp"
#include "radude/sysml.model/arguments_accessor.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

class ExpressionAccessorsTest : public ::testing::Test {
protected:
    Model m;
    Namespace& p = m.own<Namespace>(m.root(), Types::Package, "P");

    /// A parameter of `in`, directed as given (none: undirected), with a value unless `valued` is false.
    Expression* parameter(Namespace& in, std::optional<FeatureDirectionKind> d, bool valued = true) {
        auto& f = m.own<Feature>(in, Types::Feature, {}, Types::FeatureMembership);
        f.set_direction(d);
        if (!valued) return nullptr;
        return static_cast<Expression*>(f.feature_value_member_accessor().set_member_element(Types::LiteralInteger).element);
    }
};

TEST_F(ExpressionAccessorsTest, ArgumentsAreTheValuesOfInputParameters) {
    auto& call = m.own<InvocationExpression>(p, Types::InvocationExpression, "call");
    Expression* first = parameter(call, FeatureDirectionKind::In);
    parameter(call, FeatureDirectionKind::Out);
    parameter(call, FeatureDirectionKind::In, false);  // no value: skipped
    parameter(call, std::nullopt);                     // undirected: skipped
    Expression* second = parameter(call, FeatureDirectionKind::Inout);
    EXPECT_EQ(argument(call).to_vector(), (std::vector<Expression*>{first, second}));
    EXPECT_EQ(argument(call).at(5), nullptr);

    // Appending makes the parameter: an input feature owned through a parameter membership.
    auto appended = argument_mut(call).append(Types::LiteralBoolean);
    EXPECT_EQ(appended.relationship_kind, Types::FeatureValue);
    EXPECT_EQ(appended.element_kind, Types::LiteralBoolean);
    auto* made_parameter = static_cast<Feature*>(appended.relationship->owner_link());
    EXPECT_EQ(made_parameter->parent()->type_id(), Types::ParameterMembership);
    EXPECT_EQ(made_parameter->owner_link(), &call);
    EXPECT_EQ(argument(call).size(), 3u);
    EXPECT_EQ(argument(call).at(2), appended.element);
}

TEST_F(ExpressionAccessorsTest, ConstructorArgumentsLiveInItsResult) {
    auto& ctor = m.own<InstantiationExpression>(p, Types::ConstructorExpression, "new");
    parameter(ctor, FeatureDirectionKind::In);  // on the constructor itself
    EXPECT_EQ(argument(ctor).size(), 1u);      // no result yet: the view is over the constructor
    EXPECT_EQ(ctor.owned_relationship_list().size(), 1u);

    auto arguments = argument_mut(ctor);  // makes the result first
    ASSERT_EQ(ctor.owned_relationship_list().size(), 2u);
    EXPECT_EQ(ctor.owned_relationship_list().relationship_types()[1], Types::ReturnParameterMembership);
    Element* result = ctor.owned_relationship_list().element_at(1);
    EXPECT_EQ(&arguments.owner(), result);
    EXPECT_TRUE(arguments.empty());
    EXPECT_TRUE(argument(ctor).empty());

    auto& value = m.doc->make<LiteralInteger>();
    auto appended = arguments.append(value);
    EXPECT_EQ(appended.element, &value);
    EXPECT_EQ(argument(ctor).to_vector(), (std::vector<Expression*>{&value}));
    argument_mut(ctor);  // a second call reuses the result
    EXPECT_EQ(ctor.owned_relationship_list().size(), 2u);
}

TEST_F(ExpressionAccessorsTest, InstantiatedTypeFromTheFirstPlainMembershipOrTheResolvedFunction) {
    auto& function = m.own<Type>(p, Types::Function, "f");
    auto& other = m.own<Type>(p, Types::Function, "g");
    auto& call = m.own<InstantiationExpression>(p, Types::InvocationExpression, "call");
    EXPECT_EQ(instantiated_type(call), nullptr);
    EXPECT_EQ(instantiated_type_membership(call), nullptr);
    parameter(call, FeatureDirectionKind::In);  // a feature membership: not the type's
    Membership& named = m.alias(call, function);
    m.alias(call, other);
    EXPECT_EQ(instantiated_type(call), &function);
    EXPECT_EQ(instantiated_type_membership(call), &named);

    auto& not_a_type = m.own<InstantiationExpression>(p, Types::InvocationExpression, "package_call");
    m.alias(not_a_type, p);
    EXPECT_EQ(instantiated_type(not_a_type), nullptr);

    // An operator expression instantiates its resolved function, whatever its body names.
    auto& op = m.own<OperatorExpression>(p, Types::OperatorExpression, "op");
    m.alias(op, function);
    EXPECT_EQ(instantiated_type(op), nullptr);
    op.set_instantiated_type(op, &other);
    EXPECT_EQ(instantiated_type(op), &other);
    op.set_instantiated_type(op, nullptr);
}

TEST_F(ExpressionAccessorsTest, IncludedUseCase) {
    auto& include = m.own<IncludeUseCaseUsage>(p, Types::IncludeUseCaseUsage, "inc");
    EXPECT_EQ(use_case_included(include), &include);

    auto& use_case = m.own<Feature>(p, Types::UseCaseUsage, "u");
    m.specialize(include, use_case, Types::ReferenceSubsetting);
    EXPECT_EQ(use_case_included(include), static_cast<Element*>(&use_case));

    auto& part_ref = m.own<IncludeUseCaseUsage>(p, Types::IncludeUseCaseUsage, "part_ref");
    m.specialize(part_ref, m.own<Feature>(p, Types::PartUsage, "part"), Types::ReferenceSubsetting);
    EXPECT_EQ(use_case_included(part_ref), nullptr);
}

using ExpressionAccessorsDeathTest = ExpressionAccessorsTest;

TEST_F(ExpressionAccessorsDeathTest, AppendingANonExpressionKindIsAContractFailure) {
    auto& call = m.own<InvocationExpression>(p, Types::InvocationExpression, "call");
    EXPECT_DEATH(argument_mut(call).append(Types::PartUsage), "Cannot cast PartUsage to Expression");
}

}  // namespace
