// Reflection of metamodel properties: the property maps, the getters read
// over models built from text, their kind test, and reading properties
// through metaclass features in evaluated expressions.

#include "expression_model.hpp"
#include "model_files.hpp"
#include "recording_runtime.hpp"

#include "radude/sysml.interpreter/byte_code.hpp"
#include "radude/sysml.interpreter/machine.hpp"
#include "radude/sysml.interpreter/reflection.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.parser/model_builder.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

using namespace radude;
using namespace radude::sysml;
using namespace radude::sysml::vm;
using namespace radude::sysml::vm::detail;

namespace {

unsigned kind(Types t) { return static_cast<unsigned>(t); }

TEST(ReflectionRegistryTest, EveryNameHasItsGetterAndEveryGetterIsReachable) {
    auto bindings = reflection_bindings();
    std::set<std::string_view> names;
    std::set<ReflectionGetter> getters;
    std::set<std::pair<unsigned, std::string_view>> keys;
    std::vector<std::string> unreadable;
    for (const auto& b : bindings) {
        names.insert(b.name);
        EXPECT_TRUE(getters.insert(b.getter).second) << b.name << ": one getter bound twice";
        EXPECT_TRUE(keys.insert({b.kind, b.name}).second) << b.name << ": bound twice in one map";
        EXPECT_EQ(find_reflection_getter(b.kind, b.name), b.getter)
            << kind_name(static_cast<Types>(b.kind)) << "::" << b.name;
        if (!b.readable) unreadable.push_back(std::string(kind_name(static_cast<Types>(b.kind))) + "::" + std::string(b.name));
    }
    EXPECT_EQ(names.size(), reflection_name_count());
    EXPECT_EQ(names.size(), 341u);
    EXPECT_EQ(bindings.size(), 428u);
    // Every metaclass kind has a map; the kinds without a row find nothing.
    std::set<unsigned> kinds_with_rows;
    for (const auto& b : bindings) kinds_with_rows.insert(b.kind);
    EXPECT_EQ(kinds_with_rows.size(), 139u);
    // A map finds exactly the names bound in it, whatever other maps bind.
    for (unsigned k = 0; k < kind_count; ++k)
        for (std::string_view name : names)
            EXPECT_EQ(find_reflection_getter(k, name) != nullptr, keys.contains({k, name}))
                << kind_name(static_cast<Types>(k)) << "::" << name;
    // Every property has a reading in the model.
    EXPECT_TRUE(unreadable.empty()) << ::testing::PrintToString(unreadable);
    // Kinds that specialise a metaclass only in the metamodel (a calculation
    // usage is an expression) are read as well.
    std::vector<std::string> unread_specialisations;
    for (const auto& b : bindings) {
        if (b.readable_by_every_kind) continue;
        for (unsigned k = 0; k < kind_count; ++k) {
            auto kind = static_cast<Types>(k);
            if (is_metamodel_subtype_kind(kind, static_cast<Types>(b.kind)) &&
                !is_subtype_kind(kind, static_cast<Types>(b.kind))) {
                unread_specialisations.push_back(std::string(kind_name(static_cast<Types>(b.kind))) +
                                                 "::" + std::string(b.name) + " of " + std::string(kind_name(kind)));
                break;
            }
        }
    }
    EXPECT_TRUE(unread_specialisations.empty()) << ::testing::PrintToString(unread_specialisations);
}

TEST(ReflectionRegistryTest, MapsHoldOnlyWhatTheirMetaclassDeclares) {
    // `isReference` is declared by Usage and three of its specialisations,
    // not by PartUsage.
    EXPECT_EQ(find_reflection_getter(kind(Types::PartUsage), "isReference"), nullptr);
    std::set<ReflectionGetter> distinct;
    for (Types t : {Types::Usage, Types::AttributeUsage, Types::EventOccurrenceUsage, Types::ReferenceUsage}) {
        auto g = find_reflection_getter(kind(t), "isReference");
        EXPECT_NE(g, nullptr) << kind_name(t);
        distinct.insert(g);
    }
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_NE(find_reflection_getter(kind(Types::StateSubactionMembership), "kind"),
              find_reflection_getter(kind(Types::TransitionFeatureMembership), "kind"));
    // Inherited properties are found only under the declaring metaclass.
    EXPECT_EQ(find_reflection_getter(kind(Types::Usage), "name"), nullptr);
    EXPECT_EQ(find_reflection_getter(kind(Types::Usage), "type"), nullptr);
    EXPECT_NE(find_reflection_getter(kind(Types::Element), "name"), nullptr);
    EXPECT_NE(find_reflection_getter(kind(Types::Feature), "type"), nullptr);
    EXPECT_EQ(find_reflection_getter(kind(Types::Element), "noSuchProperty"), nullptr);
    // Names match exactly, case included.
    EXPECT_EQ(find_reflection_getter(kind(Types::Element), "declaredname"), nullptr);
    // One map per kind, the same on every call; kinds without a row have an
    // empty one.
    auto tables = reflection_tables();
    ASSERT_EQ(tables.size(), kind_count);
    EXPECT_EQ(tables.data(), reflection_tables().data());
    EXPECT_TRUE(tables[kind(Types::PartDefinition)]->empty());
    EXPECT_EQ(tables[kind(Types::Usage)]->size(), 37u);
    EXPECT_EQ(tables[kind(Types::Definition)]->size(), 32u);
    EXPECT_EQ(find_reflection_getter(175, "name"), nullptr);
    // Every map allocates from the reflection resource.
    for (const PropertyMap* map : tables) EXPECT_EQ(map->get_allocator().resource(), &unsafe_refl_resource());
}

// A model built from text and a context with a library cache whose
// enumeration literals are features of a second model.
struct ReflectedModel {
    std::vector<Diagnostic> syntax;
    basic_shared_document_t handle;
    basic_shared_document_t literals_handle;
    LibraryCache cache;
    Context context{cache};
    vm::testing::RecordingRuntime runtime;
    vm::detail::RuntimeGuard guard = context.set_runtime(runtime);

