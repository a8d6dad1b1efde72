#include "radude/basic_parser/document.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>

namespace radude {
namespace {

using testing::as_test;
using testing::make_test_document;

TEST(BasicDocument, StartsEmptyAndCountsVersions) {
    auto doc = make_test_document("file:///new.sysml");
    EXPECT_EQ(doc->build_state(), BuildState::None);
    EXPECT_EQ(doc->document_state(), DocumentState::Created);
    EXPECT_EQ(doc->version(), (DocumentVersion{0, 0}));
    EXPECT_EQ(doc->parse_result(), nullptr);
    EXPECT_FALSE(doc->reference(ReferenceID{0}));
    EXPECT_TRUE(doc->syntax_errors().empty());
    EXPECT_EQ(doc->owning_library_raw(), -1);
    EXPECT_FALSE(doc->owning_library());
    doc->increment_version();
    doc->increment_version();
    EXPECT_EQ(doc->version(), (DocumentVersion{0, 2}));
    EXPECT_EQ((DocumentVersion{5, 2}).hash(), (std::uint64_t{5} << 32) | 2);
    EXPECT_LT((DocumentVersion{1, 9}), (DocumentVersion{2, 0}));
}

TEST(BasicDocument, TierAndLanguageAreReadableWithoutTheLock) {
    DocumentOptions o;
    o.url = boost::urls::url("file:///lib.kerml");
    o.language = StringID("kerml");
    o.owning_library = LibraryID{3};
    auto doc = testing::make_test_document(o);
    EXPECT_EQ(doc->owning_library()->value, 3u);
    doc->change_document_tier(DocumentTier::StandardLibrary);
    EXPECT_EQ(doc->document_tier(), DocumentTier::StandardLibrary);
    doc->set_language(StringID("sysml"));
    EXPECT_EQ(doc->language(), StringID("sysml"));
    EXPECT_EQ(doc->language_text(), "sysml");
}

TEST(BasicDocument, TypedSharing) {
    auto doc = make_test_document("file:///typed.sysml");
    const auto count = doc->use_count();
    EXPECT_FALSE(try_launder_document(typeid(int), *doc));
    EXPECT_EQ(doc->use_count(), count);
    auto shared = launder_document(typeid(testing::TestTraits), *doc);
    EXPECT_EQ(shared.get(), doc.get());
    EXPECT_EQ(doc->use_count(), count + 1);
    EXPECT_DEATH(launder_document(typeid(int), *doc), "document.model_type\\(\\) == model_type");
}

TEST(BasicDocument, ReferencedDocumentWalkStopsWhenAsked) {
    auto a = make_test_document("file:///a.sysml");
    auto b = make_test_document("file:///b.sysml");
    EXPECT_TRUE(a->for_each_referenced([](const BasicDocument&) { return false; })) << "nothing to walk";
    as_test(a).link_to(*b);
    as_test(a).link_to(*b);
    int calls = 0;
    EXPECT_FALSE(a->for_each_referenced([&](const BasicDocument&) { return ++calls, false; }));
    EXPECT_EQ(calls, 1);
    calls = 0;
    EXPECT_TRUE(a->for_each_referenced([&](const BasicDocument& d) { return calls += &d == b.get(), true; }));
    EXPECT_EQ(calls, 2) << "one report per strong reference";
}

TEST(BasicDocument, NameIndexesAreReused) {
    auto doc = make_test_document("file:///names.sysml");
    auto& member = as_test(doc).add_node(3);
    auto* index = doc->acquire_name_index();
    EXPECT_TRUE(index->empty());
    index->emplace(StringID("member"), &member);
    doc->release_name_index(index);
    EXPECT_TRUE(index->empty()) << "given back empty, every key released";
    auto* again = doc->acquire_name_index();
    EXPECT_EQ(again, index) << "the slot is reused";
    EXPECT_TRUE(again->empty());
    EXPECT_NE(doc->acquire_name_index(), index);
}

TEST(BasicDocument, StateNamesAndLevels) {
    EXPECT_EQ(to_string(BuildState::Validated), "Validated");
    EXPECT_EQ(to_string(DocumentState::Cancelled), "Cancelled");
    EXPECT_EQ(to_string(DocumentTier::External), "External");
    struct Case {
        BuildState state;
        std::optional<std::uint8_t> level;
    };
    for (auto c : {Case{BuildState::None, std::nullopt}, Case{BuildState::Changed, std::nullopt},
                   Case{BuildState::Parsed, 0}, Case{BuildState::Indexed, 1}, Case{BuildState::Built, 1},
                   Case{BuildState::Validated, 2}}) {
        EXPECT_EQ(build_state_level(c.state), c.level) << to_string(c.state);
    }
    EXPECT_EQ(build_state_from_level(0), BuildState::Parsed);
    EXPECT_EQ(build_state_from_level(1), BuildState::Built);
    EXPECT_EQ(build_state_from_level(2), BuildState::Validated);
    EXPECT_EQ(build_state_from_level(3), BuildState::None);
}

} // namespace
} // namespace radude
