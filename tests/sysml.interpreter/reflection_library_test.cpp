// Reflection in model text against the real standard library: the library
// metaclasses' features are resolved by name analysis, and expressions that
// read them through `meta` give the properties of the model's elements.

#include "../sysml.sema/sema_test_support.hpp"

#include "radude/sysml.interpreter/byte_code.hpp"
#include "radude/sysml.interpreter/compiler.hpp"
#include "radude/sysml.interpreter/library_cache.hpp"
#include "radude/sysml.interpreter/machine.hpp"
#include "radude/sysml.interpreter/reflection.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.sema/evaluation.hpp"
#include "radude/sysml.stdlib/cached.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace radude::sysml {
namespace {

using namespace testing;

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
        attribute isEnd = (Vehicle::fuel meta SysML::AttributeUsage).isEnd;
        part def A; part def B; part def C;
        connection def Link { end part a : A; end part b : B, C; }
        connection def Loose { end part a; end part b : B; }
        attribute related = (Link meta SysML::ConnectionDefinition).relatedType;
        attribute targets = (Link meta SysML::ConnectionDefinition).targetType;
        attribute source = (Link meta SysML::ConnectionDefinition).sourceType;
        attribute looseSource = (Loose meta SysML::ConnectionDefinition).sourceType;
        attribute looseTargets = (Loose meta SysML::ConnectionDefinition).targetType;
        constraint def Cd;
        part def Holder { constraint c : Cd; occurrence o; action act; }
        part h : Holder;
        part user {
            assert constraint own : Cd;
            assert constraint viaChain ::> h.c;
            event occurrence ev ::> h.o;
            perform action pa ::> h.act;
        }
        attribute assertedOwn = (user::own meta SysML::AssertConstraintUsage).assertedConstraint;
        attribute assertedChain = (user::viaChain meta SysML::AssertConstraintUsage).assertedConstraint;
        attribute performedChain = (user::pa meta SysML::PerformActionUsage).performedAction;
        attribute eventChain = (user::ev meta SysML::EventOccurrenceUsage).eventOccurrence;
        attribute aTypes = (Link::a meta KerML::Feature).type;
        attribute bTypes = (Link::b meta KerML::Feature).type;
        attribute looseBTypes = (Loose::b meta KerML::Feature).type;
        attribute owned = (Vehicle meta SysML::PartDefinition).ownedFeature;
    })");
    documents.push_back(project);
    ReleaseOnExit release{documents};
    PipelineOptions options;
    auto result = run_pipeline(make_pipeline(options), documents);
    stdlib::Cached cached(*options.static_index);
    auto cache = vm::library_cache_from(cached);

    auto& package = *as<Namespace>(model(project).root()->owned_relationship_list().elements()[0]);
    auto expression_of = [&](std::string_view name) -> const Expression* {
        for (Element* e : package.owned_relationship_list().elements()) {
            auto* f = as<Feature>(e);
            if (f != nullptr && f->name() && f->name()->view() == name) return f->value_expression();
        }
        return nullptr;
    };
    // The tree compiler's value, and the byte-code machine's, which must agree.
    std::vector<std::string> machine_differs;
    auto value_of = [&](std::string_view name) -> std::string {
        const Expression* expression = expression_of(name);
        if (expression == nullptr) return "<missing>";
        std::string evaluated;
        {
            vm::Context context(cache);
            vm::Compiler compiler;
            auto r = compiler.evaluate(*expression, vm::EvaluationOptions{&context}, std::pmr::get_default_resource());
            if (r.value) evaluated = to_string(*r.value);
            for (auto& d : r.report.diagnostics)
                if (evaluated.empty() && d.severity == DiagnosticSeverity::Error) evaluated = "!" + d.message;
        }
        vm::Context context(cache);
        vm::Compiler compiler;
        vm::Script script;
        vm::ByteCodegen codegen(script);
        auto report = compiler.compile(codegen, *expression, vm::EvaluationOptions{&context},
                                       std::pmr::get_default_resource());
        std::string ran = "!not compiled";
        if (!report.fatal) {
            vm::Machine machine;
            auto result = machine.execute(context, script, expression, {});
            ran = result ? to_string(*result) : "!" + result.error().message;
        }
        if (ran != evaluated) machine_differs.push_back(fmt::format("{}: {} / {}", name, evaluated, ran));
        return evaluated;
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
    EXPECT_EQ(value_of("isEnd"), "false");
    // An association's end types are every type of each end, an end typed
    // twice included, then those of the ends it inherits; the target types
    // leave out the first end, typed or not, and the source type is the
    // first type of the first typed end.
    auto items = [](std::string list) { return list.substr(1, list.size() - 2); };
    std::string a_types = value_of("aTypes"), b_types = value_of("bTypes");
    EXPECT_TRUE(b_types.starts_with("[<Metaclass of P::B>, <Metaclass of P::C>, ")) << b_types;
    EXPECT_TRUE(value_of("related").starts_with("[" + items(a_types) + ", " + items(b_types))) << value_of("related");
    std::string targets = value_of("targets");
    EXPECT_TRUE(targets.starts_with("[" + items(b_types))) << targets;
    EXPECT_EQ(targets.find("P::A"), std::string::npos) << targets;
    EXPECT_EQ(value_of("source"), "<Metaclass of P::A>");
    EXPECT_EQ(value_of("looseSource"), "<Metaclass of P::B>");
    EXPECT_TRUE(value_of("looseTargets").starts_with("[" + items(value_of("looseBTypes"))));
    // A usage that refers to nothing stands for itself; a reference through
    // a chain is taken to the chain's last feature.
    EXPECT_EQ(value_of("assertedOwn"), "<Metaclass of P::user::own>");
    EXPECT_EQ(value_of("assertedChain"), "<Metaclass of P::Holder::c>");
    EXPECT_EQ(value_of("eventChain"), "<Metaclass of P::Holder::o>");
    EXPECT_EQ(value_of("performedChain"), "<Metaclass of P::Holder::act>");
    EXPECT_TRUE(machine_differs.empty()) << fmt::format("{}", fmt::join(machine_differs, "\n"));
}