    explicit ReflectedModel(std::string_view text) {
        handle = parse_string_st(text, ModelLanguage::SysML, SourceFileBuildOptions{collecting_reporter(syntax), false});
        EXPECT_TRUE(syntax.empty()) << (syntax.empty() ? "" : syntax.front().message);
        literals_handle = parse_string_st(
            "package Lib { enum def VisibilityKind { 'private'; 'protected'; 'public'; }"
            " enum def FeatureDirectionKind { 'in'; 'inout'; 'out'; } }",
            ModelLanguage::SysML, SourceFileBuildOptions{collecting_reporter(syntax), false});
        set_literals(LibraryCache::Enumeration::VisibilityKind, "VisibilityKind");
        set_literals(LibraryCache::Enumeration::FeatureDirectionKind, "FeatureDirectionKind");
    }

    const Element& root(const basic_shared_document_t& h) const {
        return *static_cast<GeneratedDocument&>(*h.document).root();
    }

    static const Element* find_in(const Element& scope, std::string_view path) {
        auto sep = path.find("::");
        std::string_view head = path.substr(0, sep);
        const Element* found = nullptr;
        if (auto* ns = as<Namespace>(&scope)) {
            accessors::owned_member(*ns).for_each([&](Element* e) {
                auto n = e->name();
                if (n && n->view() == head) found = e;
                return found != nullptr;
            });
        }
        if (found == nullptr || sep == std::string_view::npos) return found;
        return find_in(*found, path.substr(sep + 2));
    }
    const Element& at(std::string_view path) const {
        const Element* e = find_in(root(handle), path);
        EXPECT_NE(e, nullptr) << path;
        return *e;
    }
    const Element& literal(std::string_view path) const { return *find_in(root(literals_handle), path); }

    void set_literals(LibraryCache::Enumeration enumeration, std::string_view name) {
        const Element* def = find_in(root(literals_handle), std::string("Lib::") + std::string(name));
        ASSERT_NE(def, nullptr);
        unsigned i = 0;
        accessors::owned_member(*as<Namespace>(def)).for_each([&](Element* e) {
            if (i < 3) cache.enumeration_literals[static_cast<std::size_t>(enumeration)][i++] = e;
            return false;
        });
    }

