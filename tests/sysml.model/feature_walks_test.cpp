// End-feature counts behind the binary tests, redefinition closures and
// result parameters of functions.

#include "model_fixture.hpp"

#include "radude/sysml.model/feature_walks.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

TEST(FeatureWalks, DiscardRedefinedFeatures) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& a = m.own<Feature>(p, Types::PartUsage, "a");
    auto& b = m.own<Feature>(p, Types::PartUsage, "b");
    auto& c = m.own<Feature>(p, Types::PartUsage, "c");
    auto& lone = m.own<Feature>(p, Types::PartUsage, "lone");
    m.specialize(b, a, Types::Redefinition);
    m.specialize(c, b, Types::Redefinition);

    using List = std::vector<Feature*>;
    struct Case {
        List in;
        List out;
    };
    for (const auto& c_ : std::initializer_list<Case>{{{&a, &b}, {&b}},
                                                     {{&a}, {&a}},
                                                     {{&a, &c}, {&c}},
                                                     {{&c, &lone, &a}, {&c, &lone}},
                                                     {{}, {}}})
        EXPECT_EQ(discard_redefined_features(c_.in), c_.out);

    // A cycle of redefinitions puts the starting feature into the closure.
    m.specialize(a, c, Types::Redefinition);
    RedefinitionClosure closure;
    closure.visit_features_breadth_first(a);
    EXPECT_TRUE(closure.contains(a));
    EXPECT_TRUE(closure.contains(b));
}

TEST(FeatureWalks, BinaryAssociationsAndConnectors) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& assoc = m.own<Namespace>(p, Types::Association, "Assoc");
    m.own(assoc, Types::Feature, "e1", Types::EndFeatureMembership);
    EXPECT_FALSE(is_binary(assoc));
    auto& declared_end = m.own<Feature>(assoc, Types::Feature, "e2", Types::FeatureMembership);
    declared_end.set_header(header::declared_end, 1);
    EXPECT_TRUE(is_binary(assoc));
    m.own(assoc, Types::Feature, "e3", Types::EndFeatureMembership);
    EXPECT_FALSE(is_binary(assoc));
    EXPECT_FALSE(is_binary(p));

    auto& connector = m.own<Connector>(p, Types::Connector, "c", Types::FeatureMembership);
    EXPECT_FALSE(is_binary(connector));
    for (int i = 0; i < 2; ++i)
        RelatedElements::create_owned_element({&connector, &connector.declared_ends()}, Types::Feature,
                                              Types::EndFeatureMembership);
    EXPECT_TRUE(is_binary(connector));
}

TEST(FeatureWalks, OwnedFeatureKinds) {
    int count = 0;
    for (int k = 0; k < 175; ++k) count += is_owned_feature_kind(static_cast<Types>(k)) ? 1 : 0;
    EXPECT_EQ(count, 77);
    EXPECT_TRUE(is_owned_feature_kind(Types::PartUsage));
    EXPECT_TRUE(is_owned_feature_kind(Types::Feature));
    for (Types kind : {Types::MultiplicityRange, Types::MetadataUsage, Types::BindingConnectorAsUsage,
                       Types::PartDefinition, Types::FeatureMembership})
        EXPECT_FALSE(is_owned_feature_kind(kind)) << kind_name(kind);
}

TEST(FeatureWalks, FunctionResultsAreOwnOrInherited) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& base = m.own<Type>(p, Types::Function, "Base");
    auto& base_result = m.own<Feature>(base, Types::Feature, "r", Types::ReturnParameterMembership);
    auto& derived = m.own<Type>(p, Types::Function, "Derived");
    m.specialize(derived, base);
    EXPECT_EQ(function_result(derived), &base_result);

    auto& own = m.own<Feature>(derived, Types::Feature, "own", Types::ReturnParameterMembership);
    EXPECT_EQ(function_result(derived), &own);

    // A behaviour in between still gives its own result, but its supertypes
    // are not searched.
    auto& behaviour = m.own<Type>(p, Types::Behavior, "B");
    auto& via = m.own<Type>(p, Types::Function, "Via");
    m.specialize(via, behaviour);
    m.specialize(behaviour, base);
    EXPECT_EQ(function_result(via), nullptr);
    auto& behaviour_result = m.own<Feature>(behaviour, Types::Feature, "br", Types::ReturnParameterMembership);
    EXPECT_EQ(function_result(via), &behaviour_result);
}

TEST(FeatureWalks, ExpressionResultsComeFromTheirOwnParameterOrFunction) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& function = m.own<Type>(p, Types::Function, "F");
    auto& function_result_parameter = m.own<Feature>(function, Types::Feature, "r", Types::ReturnParameterMembership);
    auto& expression = m.own<Expression>(p, Types::Expression, "e");
    EXPECT_EQ(expression_result(expression), nullptr);
    m.specialize(expression, function, Types::FeatureTyping, true);
    EXPECT_EQ(expression_function(expression), &function);
    EXPECT_EQ(expression_result(expression), &function_result_parameter);
    EXPECT_EQ(function_of_feature(expression), &function);

    auto& own = m.own<Feature>(expression, Types::Feature, "own", Types::ReturnParameterMembership);
    EXPECT_EQ(expression_result(expression), &own);

    // An operator expression evaluates the function it instantiates.
    auto& invocation = m.own<Expression>(p, Types::OperatorExpression, "call");
    EXPECT_EQ(expression_function(invocation), nullptr);
    dynamic_cast<InstantiationMixin&>(static_cast<Element&>(invocation)).set_instantiated_type(invocation, &function);
    EXPECT_EQ(expression_function(invocation), &function);
    dynamic_cast<InstantiationMixin&>(static_cast<Element&>(invocation)).set_instantiated_type(invocation, nullptr);
}

}  // namespace