TEST(ReflectionLibraryTest, TheEvaluationCacheComesFromTheLibraryCache) {
    // Without the library every entry stays null.
    StaticIndex empty;
    stdlib::Cached nothing(empty);
    auto bare = vm::library_cache_from(nothing);
    EXPECT_EQ(bare.boolean, nullptr);
    EXPECT_EQ(bare.metaclass(static_cast<unsigned>(Types::PartUsage)), nullptr);
    EXPECT_EQ(bare.enumeration_literal(vm::LibraryCache::Enumeration::TriggerKind, 0), nullptr);

    auto documents = library_sources();
    if (documents.empty()) GTEST_SKIP() << "no standard library at " << RADUDE_SHARED_DIR;
    ReleaseOnExit release{documents};
    PipelineOptions options;
    run_pipeline(make_pipeline(options), documents, 4, BuildState::Indexed);
    stdlib::Cached cached(*options.static_index);
    auto cache = vm::library_cache_from(cached);
    // Analysis evaluates with the same handles, enumeration literals included.
    auto analysis = evaluation_library(&cached);
    EXPECT_EQ(analysis.boolean, cache.boolean);
    EXPECT_EQ(analysis.metaclass(static_cast<unsigned>(Types::PartUsage)),
              cache.metaclass(static_cast<unsigned>(Types::PartUsage)));
    EXPECT_NE(analysis.enumeration_literal(vm::LibraryCache::Enumeration::FeatureDirectionKind, 2), nullptr);
    EXPECT_EQ(analysis.enumeration_literal(vm::LibraryCache::Enumeration::FeatureDirectionKind, 2),
              cache.enumeration_literal(vm::LibraryCache::Enumeration::FeatureDirectionKind, 2));
    auto name = [](const Element* e) { return e != nullptr && e->name() ? std::string(e->name()->view()) : "<none>"; };
    EXPECT_EQ(name(cache.boolean), "Boolean");
    EXPECT_EQ(name(cache.positive), "Positive");
    EXPECT_EQ(name(cache.self), "self");
    EXPECT_EQ(name(cache.annotated_element), "annotatedElement");
    EXPECT_EQ(name(cache.array_dimensions), "dimensions");
    EXPECT_EQ(name(cache.unit_prefix_conversion_factor), "conversionFactor");
    EXPECT_EQ(name(cache.unit_prefix_conversion_factor->owner_link()), "UnitPrefix");
    EXPECT_EQ(name(cache.conversion_factor->owner_link()), "UnitConversion");
    EXPECT_EQ(name(cache.reference_unit), "referenceUnit");
    EXPECT_EQ(name(cache.unit_conversion), "unitConversion");
    for (std::size_t k = 0; k < kind_count; ++k)
        EXPECT_EQ(name(cache.metaclass(static_cast<unsigned>(k))), kind_name(static_cast<Types>(k)));
    using E = vm::LibraryCache::Enumeration;
    EXPECT_EQ(name(cache.enumeration_literal(E::FeatureDirectionKind, 2)), "out");
    EXPECT_EQ(name(cache.enumeration_literal(E::StateSubactionKind, 0)), "entry");
    EXPECT_EQ(name(cache.enumeration_literal(E::PortionKind, 2)), "<none>");
}

}  // namespace
}  // namespace radude::sysml