    Value read(const Element& element, Types metaclass, std::string_view property) {
        auto getter = find_reflection_getter(kind(metaclass), property);
        EXPECT_NE(getter, nullptr) << kind_name(metaclass) << "::" << property;
        if (getter == nullptr) return {};
        return getter(context, element);
    }
};

// The text of a read: elements as their path (bound ones prefixed by the
// kind of their metaclass binding), sequences in brackets.
std::string describe(const Value& v) {
    auto one = [](const Value& item) -> std::string {
        if (item.is_metaclass()) {
            auto* e = item.get<BoundMetaclass>().element;
            return std::string(kind_name(e->type_id())) + " " + element_text(*e);
        }
        if (item.is_element()) return "literal " + element_text(*item.element());
        return to_string(item);
    };
    if (auto items = v.as_array(); items) {
        std::string out = "[";
        for (std::size_t i = 0; i < items->size(); ++i) out += (i ? ", " : "") + one((*items)[i]);
        return out + "]";
    }
    return one(v);
}

const char* const vehicle_model = R"(package P {
    part def Vehicle {
        doc /* A car */
        attribute mass;
        part wheels[4];
        in port fuel;
        out attribute speed;
        part spare[1..*];
    }
    part car : Vehicle;
    part def Empty;
    part def Single { part only; }
    enum def Color { enum red; enum green; }
    private part hidden;
    attribute sum = 1 + 2;
    attribute big = 18446744073709551615;
    attribute half = 0.5;
    part 'my part';
})";

struct PropertyCase {
    std::string_view element;
    Types metaclass;
    std::string_view property;
    std::string expected;
};

