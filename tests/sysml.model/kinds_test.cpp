// Kind tests checked against the metamodel description itself: the expected
// answers are computed here from the description's bases, independently of
// the generated tables.

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

using namespace radude::sysml;

namespace {

struct Metamodel {
    std::map<std::string, std::vector<std::string>> bases;  // every class, direct bases
    std::map<std::string, std::vector<std::string>> extra;  // further metamodel generalisations
    std::vector<std::string> kinds;                         // names in kind order
    std::set<std::string> abstract_kinds;
};

const Metamodel& metamodel() {
    static const Metamodel m = [] {
        std::ifstream in(RADUDE_SOURCE_DIR "/src/sysml.model/metamodel/metamodel.json");
        std::stringstream text;
        text << in.rdbuf();
        auto doc = boost::json::parse(text.str()).as_object();
        Metamodel r;
        r.kinds.resize(175);
        for (auto& v : doc.at("classes").as_array()) {
            auto& c = v.as_object();
            std::string name(c.at("name").as_string());
            for (auto& b : c.at("bases").as_array()) r.bases[name].emplace_back(b.as_string());
            r.bases.try_emplace(name);
            if (auto* g = c.if_contains("metamodel_generalizations"))
                for (auto& b : g->as_array()) r.extra[name].emplace_back(b.as_string());
            if (auto* k = c.if_contains("kind")) {
                r.kinds.at(k->as_int64()) = name;
                if (c.at("abstract").as_bool()) r.abstract_kinds.insert(name);
            }
        }
        return r;
    }();
    return m;
}

bool derives(const std::string& cls, const std::string& base, bool with_extra) {
    const Metamodel& m = metamodel();
    std::set<std::string> seen;
    std::vector<std::string> stack{cls};
    while (!stack.empty()) {
        std::string n = stack.back();
        stack.pop_back();
        if (n == base) return true;
        if (!seen.insert(n).second) continue;
        for (auto& b : m.bases.at(n)) stack.push_back(b);
        if (with_extra)
            if (auto it = m.extra.find(n); it != m.extra.end())
                for (auto& b : it->second) stack.push_back(b);
    }
    return false;
}

using Test = bool (*)(const Element&);
struct ClassTest {
    std::string_view name;
    Test test;
};

template <class... T>
std::vector<ClassTest> class_tests(TypeList<T...>) {
    return {ClassTest{ClassInfo<T>::name, [](const Element& e) { return is<T>(e); }}...};
}

}  // namespace

TEST(Kinds, DescriptionHasTheKindsOfTheModel) {
    const Metamodel& m = metamodel();
    EXPECT_EQ(m.abstract_kinds.size(), 10u);
    EXPECT_EQ(m.bases.size(), 175u + 2u + 27u);
    for (std::size_t k = 0; k < kind_count; ++k) EXPECT_EQ(kind_name(static_cast<Types>(k)), m.kinds[k]);
}

// Every concrete kind, made in a document, against every class of the model
// (the 175 kind classes, the two relationship bases and the 27 mixins).
TEST(Kinds, IsAgreesWithTheDescriptionForEveryElementAndClass) {
    auto doc = make_document({});
    auto tests = class_tests(AllClasses{});
    ASSERT_EQ(tests.size(), 204u);
    for (std::size_t k = 0; k < kind_count; ++k) {
        Types kind = static_cast<Types>(k);
        if (is_abstract_kind(kind)) continue;
        Element& e = doc->make_element(kind);
        for (auto& t : tests)
            EXPECT_EQ(t.test(e), derives(metamodel().kinds[k], std::string(t.name), false))
                << kind_name(kind) << " is " << t.name;
    }
}

// All 175 x 175 pairs of the two kind tables, abstract kinds included.
TEST(Kinds, SubtypeTablesAgreeWithTheDescriptionForAllPairs) {
    for (std::size_t k = 0; k < kind_count; ++k) {
        for (std::size_t b = 0; b < kind_count; ++b) {
            const auto& kn = metamodel().kinds[k];
            const auto& bn = metamodel().kinds[b];
            ASSERT_EQ(is_subtype_kind(Types(k), Types(b)), derives(kn, bn, false)) << kn << " : " << bn;
            ASSERT_EQ(is_metamodel_subtype_kind(Types(k), Types(b)), derives(kn, bn, true)) << kn << " : " << bn;
        }
    }
}

