// Reflection in model text against the real standard library: the library
// metaclasses' features are resolved by name analysis, and expressions that
// read them through `meta` give the properties of the model's elements.

#include "../sysml.sema/sema_test_support.hpp"

#include "radude/sysml.interpreter/compiler.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.stdlib/cached.hpp"

#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using namespace testing;

// The evaluation library cache from the standard-library cache.
vm::LibraryCache evaluation_cache(const stdlib::Cached& cached) {
    vm::LibraryCache cache;
    for (std::size_t k = 0; k < kind_count; ++k)
        cache.metaclasses[k] = as<Type>(cached.metaclass_for(static_cast<Types>(k)));
    for (std::size_t v = 0; v < 3; ++v) {
        auto& literals = cache.enumeration_literals;
        using E = vm::LibraryCache::Enumeration;
        literals[static_cast<std::size_t>(E::VisibilityKind)][v] = cached.visibility_kind(v);
        literals[static_cast<std::size_t>(E::FeatureDirectionKind)][v] = cached.feature_direction_kind(v);
        literals[static_cast<std::size_t>(E::PortionKind)][v] = cached.portion_kind(v);
        literals[static_cast<std::size_t>(E::RequirementConstraintKind)][v] = cached.requirement_constraint_kind(v);
        literals[static_cast<std::size_t>(E::StateSubactionKind)][v] = cached.state_subaction_kind(v);
        literals[static_cast<std::size_t>(E::TransitionFeatureKind)][v] = cached.transition_feature_kind(v);
        literals[static_cast<std::size_t>(E::TriggerKind)][v] = cached.trigger_kind(v);
    }
    return cache;
}

TEST(ReflectionLibraryTest, MetaclassPropertiesInModelText) {
    auto documents = library_sources();
    if (documents.empty()) GTEST_SKIP() << "no standard library at " << RADUDE_SHARED_DIR;
    auto project = make_source("/reflection/P.sysml", R"(package P {
        part def Vehicle { in attribute fuel; part wheels[4]; }
        attribute vehicleName = (Vehicle meta SysML::PartDefinition).declaredName;
        attribute direction = (Vehicle::fuel meta SysML::AttributeUsage).direction;
        attribute parts = (Vehicle meta SysML::PartDefinition).ownedPart;
        part def Car :> Vehicle;
        part car : Car, Vehicle;
        attribute carTypes = (car meta SysML::PartUsage).partDefinition;
        attribute wheelsName = (Vehicle::wheels meta SysML::PartUsage).qualifiedName;
        attribute isComposite = (Vehicle::wheels meta SysML::PartUsage).isComposite;
        attribute notPart = (Vehicle meta SysML::PartUsage).declaredName;
    })");
    documents.push_back(project);
    ReleaseOnExit release{documents};
    PipelineOptions options;
    auto result = run_pipeline(make_pipeline(options), documents);
    stdlib::Cached cached(*options.static_index);
    auto cache = evaluation_cache(cached);

    auto& package = *as<Namespace>(model(project).root()->owned_relationship_list().elements()[0]);
    auto value_of = [&](std::string_view name) -> std::string {
        for (Element* e : package.owned_relationship_list().elements()) {
            auto* f = as<Feature>(e);
            if (f == nullptr || !f->name() || f->name()->view() != name) continue;
            vm::Context context(cache);
            vm::Compiler compiler;
            auto r = compiler.evaluate(*f->value_expression(), vm::EvaluationOptions{&context},
                                       std::pmr::get_default_resource());
            if (r.value) return to_string(*r.value);
            for (auto& d : r.report.diagnostics)
                if (d.severity == DiagnosticSeverity::Error) return "!" + d.message;
            return "!<no diagnostic>";
        }
        return "<missing>";
    };
    EXPECT_EQ(value_of("vehicleName"), "\"Vehicle\"");
    // An enumeration value is the library's literal.
    EXPECT_EQ(value_of("direction"), "KerML::Core::FeatureDirectionKind::in");
    // Elements come back bound to the metaclass of their own kind.
    EXPECT_EQ(value_of("parts"), "<Metaclass of P::Vehicle::wheels>");
    EXPECT_EQ(value_of("carTypes"), "[<Metaclass of P::Car>, <Metaclass of P::Vehicle>]");
    EXPECT_EQ(value_of("wheelsName"), "\"P::Vehicle::wheels\"");
    EXPECT_EQ(value_of("isComposite"), "true");
    // `meta` to a metaclass the element is not gives null, and so does
    // reading a property of null.
    EXPECT_EQ(value_of("notPart"), "null");
}

}  // namespace
}  // namespace radude::sysml
