#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/redefinition_map.hpp"
#include "radude/sysml.model/reference_details.hpp"

#include <gtest/gtest.h>

using namespace radude::sysml;

TEST(RedefinitionMap, MultimapOperations) {
    auto doc = make_document({});
    RedefinitionMap map(&doc->memory_resource());
    StringID k("x");
    Element& a = doc->make_element(Types::Feature);
    Element& b = doc->make_element(Types::Feature);
    EXPECT_EQ(map.find(k), std::nullopt);
    EXPECT_EQ(map.erase(k), 0u);

    map.insert(StringID("other"), &a);
    map.insert(k, &a);
    map.insert(k, &b);
    auto first = map.find(k);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(map.entries()[*first].second, &a);
    EXPECT_EQ(map.find(k, &b), *first + 1);
    EXPECT_TRUE(map.erase(k, &a));
    EXPECT_FALSE(map.contains(k, &a));
    EXPECT_TRUE(map.contains(k, &b));
    EXPECT_EQ(map.erase(k), 1u);
    EXPECT_FALSE(map.contains(k));
    map.clear();
    EXPECT_TRUE(map.empty());
}

TEST(RedefinitionMap, TypesTakeTheirMapFromTheDocumentAndGiveItBack) {
    auto doc = make_document({});
    auto& type = doc->make<Type>();
    EXPECT_EQ(type.redefined_names(), nullptr) << "no record until one is asked for";
    RedefinitionMap& map = type.redefined_names_mut();
    EXPECT_EQ(type.redefined_names(), &map);
    EXPECT_EQ(&type.redefinition_map(), &map);
    map.insert(StringID("x"), &type);
    doc->release_element(type);
    auto& other = doc->make<Feature>();
    RedefinitionMap& reused = other.redefinition_map();
    EXPECT_EQ(&reused, &map) << "the released type gave its record back";
    EXPECT_TRUE(reused.empty());
}

TEST(IntegerRange, BoundsSizesAndText) {
    struct Case {
        IntegerRange range;
        const char* text;
        std::optional<std::int64_t> size;
        bool empty;
    };
    const Case cases[] = {
        {{1, 2, true}, "[1]", 1, false},
        {{2, 6, true}, "[2..5]", 4, false},
        {{0, 123, false}, "[0..*]", std::nullopt, false},
        {{3, 3, true}, "[3..2]", 0, true},
        {{5, 1, true}, "[5..0]", 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fmt::format("{}", c.range), c.text);
        EXPECT_EQ(c.range.size(), c.size) << c.text;
        EXPECT_EQ(c.range.is_empty(), c.empty) << c.text;
    }
    EXPECT_EQ(IntegerRange(5, 1, true).upper(), 5);
    EXPECT_EQ(IntegerRange(0, 7, false), IntegerRange(0, 9, false));
    EXPECT_NE(IntegerRange(0, 7, true), IntegerRange(0, 9, true));
}

TEST(ReferenceDetails, LinkMetadataLayoutAndDebugText) {
    // Id in bits 0-31 (all ones for none), end in 32-39, name id in 40-47,
    // global form in 48-55.
    const ReferenceDetails full{7u, ReferenceEnd::Source, NameID::Short, true};
    EXPECT_EQ(full.packed(), 0x0001'0000'0000'0007u);
    EXPECT_EQ(ReferenceDetails::unpack(full.packed()), full);
    const ReferenceDetails none{};
    EXPECT_EQ(none.packed(), 0x0000'0101'FFFF'FFFFu);
    EXPECT_EQ(ReferenceDetails::unpack(none.packed()), none);
    EXPECT_EQ(compact_reference_id(std::nullopt), 0xFFFFFFFFu);
    EXPECT_EQ(expand_reference_id(0xFFFFFFFFu), std::nullopt);

    // Counted and back-linked words decode alike; an empty link has none.
    EXPECT_EQ(link_details(radude::ReferenceLink::counted(full.packed())), full);
    radude::BackLink back_link{nullptr, radude::ReferenceMetadata::unpack(full.packed())};
    EXPECT_EQ(link_details(radude::ReferenceLink::back_linked(&back_link)), full);
    EXPECT_EQ(link_details(radude::ReferenceLink{}), std::nullopt);

    EXPECT_EQ(fmt::format("{}", full), "{ .reference_id = Reference#7, .end = source, .name = short, .is_global = true, }");
    EXPECT_EQ(fmt::format("{}", none), "{ .end = target, .name = regular, .is_global = false, }");
    const auto odd = ReferenceDetails::unpack(std::uint64_t{9} << 32 | std::uint64_t{9} << 40);
    EXPECT_NE(fmt::format("{}", odd).find(".end = unknown, .name = unknown,"), std::string::npos);
}