namespace radude::sysml {
namespace {

using namespace testing;

// Evaluates the value expressions of a package's attributes after a full
// analysis with the standard library; diagnostics of name analysis are kept.
struct LibraryModel {
    std::vector<basic_shared_document_t> documents;
    basic_shared_document_t project;
    PipelineOptions options;
    std::vector<std::string> messages;
    std::unique_ptr<stdlib::Cached> cached;
    vm::LibraryCache cache;

    explicit LibraryModel(std::string_view text) : documents(library_sources()) {
        if (documents.empty()) return;
        project = make_source("/reflection/Q.sysml", text);
        documents.push_back(project);
        for (auto& message : all_messages(run_pipeline(make_pipeline(options), documents)))
            if (message.find("/reflection/Q.sysml") != std::string::npos) messages.push_back(message);
        cached = std::make_unique<stdlib::Cached>(*options.static_index);
        cache = vm::library_cache_from(*cached);
    }

    const Feature* feature_named(std::string_view name) const {
        auto& package = *as<Namespace>(model(project).root()->owned_relationship_list().elements()[0]);
        for (Element* e : package.owned_relationship_list().elements()) {
            auto* f = as<Feature>(e);
            if (f != nullptr && f->name() && f->name()->view() == name) return f;
        }
        return nullptr;
    }

    const Expression* expression_of(std::string_view name) const {
        const Feature* feature = feature_named(name);
        return feature != nullptr ? feature->value_expression() : nullptr;
    }

