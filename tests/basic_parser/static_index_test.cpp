#include "radude/basic_parser/static_index.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>

namespace radude {
namespace {

using testing::as_test;
using testing::g_live_documents;
using testing::make_test_document;

std::vector<std::string> urls_under(const StaticIndex& index, const StringID& name) {
    std::vector<std::string> out;
    index.visit(name, [&](const IndexedSymbol& s) { out.emplace_back(s.node->document().url().buffer()); });
    return out;
}

TEST(StaticIndex, SameNameOrderDoesNotDependOnIndexingOrder) {
    auto a = make_test_document("file:///lib/a.sysml");
    auto b = make_test_document("file:///lib/b.sysml");
    const StringID name("Part");
    as_test(a).exported_elements().emplace(name, &as_test(a).add_node());
    as_test(b).exported_elements().emplace(name, &as_test(b).add_node());

    for (bool b_first : {false, true}) {
        StaticIndex index;
        if (b_first) index.insert(*b);
        index.insert(*a);
        if (!b_first) index.insert(*b);
        EXPECT_EQ(urls_under(index, name), (std::vector<std::string>{"file:///lib/a.sysml", "file:///lib/b.sysml"}));
        EXPECT_EQ(index.size(), 1u);
        EXPECT_EQ(index.insert(*a), 0u) << "adding a document twice adds nothing";
    }
}

TEST(StaticIndex, EraseRemovesCurrentExportsOnly) {
    auto a = make_test_document("file:///a.sysml");
    auto& doc = as_test(a);
    auto& kept = doc.add_node();
    auto& dropped = doc.add_node();
    doc.exported_elements().emplace(StringID("Kept"), &kept);
    doc.exported_elements().emplace(StringID("Dropped"), &dropped);
    StaticIndex index;
    EXPECT_EQ(index.insert(doc), 2u);
    const auto refs = a->use_count();

    doc.exported_elements().erase(StringID("Kept"));
    EXPECT_EQ(index.erase(doc), 1u);
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(urls_under(index, StringID("Dropped")).size(), 0u) << "the name went with its last entry";
    EXPECT_EQ(urls_under(index, StringID("Kept")).size(), 1u);
    EXPECT_EQ(a->use_count(), refs - 1);
    EXPECT_FALSE(index.remove(StringID("Kept"), dropped));
    EXPECT_TRUE(index.remove(StringID("Kept"), kept));
    EXPECT_TRUE(index.empty());
}

TEST(StaticIndex, CloneKeepsDocumentsAlive) {
    const int before = g_live_documents.load();
    StaticIndex index;
    {
        auto a = make_test_document("file:///a.sysml");
        as_test(a).exported_elements().emplace(StringID("A"), &as_test(a).add_node());
        index.insert(*a);
    }
    auto copy = index.clone();
    index.clear();
    EXPECT_EQ(g_live_documents.load(), before + 1);
    EXPECT_EQ(urls_under(*copy, StringID("A")).size(), 1u);
    copy.reset();
    EXPECT_EQ(g_live_documents.load(), before);
}

} // namespace
} // namespace radude