TEST(Kinds, EdgeCases) {
    EXPECT_FALSE(is_subtype_kind(Types::ActionUsage, Types::Step));
    EXPECT_TRUE(is_metamodel_subtype_kind(Types::ActionUsage, Types::Step));
    EXPECT_TRUE(is_subtype_kind(Types::MembershipExpose, Types::MembershipImport));
    EXPECT_FALSE(is_subtype_kind(Types::MembershipExpose, Types::Expose));
    EXPECT_TRUE(is_metamodel_subtype_kind(Types::MembershipExpose, Types::Expose));
    for (int bad : {175, 255}) {
        EXPECT_FALSE(is_subtype_kind(Types(bad), Types::Element));
        EXPECT_EQ(kind_name(Types(bad)), "unknown");
        EXPECT_EQ(fmt::format("{}", Types(bad)), "unknown");
    }
    int relationships = 0;
    for (std::size_t k = 0; k < kind_count; ++k) relationships += is_subtype_kind(Types(k), Types::Relationship);
    EXPECT_EQ(relationships, 46);
}

TEST(Kinds, IsAnyTakesTheUnionOfRows) {
    auto doc = make_document({});
    Element& usage = doc->make_element(Types::PartUsage);
    Element& pkg = doc->make_element(Types::Package);
    EXPECT_TRUE((is_any<Relationship, Usage>(usage)));
    EXPECT_FALSE((is_any<Relationship, Type>(pkg)));
    EXPECT_TRUE((is_any<Relationship, Namespace>(pkg)));
}

TEST(Kinds, CastNarrowsToMixinsAndPrimaryBases) {
    auto doc = make_document({});
    Element& flow = doc->make_element(Types::FlowUsage);
    EXPECT_EQ(&cast<StepMixin>(flow), static_cast<StepMixin*>(static_cast<FlowUsage*>(&flow)));
    EXPECT_EQ(static_cast<Element*>(&cast<ConnectorAsUsage>(flow)), &flow);
    EXPECT_EQ(as<Feature>(&doc->make_element(Types::Package)), nullptr);
}

TEST(KindsDeathTest, FailedCastNamesBothKinds) {
    auto doc = make_document({});
    Element& pkg = doc->make_element(Types::Package);
    EXPECT_EXIT(cast<Feature>(pkg), testing::ExitedWithCode(1), "Cannot cast Package to Feature");
}

TEST(RelationshipEnds, TargetsSourcesAndChaining) {
    EXPECT_FALSE(is_valid_relationship_target(Types::MembershipImport, Types::Namespace));
    EXPECT_TRUE(is_valid_relationship_target(Types::MembershipImport, Types::OwningMembership));
    EXPECT_TRUE(is_valid_relationship_source(Types::ActorMembership, Types::UseCaseUsage));
    EXPECT_TRUE(is_chaining_allowed(Types::Redefinition));
    EXPECT_FALSE(is_chaining_allowed(Types::FeatureTyping));
    EXPECT_FALSE(is_valid_relationship_target(Types::Import, Types::Namespace));
    EXPECT_FALSE(is_valid_relationship_target(Types::Package, Types::Element));
    auto actor_sources = relationship_source_types(Types::ActorMembership);
    ASSERT_EQ(actor_sources.size(), 4u);
    EXPECT_EQ(actor_sources[0], Types::RequirementUsage);
}

TEST(RelatedElementStorage, ExtractRemovesTheFirstMatchAndKeepsTheOrder) {
    auto doc = make_document({});
    auto& owner = doc->make<Feature>();
    GenericRelatedElements& list = owner.heritage();
    EXPECT_EQ(list.extract(0), std::nullopt) << "a list that never held an entry";
    auto& a = doc->make<Feature>();
    auto& b = doc->make<Feature>();
    auto& c = doc->make<Feature>();
    auto& typing = doc->make<Subsetting>();
    auto& other = doc->make<Subsetting>();
    for (auto [relationship, element] : {std::pair<Relationship*, Element*>{&typing, &a}, {&other, &b},
                                         {&typing, &c}, {&other, &a}})
        list.push_back_checked(*relationship, *element, &doc->memory_resource());

    EXPECT_EQ(list.extract_with_relationship(typing), &a);
    EXPECT_EQ(list.extract_element(a), &a) << "the second entry of a";
    EXPECT_EQ(list.extract(5), std::nullopt);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.elements()[0], &b);
    EXPECT_EQ(list.elements()[1], &c);
    EXPECT_EQ(list.relationships()[1], &typing);
    EXPECT_EQ(list.extract_element(a), std::nullopt);
}

TEST(RelationshipEndsDeathTest, AssertionsNameKindsAndExpectedLists) {
    assert_relationship_source_type(Types::FeatureTyping, Types::PartUsage);
    EXPECT_EXIT(assert_relationship_source_type(Types::FeatureTyping, Types::Package), testing::ExitedWithCode(1),
                "Invalid source type Package for relationship FeatureTyping, expected one of \\[Feature\\]\\.");
    EXPECT_EXIT(assert_relationship_target_type(Types::ActorMembership, Types::Package), testing::ExitedWithCode(1),
                "Invalid target type Package for relationship ActorMembership, expected one of \\[PartUsage\\]\\.");
}