TEST(ReflectionGettersTest, PropertiesOfBuiltModels) {
    ReflectedModel m(vehicle_model);
    const PropertyCase cases[] = {
        // Names.
        {"P::Vehicle", Types::Element, "declaredName", "\"Vehicle\""},
        {"P::Vehicle", Types::Element, "name", "\"Vehicle\""},
        {"P::Vehicle", Types::Element, "declaredShortName", "null"},
        {"P::Vehicle::wheels", Types::Element, "qualifiedName", "\"P::Vehicle::wheels\""},
        {"P::Vehicle", Types::Element, "isLibraryElement", "false"},
        {"P::my part", Types::Element, "qualifiedName", "\"P::'my part'\""},
        {"P::Vehicle", Types::Element, "aliasIds", "null"},
        {"P::Color", Types::EnumerationDefinition, "isVariation", "true"},
        {"P::Vehicle", Types::Definition, "isVariation", "false"},
        // Owners and owned members: null, one item, a sequence.
        {"P::Vehicle::mass", Types::Element, "owner", "PartDefinition P::Vehicle"},
        {"P::Empty", Types::Namespace, "ownedMember", "null"},
        {"P::Single", Types::Namespace, "ownedMember", "PartUsage P::Single::only"},
        {"P::Color", Types::Namespace, "ownedMember", "[EnumerationUsage P::Color::red, EnumerationUsage P::Color::green]"},
        {"P::Color", Types::EnumerationDefinition, "enumeratedValue",
         "[EnumerationUsage P::Color::red, EnumerationUsage P::Color::green]"},
        {"P::Single", Types::Definition, "ownedPart", "PartUsage P::Single::only"},
        {"P::Vehicle", Types::Definition, "ownedPart", "[PartUsage P::Vehicle::wheels, PartUsage P::Vehicle::spare]"},
        {"P::Vehicle", Types::Definition, "ownedAttribute", "[AttributeUsage P::Vehicle::mass, AttributeUsage P::Vehicle::speed]"},
        {"P::Vehicle", Types::Definition, "ownedPort", "PortUsage P::Vehicle::fuel"},
        // Typings.
        {"P::car", Types::Feature, "ownedTyping", "FeatureTyping P::car::(anonymous FeatureTyping)"},
        // Multiplicities.
        {"P::Vehicle::wheels", Types::Type, "multiplicity", "MultiplicityRange P::Vehicle::wheels::(anonymous MultiplicityRange)"},
        {"P::Vehicle", Types::Type, "multiplicity", "null"},
        // Flags.
        {"P::Vehicle::mass", Types::Usage, "isReference", "true"},
        {"P::Vehicle::wheels", Types::Usage, "isReference", "false"},
        {"P::Vehicle::wheels", Types::Feature, "isComposite", "true"},
        {"P::Vehicle", Types::Type, "isAbstract", "false"},
        // Directions and visibility as library literals.
        {"P::Vehicle::fuel", Types::Feature, "direction", "literal Lib::FeatureDirectionKind::in"},
        {"P::Vehicle::speed", Types::Feature, "direction", "literal Lib::FeatureDirectionKind::out"},
        {"P::Vehicle::mass", Types::Feature, "direction", "null"},
        // Documentation and its text.
        {"P::Vehicle", Types::Element, "documentation", "Documentation P::Vehicle::(anonymous Documentation)"},
    };
    for (const auto& c : cases) {
        const Element& element = m.at(c.element);
        EXPECT_EQ(describe(m.read(element, c.metaclass, c.property)), c.expected)
            << c.element << " " << kind_name(c.metaclass) << "::" << c.property;
    }
    // The identifier in its 36-character form.
    Value id = m.read(m.at("P::Vehicle"), Types::Element, "elementId");
    ASSERT_TRUE(id.is_string());
    EXPECT_EQ(id.string().size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(id.string()[i], '-');
    EXPECT_EQ(id.string().find_first_not_of("0123456789abcdef-"), std::string::npos) << id.string();
    EXPECT_TRUE(m.runtime.entries.empty()) << m.runtime.last_message();
    EXPECT_FALSE(m.context.failed());
}

// Reads a property of what an earlier read gave.
Value then(ReflectedModel& m, const Value& bound, Types metaclass, std::string_view property) {
    EXPECT_TRUE(bound.is_metaclass()) << describe(bound);
    if (!bound.is_metaclass()) return {};
    return m.read(*bound.get<BoundMetaclass>().element, metaclass, property);
}

TEST(ReflectionGettersTest, ValuesOfRelatedElements) {
    ReflectedModel m(vehicle_model);
    // `[4]`: an upper bound alone; `[1..*]`: both bounds, lower first.
    Value four = m.read(m.at("P::Vehicle::wheels"), Types::Type, "multiplicity");
    EXPECT_EQ(describe(then(m, four, Types::MultiplicityRange, "lowerBound")), "null");
    Value upper = then(m, four, Types::MultiplicityRange, "upperBound");
    EXPECT_EQ(describe(then(m, upper, Types::LiteralInteger, "value")), "4");
    Value range = m.read(m.at("P::Vehicle::spare"), Types::Type, "multiplicity");
    Value lower = then(m, range, Types::MultiplicityRange, "lowerBound");
    EXPECT_EQ(describe(then(m, lower, Types::LiteralInteger, "value")), "1");
    EXPECT_EQ(kind_name(then(m, range, Types::MultiplicityRange, "upperBound").get<BoundMetaclass>().element->type_id()),
              "LiteralInfinity");
    // Feature values, literals and operators.
    auto value_of = [&](std::string_view path) {
        Value fv = m.read(m.at(path), Types::Element, "ownedRelationship");
        // The value relationship is the feature's last owned relationship.
        if (auto items = fv.as_array(); items) fv = items->back();
        return then(m, fv, Types::FeatureValue, "value");
    };
    EXPECT_EQ(describe(then(m, value_of("P::sum"), Types::OperatorExpression, "operator")), "\"+\"");
    EXPECT_EQ(describe(then(m, value_of("P::big"), Types::LiteralInteger, "value")), "9223372036854775807");
    EXPECT_EQ(describe(then(m, value_of("P::half"), Types::LiteralRational, "value")), "0.5");
    // The visibility of a membership, as the library literal.
    Value membership = m.read(m.at("P::hidden"), Types::Element, "owningMembership");
    EXPECT_EQ(describe(then(m, membership, Types::Membership, "visibility")), "literal Lib::VisibilityKind::private");
    EXPECT_EQ(describe(then(m, membership, Types::Membership, "memberName")), "\"hidden\"");
    EXPECT_TRUE(m.runtime.entries.empty()) << m.runtime.last_message();
}

TEST(ReflectionGettersTest, AFramedConcernWithoutReferenceIsItsOwnReferencedConcern) {
    ReflectedModel m(R"(package Q { requirement def Rq { frame concern fc; } })");
    Value membership = m.read(m.at("Q::Rq::fc"), Types::Element, "owningMembership");
    ASSERT_EQ(describe(membership).substr(0, 23), "FramedConcernMembership") << describe(membership);
    EXPECT_EQ(describe(then(m, membership, Types::FramedConcernMembership, "ownedConcern")), "ConcernUsage Q::Rq::fc");
    EXPECT_EQ(describe(then(m, membership, Types::FramedConcernMembership, "referencedConcern")),
              "ConcernUsage Q::Rq::fc");
    EXPECT_TRUE(m.runtime.entries.empty()) << m.runtime.last_message();
}

TEST(ReflectionGettersTest, RelationshipPropertiesByKindGroup) {
    ReflectedModel m(R"(package Q {
        part def A;
        connection def Link { end part a; end part b; }
    })");
    // A membership goes from its namespace to its member.
    Value membership = m.read(m.at("Q::A"), Types::Element, "owningMembership");
    EXPECT_EQ(describe(then(m, membership, Types::Relationship, "source")), "Package Q");
    EXPECT_EQ(describe(then(m, membership, Types::Relationship, "target")), "PartDefinition Q::A");
    EXPECT_EQ(describe(then(m, membership, Types::Relationship, "relatedElement")), "[Package Q, PartDefinition Q::A]");
    EXPECT_EQ(describe(then(m, membership, Types::Relationship, "ownedRelatedElement")), "PartDefinition Q::A");
    EXPECT_EQ(describe(then(m, membership, Types::Relationship, "owningRelatedElement")), "Package Q");
    EXPECT_EQ(describe(then(m, membership, Types::Relationship, "isImplied")), "false");
    // An association (a type in the model) relates its end features.
    const Element& link = m.at("Q::Link");
    EXPECT_EQ(describe(m.read(link, Types::Relationship, "source")), "PartUsage Q::Link::a");
    EXPECT_EQ(describe(m.read(link, Types::Relationship, "target")), "PartUsage Q::Link::b");
    EXPECT_EQ(describe(m.read(link, Types::Relationship, "relatedElement")), "[PartUsage Q::Link::a, PartUsage Q::Link::b]");
    EXPECT_EQ(describe(m.read(link, Types::Relationship, "owningRelatedElement")), "null");
    EXPECT_EQ(describe(m.read(link, Types::Association, "associationEnd")), "[PartUsage Q::Link::a, PartUsage Q::Link::b]");
    EXPECT_TRUE(m.runtime.entries.empty()) << m.runtime.last_message();
}

