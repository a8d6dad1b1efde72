// Type and usage operations.

#include "model_fixture.hpp"

#include "radude/sysml.model/type_operations.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;
using namespace radude::sysml::testing_model;

namespace {

TEST(TypeOperations, AbstractAndSufficientFlags) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& usage = m.own<Usage>(p, Types::PartUsage, "u");
    EXPECT_FALSE(is_abstract(usage));
    set_variation(usage, true);
    EXPECT_TRUE(is_abstract(usage));
    EXPECT_FALSE(is_abstract_explicitly(usage));

    auto& interface = m.own<Type>(p, Types::InterfaceDefinition, "I");
    auto& part = m.own<Type>(p, Types::PartDefinition, "D");
    EXPECT_TRUE(is_sufficient(interface));
    EXPECT_FALSE(is_sufficient_explicitly(interface));
    EXPECT_FALSE(is_sufficient(part));
    set_sufficient(part, true);
    EXPECT_TRUE(is_sufficient(part));
}

TEST(TypeOperations, MultiplicityMembersCountOnlyInKerml) {
    for (const char* language : {"kerml", "sysml"}) {
        Model m;
        m.doc = make_document({.url = boost::urls::url("test:/m"), .language = StringID(language)});
        auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
        auto& type = m.own<Type>(p, Types::Classifier, "C");
        auto& range = m.own<Feature>(type, Types::MultiplicityRange);
        EXPECT_EQ(multiplicity(type), std::string_view(language) == "kerml" ? &range : nullptr) << language;
    }
}

TEST(TypeOperations, InputsAndOutputsThroughConjugation) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& port = m.own<Type>(p, Types::PortDefinition, "Port");
    auto direct = [&](std::string_view name, FeatureDirectionKind d) -> Feature& {
        auto& f = m.own<Feature>(port, Types::ItemUsage, name, Types::FeatureMembership);
        f.set_header(header::declared_direction, static_cast<unsigned>(d));
        return f;
    };
    auto& out = direct("o", FeatureDirectionKind::Out);
    auto& in = direct("i", FeatureDirectionKind::In);
    auto& both = direct("b", FeatureDirectionKind::Inout);
    m.own<Feature>(port, Types::ItemUsage, "none", Types::FeatureMembership);

    using List = std::vector<Feature*>;
    EXPECT_EQ(inputs(port), (List{&in, &both}));
    EXPECT_EQ(outputs(port), (List{&out, &both}));

    auto& once = m.own<Type>(p, Types::PortDefinition, "Once");
    auto& twice = m.own<Type>(p, Types::PortDefinition, "Twice");
    m.specialize(once, port, Types::Conjugation);
    m.specialize(twice, once, Types::Conjugation);
    EXPECT_TRUE(is_conjugated(once));
    EXPECT_EQ(inputs(once), (List{&out, &both}));
    EXPECT_EQ(inputs(twice), (List{&in, &both}));

    // A type conjugated to itself flips once and stops.
    m.specialize(port, port, Types::Conjugation);
    EXPECT_EQ(inputs(port), (List{&out, &both}));
}

TEST(TypeOperations, DirectionImposedByTheMembershipWinsOverTheDeclaredOne) {
    // A result parameter declared `in` is still an output: the direction that
    // its membership imposes comes before the declared one.
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& function = m.own<Type>(p, Types::Function, "F");
    auto& result = m.own<Feature>(function, Types::Feature, "r", Types::FeatureMembership);
    result.set_header(header::declared_direction, static_cast<unsigned>(FeatureDirectionKind::In));
    result.set_header(header::effective_direction, static_cast<unsigned>(FeatureDirectionKind::Out));

    using List = std::vector<Feature*>;
    EXPECT_EQ(result.direction(), FeatureDirectionKind::Out);
    EXPECT_EQ(outputs(function), (List{&result}));
    EXPECT_EQ(inputs(function), (List{}));
}

TEST(TypeOperations, OwningDefinitionsAndSubstates) {
    Model m;
    auto& p = m.own<Namespace>(m.root(), Types::Package, "P");
    auto& def = m.own<Type>(p, Types::PartDefinition, "D");
    auto& owned = m.own<Usage>(def, Types::PartUsage, "x", Types::FeatureMembership);
    auto& member = m.own<Usage>(def, Types::PartUsage, "y");
    EXPECT_EQ(owning_definition(owned), &def);
    EXPECT_EQ(owning_usage(owned), nullptr);
    EXPECT_EQ(owning_definition(member), nullptr);
    EXPECT_FALSE(is_reference(owned));
    set_reference(owned, true);
    EXPECT_TRUE(is_reference(owned));
    EXPECT_TRUE(is_reference_explicitly(owned));

    auto& states = m.own<Type>(p, Types::StateDefinition, "S");
    auto& sub = m.own<StateUsage>(states, Types::StateUsage, "s", Types::FeatureMembership);
    auto& action = m.own<StateUsage>(states, Types::StateUsage, "entry", Types::StateSubactionMembership);
    EXPECT_TRUE(is_substate_usage(sub, false));
    EXPECT_FALSE(is_substate_usage(sub, true));
    EXPECT_FALSE(is_substate_usage(action, false));
    states.set_header(header::is_parallel, 1);
    EXPECT_TRUE(is_substate_usage(sub, true));
}

}  // namespace