    std::string value_of(std::string_view name) const {
        const Expression* expression = expression_of(name);
        if (expression == nullptr) return "<missing>";
        vm::Context context(cache);
        vm::Compiler compiler;
        auto r = compiler.evaluate(*expression, vm::EvaluationOptions{&context}, std::pmr::get_default_resource());
        for (auto& d : r.report.diagnostics)
            if (d.severity == DiagnosticSeverity::Error) return "!" + d.message;
        return r.value ? to_string(*r.value) : "<none>";
    }
};

TEST(ReflectionLibraryTest, FlowEndsRenderingsFeaturingTypesAndFunctions) {
    LibraryModel m(R"(package Q {
        item def Fuel;
        part def Tank { out item fuelOut : Fuel; }
        part def Engine { in item fuelIn : Fuel; }
        part tank : Tank;
        part engine : Engine;
        flow supply of Fuel from tank.fuelOut to engine.fuelIn;
        flow def Transfer { end part src { out item o; } end part dst { in item i; } }
        flow typed : Transfer;
        attribute supplySource = (supply meta SysML::FlowUsage).sourceOutputFeature;
        attribute supplyTarget = (supply meta SysML::FlowUsage).targetInputFeature;
        attribute typedSource = (typed meta SysML::FlowUsage).sourceOutputFeature;
        attribute typedTarget = (typed meta SysML::FlowUsage).targetInputFeature;
        attribute supplyPayload = (supply meta SysML::FlowUsage).payloadFeature;

        rendering def R;
        rendering r1 : R;
        rendering r2 : R;
        part notRendering;
        view def VD { render r1; }
        view inherited : VD;
        view own : VD { render r2; }
        view wrongFirst { render notRendering; render r1; }
        attribute inheritedRendering = (inherited meta SysML::ViewUsage).viewRendering;
        attribute ownRendering = (own meta SysML::ViewUsage).viewRendering;
        attribute wrongFirstRendering = (wrongFirst meta SysML::ViewUsage).viewRendering;

        part def Base { part p; }
        part def Derived :> Base { part q; }
        part def Other { part r; }
        connection narrowed connect Base::p to Derived::q;
        connection unrelated connect Base::p to Other::r;
        attribute narrowedContext = (narrowed meta SysML::ConnectionUsage).defaultFeaturingType;
        attribute unrelatedContext = (unrelated meta SysML::ConnectionUsage).defaultFeaturingType;

        calc def Add { in x : ScalarValues::Real; in y : ScalarValues::Real; return r : ScalarValues::Real; }
        calc add : Add;
        attribute sum = Add(1, 2);
        attribute viaUsage = add(1, 2);
        attribute calcFunction = (add meta KerML::Expression).'function';
        attribute connectionAsPart = narrowed meta SysML::PartUsage;
        attribute featureType = (tank meta KerML::Feature).'type';
        attribute hiddenType = (tank meta SysML::PartUsage).'type';
    })");
    if (m.documents.empty()) GTEST_SKIP() << "no standard library at " << RADUDE_SHARED_DIR;
    ReleaseOnExit release{m.documents};
    // A flow's ends come from its declaration, else from the ends it
    // inherits; the result is the end's first owned feature.
    EXPECT_EQ(m.value_of("supplySource"), "<Metaclass of Q::supply::sourceOutput::fuelOut>");
    EXPECT_EQ(m.value_of("supplyTarget"), "<Metaclass of Q::supply::targetInput::fuelIn>");
    EXPECT_EQ(m.value_of("typedSource"), "<Metaclass of Q::Transfer::src::o>");
    EXPECT_EQ(m.value_of("typedTarget"), "<Metaclass of Q::Transfer::dst::i>");
    // A flow usage is a flow of the metamodel only, and is read as one.
    EXPECT_TRUE(m.value_of("supplyPayload").starts_with("<Metaclass of Q::supply::")) << m.value_of("supplyPayload");
    // Own view renderings come before inherited ones, and the first one
    // decides even when it renders nothing.
    EXPECT_EQ(m.value_of("inheritedRendering"), "<Metaclass of Q::r1>");
    EXPECT_EQ(m.value_of("ownRendering"), "<Metaclass of Q::r2>");
    EXPECT_EQ(m.value_of("wrongFirstRendering"), "null");
    // The narrower featuring type replaces the wider; unrelated ones leave none.
    EXPECT_EQ(m.value_of("narrowedContext"), "<Metaclass of Q::Derived>");
    EXPECT_EQ(m.value_of("unrelatedContext"), "null");
    // The function of an expression: its function type, or for an
    // invocation the invoked function, or the function typing an invoked feature.
    auto function = vm::detail::find_reflection_getter(static_cast<unsigned>(Types::Expression), "function");
    ASSERT_NE(function, nullptr);
    vm::Context context(m.cache);
    for (auto name : {"sum", "viaUsage"}) {
        const Expression* invocation = m.expression_of(name);
        ASSERT_NE(invocation, nullptr);
        EXPECT_EQ(to_string(function(context, *invocation)), "<Metaclass of Q::Add>") << name;
    }
    // A calculation usage is an expression of the metamodel only; `meta`
    // follows the metamodel's specialisations.
    EXPECT_EQ(m.value_of("calcFunction"), "<Metaclass of Q::Add>");
    EXPECT_EQ(m.value_of("connectionAsPart"), "<Metaclass of Q::narrowed>");
    const Feature* add = m.feature_named("add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(to_string(function(context, *add)), "<Metaclass of Q::Add>");
    auto result = vm::detail::find_reflection_getter(static_cast<unsigned>(Types::Expression), "result");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(to_string(result(context, *add)), "<Metaclass of Q::Add::r>");
    // `type` is found through the metaclass that declares it, while a SysML
    // usage metaclass hides it: `Usage::definition` redefines it.
    EXPECT_TRUE(m.value_of("featureType").starts_with("[<Metaclass of Q::Tank>, ")) << m.value_of("featureType");
    ASSERT_EQ(m.messages.size(), 1u) << ::testing::PrintToString(m.messages);
    EXPECT_TRUE(m.messages[0].ends_with(":43: No Feature named 'type' found.")) << m.messages[0];
}

// An annotating element annotates what its own annotations name; without
// any, and always for documentation, it annotates its owner. (In model text
// the property redefines the metaobject's annotated elements, so the getter
// is called directly.)
TEST(ReflectionLibraryTest, AnnotatedElementsFallBackToTheOwner) {
    LibraryModel m(R"(package Q {
        part def Sup;
        part def Other;
        comment Plain /* plain */
        comment About about Sup, Other /* about */
        part withDoc { doc /* documented */ }
        metadata def MD;
        part annotated { @MD; }
    })");
    if (m.documents.empty()) GTEST_SKIP() << "no standard library at " << RADUDE_SHARED_DIR;
    ReleaseOnExit release{m.documents};
    EXPECT_TRUE(m.messages.empty()) << ::testing::PrintToString(m.messages);
    auto& package = *as<Namespace>(model(m.project).root()->owned_relationship_list().elements()[0]);
    auto owned = [](const Namespace& owner, auto&& matches) -> const Element* {
        for (Element* e : owner.owned_relationship_list().elements())
            if (e != nullptr && matches(*e)) return e;
        return nullptr;
    };
    auto named = [&](std::string_view name) {
        return owned(package, [&](const Element& e) { return e.name() && e.name()->view() == name; });
    };
    const Element* plain = named("Plain");
    const Element* about = named("About");
    const Element* documentation = owned(*m.feature_named("withDoc"), [](const Element& e) { return is<Documentation>(e); });
    const Element* metadata = owned(*m.feature_named("annotated"), [](const Element& e) { return is<MetadataUsage>(e); });
    ASSERT_TRUE(plain && about && documentation && metadata);
    auto getter = vm::detail::find_reflection_getter(static_cast<unsigned>(Types::AnnotatingElement), "annotatedElement");
    ASSERT_NE(getter, nullptr);
    vm::Context context(m.cache);
    EXPECT_EQ(to_string(getter(context, *plain)), "<Metaclass of Q>");
    EXPECT_EQ(to_string(getter(context, *about)), "[<Metaclass of Q::Sup>, <Metaclass of Q::Other>]");
    EXPECT_EQ(to_string(getter(context, *documentation)), "<Metaclass of Q::withDoc>");
    EXPECT_EQ(to_string(getter(context, *metadata)), "<Metaclass of Q::annotated>");
    EXPECT_FALSE(context.failed());
}

// A view usage's exposed elements are the members its exposes bring in,
// not their memberships, and not the view's own nested usages.
TEST(ReflectionLibraryTest, ExposedElementsAreTheExposedMembers) {
    LibraryModel m(R"(package Q {
        package Exposed { part a; part b; }
        view def VW;
        view vu : VW { expose Exposed::*; part inner; }
        attribute exposed = (vu meta SysML::ViewUsage).exposedElement;
    })");
    if (m.documents.empty()) GTEST_SKIP() << "no standard library at " << RADUDE_SHARED_DIR;
    ReleaseOnExit release{m.documents};
    EXPECT_TRUE(m.messages.empty()) << ::testing::PrintToString(m.messages);
    std::string exposed = m.value_of("exposed");
    EXPECT_NE(exposed.find("<Metaclass of Q::Exposed::a>, <Metaclass of Q::Exposed::b>"), std::string::npos) << exposed;
    EXPECT_EQ(exposed.find("/owningMembership"), std::string::npos) << exposed;
    EXPECT_EQ(exposed.find("Q::vu::inner"), std::string::npos) << exposed;
}

}  // namespace
}  // namespace radude::sysml