TEST(ReflectionGettersTest, IncompatibleKindsAreTypeErrors) {
    struct Case {
        std::string_view element;
        Types metaclass;
        std::string_view property;
        std::string message;
    };
    const Case cases[] = {
        {"P", Types::AnnotatingElement, "annotatedElement",
         "Cannot use AnnotatingElement reflection on an incompatible Package type"},
        {"P::Vehicle::wheels", Types::MultiplicityRange, "lowerBound",
         "Cannot use MultiplicityRange reflection on an incompatible PartUsage type"},
        {"P::sum", Types::Definition, "ownedPart", "Cannot use Definition reflection on an incompatible AttributeUsage type"},
    };
    for (const auto& c : cases) {
        ReflectedModel m(vehicle_model);
        Value v = m.read(m.at(c.element), c.metaclass, c.property);
        EXPECT_TRUE(v.is_null());
        EXPECT_TRUE(m.context.failed());
        ASSERT_EQ(m.runtime.entries.size(), 1u) << c.message;
        EXPECT_EQ(m.runtime.entries[0].code, "type-error");
        EXPECT_EQ(m.runtime.entries[0].message, c.message);
    }
    // A getter of Element takes every kind, a getter of a specialisation
    // takes the kinds below it.
    ReflectedModel m(vehicle_model);
    EXPECT_EQ(describe(m.read(m.at("P::car"), Types::Element, "declaredName")), "\"car\"");
    EXPECT_EQ(describe(m.read(m.at("P::Single::only"), Types::Feature, "isComposite")), "true");
    EXPECT_FALSE(m.context.failed());
}

}  // namespace

namespace {

using vm::testing::ExpressionModel;
using vm::testing::evaluate;

// Library metaclasses `Element` (with `declaredName` and an undeclared
// `colour`) and `Class` below it, in a document of the standard library.
struct MetaclassLibrary {
    ExpressionModel m;
    Namespace& kerml = ExpressionModel::own<Namespace>(*m.library->root(), Types::LibraryPackage, "KerML");
    Type& element = ExpressionModel::own<Type>(kerml, Types::Metaclass, "Element");
    Type& klass = ExpressionModel::own<Type>(kerml, Types::Metaclass, "Class");
    Feature& declared_name = m.feature(element, "declaredName");
    Feature& colour = m.feature(element, "colour");
    Type& feature_metaclass = ExpressionModel::own<Type>(kerml, Types::Metaclass, "Feature");
    Feature& is_unique = m.feature(feature_metaclass, "isUnique");
    LibraryCache cache;
    Context context{cache};

