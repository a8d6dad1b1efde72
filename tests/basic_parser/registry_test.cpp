#include "radude/basic_parser/registry.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace radude {
namespace {

using testing::g_live_documents;
using testing::make_test_document;

basic_shared_document_t other_factory(const DocumentOptions& o) { return make_test_document(o); }

class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() {
        registry.add_language(StringID("test"), typeid(testing::TestTraits), typeid(std::shared_mutex),
                              &testing::make_test_document);
    }

    static DocumentOptions options(std::string_view url, std::string_view language = "test") {
        DocumentOptions o;
        o.url = boost::urls::url(url);
        o.language = StringID(language);
        return o;
    }

    GenericDocuments registry;
};

TEST_F(RegistryTest, ConcurrentCreationOfOneUrlGivesOneDocument) {
    const int before = g_live_documents.load();
    constexpr int kThreads = 16;
    std::vector<basic_shared_document_t> handles(kThreads);
    std::atomic<int> winners{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            auto [doc, inserted] = registry.try_create(options("file:///shared/model.sysml"));
            if (inserted) ++winners;
            handles[i] = std::move(doc);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(winners.load(), 1);
    std::set<BasicDocument*> distinct;
    for (auto& h : handles) distinct.insert(h.get());
    EXPECT_EQ(distinct.size(), 1u);
    // Every losing candidate was destroyed.
    EXPECT_EQ(g_live_documents.load(), before + 1);
}

TEST_F(RegistryTest, CreateCollidesAfterNormalisation) {
    auto doc = registry.create(options("file:///a/model.sysml"));
    try {
        registry.create(options("FILE:///a/%6dodel.sysml"));
        FAIL() << "expected a collision";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Document at file:///a/model.sysml already exists.");
    }
    EXPECT_EQ(registry.get(boost::urls::url("file:///a/model.sysml"))->get(), doc.get());
}

TEST_F(RegistryTest, LanguageRegistration) {
    registry.add_language(StringID("test"), typeid(testing::TestTraits), typeid(std::shared_mutex),
                          &testing::make_test_document);
    try {
        registry.add_language(StringID("test"), typeid(testing::TestTraits), typeid(std::shared_mutex),
                              &other_factory);
        FAIL() << "expected a conflict";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Language \"test\" is already registered with different options");
    }
    EXPECT_EQ(registry.language_traits(StringID("test")), &typeid(testing::TestTraits));
    EXPECT_FALSE(registry.language_mutex(StringID("kerml")));
    EXPECT_TRUE(registry.has_only_traits(typeid(testing::TestTraits)));
    const int before = g_live_documents.load();
    try {
        registry.try_create(options("file:///x.kerml", "kerml"));
        FAIL() << "expected an unknown language";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Language \"kerml\" is not registered");
    }
    EXPECT_EQ(g_live_documents.load(), before);
}

TEST_F(RegistryTest, MoveAndRename) {
    const boost::urls::url a("file:///a.sysml"), b("file:///b.sysml"), c("file:///c.sysml");
    auto doc_a = registry.create(options(a.buffer()));
    auto doc_b = registry.create(options(b.buffer()));

    EXPECT_FALSE(registry.move(a, a));
    EXPECT_FALSE(registry.move(c, a));
    EXPECT_THROW(registry.move(a, b), std::runtime_error);
    EXPECT_EQ(registry.get(a)->get(), doc_a.get()) << "a failed move restores the entry";

    auto moved = registry.move(a, c);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(registry.contains(a));
    EXPECT_EQ(registry.get(c)->get(), doc_a.get());
    EXPECT_EQ(doc_a->url(), a) << "move leaves the document's own URL alone";

    EXPECT_FALSE(registry.rename(doc_b, b)) << "already registered there";
    EXPECT_THROW(registry.rename(doc_b, c), std::runtime_error);
    auto renamed = registry.rename(doc_b, boost::urls::url("file:///d.sysml"));
    ASSERT_TRUE(renamed);
    EXPECT_FALSE(registry.contains(b));
    EXPECT_EQ(doc_b->url().buffer(), "file:///d.sysml");

    EXPECT_FALSE(registry.remove_if(c, [](const auto&) { return false; }));
    EXPECT_TRUE(registry.contains(c));
    int seen = 0;
    registry.for_each([&](const auto&, basic_shared_document_t) { ++seen; });
    EXPECT_EQ(seen, 2);
    auto found = registry.get_async(c, RequestLevel::Validated);
    EXPECT_EQ(found.status(), async::result_status::value) << "complete at once";
    EXPECT_EQ(found.get()->get(), doc_a.get());
    auto removed = registry.remove(c);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->get(), doc_a.get());
    EXPECT_FALSE(registry.remove(c));
}

TEST_F(RegistryTest, HandlesOutliveRemoval) {
    const int before = g_live_documents.load();
    auto handle = registry.create(options("file:///kept.sysml"));
    registry.remove(boost::urls::url("file:///kept.sysml"));
    EXPECT_EQ(handle->url().buffer(), "file:///kept.sysml");
    EXPECT_EQ(g_live_documents.load(), before + 1);
    handle = {};
    EXPECT_EQ(g_live_documents.load(), before);
    EXPECT_TRUE(GenericDocuments().for_each_while([](const auto&, auto) { return false; }));
}

} // namespace
} // namespace radude