    MetaclassLibrary() {
        ExpressionModel::specialize(klass, element, Types::Subclassification);
        cache.metaclasses[static_cast<std::size_t>(Types::Class)] = &klass;
    }
};

TEST(ReflectionEvaluationTest, MetaclassFeaturesReadProperties) {
    MetaclassLibrary lib;
    auto& m = lib.m;
    auto& vehicle = ExpressionModel::own<Type>(m.package, Types::Class, "Vehicle");
    auto& other = ExpressionModel::own<Type>(m.package, Types::Class, "Other");
    Compiler compiler;
    EvaluationOptions options{&lib.context};
    // Through metadata access.
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(m.metadata_access(vehicle), lib.declared_name), "a"), options).text(),
              "\"Vehicle\"");
    // Through `meta` with the library metaclass.
    auto& cast = m.classify(Operator::Meta, &m.metadata_access(vehicle), lib.element);
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(cast, lib.declared_name), "b"), options).text(), "\"Vehicle\"");
    // A sequence of bound elements reads each in order.
    auto& both = m.op(m.metadata_access(vehicle), Operator::Comma, m.metadata_access(other));
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(both, lib.declared_name), "c"), options).text(),
              "[\"Vehicle\", \"Other\"]");
    // `type` lists every type the typings reach, through subsetting too.
    auto& a = ExpressionModel::own<Type>(m.package, Types::Class, "A");
    auto& b = ExpressionModel::own<Type>(m.package, Types::Class, "B");
    auto& typed = m.feature(vehicle, "typed");
    ExpressionModel::specialize(typed, a, Types::FeatureTyping);
    ExpressionModel::specialize(typed, b, Types::FeatureTyping);
    auto& subset = m.feature(vehicle, "subset");
    ExpressionModel::specialize(subset, typed, Types::Subsetting);
    vm::testing::RecordingRuntime runtime;
    auto guard = lib.context.set_runtime(runtime);
    auto type_of = find_reflection_getter(static_cast<unsigned>(Types::Feature), "type");
    EXPECT_EQ(to_string(type_of(lib.context, typed)), "[<Metaclass of P::A>, <Metaclass of P::B>]");
    EXPECT_EQ(to_string(type_of(lib.context, subset)), "[<Metaclass of P::A>, <Metaclass of P::B>]");
}

TEST(ReflectionEvaluationTest, MetaclassFeaturesWithoutGetters) {
    MetaclassLibrary lib;
    auto& m = lib.m;
    auto& vehicle = ExpressionModel::own<Type>(m.package, Types::Class, "Vehicle");
    Compiler compiler;
    EvaluationOptions options{&lib.context};
    // One incompatible element fails the whole read.
    auto& speed = m.feature(vehicle, "speed");
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(m.metadata_access(speed), lib.is_unique), "u"), options).text(),
              "true");
    auto& mixed = m.op(m.metadata_access(speed), Operator::Comma, m.metadata_access(vehicle));
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(mixed, lib.is_unique), "v"), options).text(),
              "!Cannot use Feature reflection on an incompatible Class type");
    // A metaclass feature without a getter.
    EXPECT_EQ(evaluate(compiler, m.place(m.chain(m.metadata_access(vehicle), lib.colour), "d"), options).text(),
              "!No reflection associated with " + element_text(lib.colour));
}

// The byte-code machine reads metaclass features as the tree compiler does:
// the same values, and the same messages for the same failures.
TEST(ReflectionEvaluationTest, MachineAgreesWithTheEvaluator) {
    MetaclassLibrary lib;
    auto& m = lib.m;
    auto& vehicle = ExpressionModel::own<Type>(m.package, Types::Class, "Vehicle");
    auto& other = ExpressionModel::own<Type>(m.package, Types::Class, "Other");
    auto& speed = m.feature(vehicle, "speed");
    struct Row {
        std::string_view name;
        Expression* expression;
        std::string expected;
    };
    const std::vector<Row> rows = {
        {"metadata access", &m.chain(m.metadata_access(vehicle), lib.declared_name), "\"Vehicle\""},
        {"meta", &m.chain(m.classify(Operator::Meta, &m.metadata_access(vehicle), lib.element), lib.declared_name),
         "\"Vehicle\""},
        {"sequence", &m.chain(m.op(m.metadata_access(vehicle), Operator::Comma, m.metadata_access(other)),
                              lib.declared_name),
         "[\"Vehicle\", \"Other\"]"},
        {"read then used", &m.op(m.chain(m.metadata_access(speed), lib.is_unique), Operator::And, m.boolean(true)),
         "true"},
        {"incompatible", &m.chain(m.op(m.metadata_access(speed), Operator::Comma, m.metadata_access(vehicle)),
                                  lib.is_unique),
         "!Cannot use Feature reflection on an incompatible Class type"},
        {"no getter", &m.chain(m.metadata_access(vehicle), lib.colour),
         "!No reflection associated with " + element_text(lib.colour)},
        // A metamodel property asked of anything but bound elements is an
        // error, not an ordinary read of the library's feature.
        {"plain element", &m.chain(m.ref(speed), lib.is_unique),
         fmt::format("!Cannot evaluate reflection to {} on {}", element_text(lib.is_unique),
                     Value(static_cast<const Element*>(&speed)))},
        {"bound then plain", &m.chain(m.op(m.metadata_access(vehicle), Operator::Comma, m.ref(speed)),
                                      lib.declared_name),
         fmt::format("!Cannot evaluate reflection to {} on {}", element_text(lib.declared_name),
                     Value(static_cast<const Element*>(&speed)))},
        {"integer", &m.chain(m.integer(7), lib.declared_name),
         "!Cannot evaluate reflection to " + element_text(lib.declared_name) + " on 7"},
    };
    for (const auto& row : rows) {
        Expression& e = m.place(*row.expression, std::string(row.name));
        Compiler compiler;
        EXPECT_EQ(evaluate(compiler, e, EvaluationOptions{&lib.context}).text(), row.expected) << row.name;
        Script script;
        ByteCodegen codegen(script);
        Context context{lib.cache};
        auto report = compiler.compile(codegen, e, EvaluationOptions{&context}, std::pmr::get_default_resource());
        ASSERT_FALSE(report.fatal) << row.name;
        ASSERT_TRUE(format_listing(script).has_value()) << row.name;
        Machine machine;
        auto result = machine.execute(context, script, &e, {});
        EXPECT_EQ(result ? to_string(*result) : "!" + result.error().message, row.expected) << row.name;
    }
}

}  // namespace

namespace {

// Every getter whose metaclass accepts an element of the standard library
// or the corpus reads it without a diagnostic, and what it gives holds only
// bound elements, library literals and plain scalars.
TEST(ReflectionCorpusTest, EveryAcceptedElementIsRead) {
    auto files = test_support::model_files();
    if (files.empty()) GTEST_SKIP() << "no standard library or corpus at " << RADUDE_SHARED_DIR;
    std::set<ReflectionGetter> used;
    std::size_t reads = 0;
    for (const auto& path : files) {
        std::vector<Diagnostic> syntax;
        auto language = path.extension() == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        auto handle = parse_string_st(text.str(), language, {collecting_reporter(syntax)});
        Ref<GeneratedDocument> document(static_cast<GeneratedDocument&>(*handle.document));
        LibraryCache cache;
        Context context(cache);
        vm::testing::RecordingRuntime runtime;
        auto guard = context.set_runtime(runtime);
        for (auto [k, element] : SubtypeRange(document, Types::Element)) {
            for (const auto& b : reflection_bindings()) {
                auto metaclass = static_cast<Types>(b.kind);
                if (k != metaclass && !is_metamodel_subtype_kind(k, metaclass)) continue;
                Value v = b.getter(context, *element);
                ++reads;
                used.insert(b.getter);
                ASSERT_TRUE(runtime.entries.empty()) << path.string() << " " << kind_name(metaclass) << "::" << b.name
                                                     << ": " << runtime.last_message();
                ASSERT_TRUE(v.is_null() || v.is_scalar() || v.is_array() || v.is_element_list()) << b.name;
            }
        }
    }
    EXPECT_GT(reads, 10000u);
    // Most getters meet an element they accept in real models.
    EXPECT_GT(used.size(), reflection_bindings().size() / 2);
}

}  // namespace
