#include "radude/basic_parser/document_graph.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace radude {
namespace {

using testing::as_test;
using testing::make_test_document;

std::vector<const BasicDocument*> members(const DocumentSet* set) {
    std::vector<const BasicDocument*> out;
    for (const auto& h : *set) out.push_back(h.get());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<const BasicDocument*> sorted(std::vector<const BasicDocument*> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct Links {
    std::vector<const BasicDocument*> dependencies, dependents;
};

Links links_of(const DocumentGraph& g, const basic_shared_document_t& d, bool diagnostics = false) {
    Links out;
    auto f = [&](const DocumentSet* deps, const DocumentSet* users) {
        out.dependencies = members(deps);
        out.dependents = members(users);
    };
    diagnostics ? g.visit_diagnostics(d, f) : g.visit(d, f);
    return out;
}

class GraphTest : public ::testing::Test {
protected:
    Executor pool{4};
    DocumentGraph graph;
    basic_shared_document_t a = make_test_document("file:///a.sysml");
    basic_shared_document_t b = make_test_document("file:///b.sysml");
    basic_shared_document_t c = make_test_document("file:///c.sysml");
};

TEST_F(GraphTest, UpdateFollowsTheReferencedDocumentWalk) {
    as_test(a).link_to(*b);
    as_test(a).link_to(*a); // a local target makes a its own dependent
    std::vector<basic_shared_document_t> docs{a};
    graph.update(pool, docs, {}).get();
    EXPECT_EQ(links_of(graph, a).dependencies, sorted({a.get(), b.get()}));
    EXPECT_EQ(links_of(graph, a).dependents, sorted({a.get()}));
    EXPECT_EQ(links_of(graph, b).dependents, sorted({a.get()}));
    EXPECT_TRUE(links_of(graph, b).dependencies.empty());
    EXPECT_FALSE(graph.is_unreferenced(a));

    // a now refers to c only: b loses its dependent.
    as_test(a).links.clear();
    as_test(a).link_to(*c);
    graph.update_one(a);
    EXPECT_EQ(links_of(graph, a).dependencies, sorted({c.get()}));
    EXPECT_TRUE(links_of(graph, b).dependents.empty());
    EXPECT_TRUE(graph.is_unreferenced(b));
    EXPECT_EQ(graph.size(), 3u);
}

TEST_F(GraphTest, BackLinksAreEdgesToTheReferringDocument) {
    // b keeps a back-link from a node of a, and so holds a.
    auto& target = as_test(b).add_node();
    auto& referring = as_test(a).add_node();
    b.write([&](BasicDocument& d) { d.add_back_link(target, referring, 0, 1); });
    graph.update_one(b);
    EXPECT_EQ(links_of(graph, b).dependencies, sorted({a.get()}));
    EXPECT_EQ(links_of(graph, a).dependents, sorted({b.get()}));
    b.write([&](BasicDocument& d) { d.release_links(); });
    a.write([&](BasicDocument& d) { d.release_links(); });
}

TEST_F(GraphTest, EraseKeepsFormerDependentsLinkedUntilTheyUpdate) {
    as_test(a).link_to(*b);
    as_test(b).link_to(*c);
    graph.update_one(a);
    graph.update_one(b);
    EXPECT_FALSE(graph.erase_unreferenced(b)) << "a depends on b";
    EXPECT_TRUE(graph.contains(b));

    std::vector<WeakDocumentHandle> one{b};
    EXPECT_EQ(std::get<std::size_t>(graph.erase(pool, one, {})), 1u);
    EXPECT_FALSE(graph.contains(b));
    EXPECT_TRUE(links_of(graph, c).dependents.empty());
    EXPECT_EQ(links_of(graph, a).dependencies, sorted({b.get()}));

    std::vector<WeakDocumentHandle> none;
    EXPECT_EQ(std::get<std::size_t>(graph.erase(pool, none, {})), 0u);
    std::vector<WeakDocumentHandle> many{a, b, c};
    EXPECT_EQ(std::get<std::future<std::size_t>>(graph.erase(pool, many, {})).get(), 2u);
    EXPECT_EQ(graph.size(), 0u);
}

TEST_F(GraphTest, DiagnosticLinks) {
    graph.add_link(DocumentHandle(*a), DocumentHandle(*b), true);
    graph.add_link(DocumentHandle(*a), DocumentHandle(*b), true);
    graph.add_link(DocumentHandle(*c), DocumentHandle(*b), false);
    EXPECT_EQ(links_of(graph, a, true).dependencies, sorted({b.get()}));
    EXPECT_EQ(links_of(graph, a, true).dependents, sorted({b.get()}));
    EXPECT_EQ(links_of(graph, b, true).dependencies, sorted({a.get(), c.get()}));
    EXPECT_EQ(links_of(graph, c, true).dependents, sorted({b.get()}));
    EXPECT_FALSE(graph.contains(a)) << "diagnostic links live in their own table";

    graph.clear_links(b);
    EXPECT_TRUE(links_of(graph, b, true).dependencies.empty());
    EXPECT_EQ(links_of(graph, b, true).dependents, sorted({a.get()})) << "dependents stay";
    EXPECT_TRUE(links_of(graph, c, true).dependents.empty());

    // Erasing a document without a reference node still clears its
    // diagnostic links.
    std::vector<WeakDocumentHandle> one{a};
    EXPECT_EQ(std::get<std::size_t>(graph.erase(pool, one, {})), 0u);
    bool visited = false;
    graph.visit_diagnostics(a, [&](auto, auto) { visited = true; });
    EXPECT_FALSE(visited);
}

// A document of another model than the test language's.
struct OtherTraits {};
class OtherDocument : public testing::TestDocument {
public:
    using TestDocument::TestDocument;
    const std::type_info& model_type() const noexcept override { return typeid(OtherTraits); }
};

TEST_F(GraphTest, VisitsByModelTypeAndByKeys) {
    DocumentOptions options;
    options.url = boost::urls::url("file:///other.sysml");
    options.language = StringID("test");
    auto other = make_shared_document<OtherDocument>(std::move(options));
    as_test(a).link_to(*b);
    as_test(a).link_to(*other);
    // A node takes the model type of the document whose update made it.
    graph.update_one(other);
    graph.update_one(a);
    graph.add_link(DocumentHandle(*other), DocumentHandle(*c), false);

    // Reference table: a, b (test model) and other.
    const auto count_of = [](auto&& walk) {
        std::vector<const BasicDocument*> seen;
        walk([&](WeakDocumentHandle key, auto, auto) {
            seen.push_back(key.get());
            return true;
        });
        return sorted(seen);
    };
    EXPECT_EQ(count_of([&](auto f) { graph.for_each_of_type(typeid(testing::TestTraits), f); }),
              sorted({a.get(), b.get()}));
    EXPECT_EQ(count_of([&](auto f) { graph.for_each_of_type(typeid(OtherTraits), f); }), sorted({other.get()}));
    EXPECT_TRUE(count_of([&](auto f) { graph.for_each_of_type(typeid(int), f); }).empty());
    int visits = 0;
    graph.for_each_of_type_while(typeid(testing::TestTraits), [&](auto, auto, auto) { return ++visits > 5; });
    EXPECT_EQ(visits, 1) << "the walk stops at the first false";

    // Diagnostic table: c (test model) and other.
    EXPECT_EQ(count_of([&](auto f) { graph.for_each_of_type_diagnostics(typeid(testing::TestTraits), f); }),
              sorted({c.get()}));
    EXPECT_EQ(count_of([&](auto f) { graph.for_each_of_type_diagnostics(typeid(OtherTraits), f); }),
              sorted({other.get()}));

    // Listed keys without a node are skipped; the others come in list order.
    const WeakDocumentHandle keys[] = {WeakDocumentHandle(b.get()), WeakDocumentHandle(c.get()),
                                       WeakDocumentHandle(a.get())};
    std::vector<const BasicDocument*> listed;
    graph.visit_many(keys, [&](WeakDocumentHandle key, auto, auto) { listed.push_back(key.get()); });
    EXPECT_EQ(listed, (std::vector<const BasicDocument*>{b.get(), a.get()}));
    listed.clear();
    graph.visit_many_diagnostics(keys, [&](WeakDocumentHandle key, const DocumentSet* dependencies, auto) {
        listed.push_back(key.get());
        EXPECT_EQ(members(dependencies), sorted({other.get()}));
    });
    EXPECT_EQ(listed, (std::vector<const BasicDocument*>{c.get()}));

    graph.clear();
    EXPECT_EQ(graph.size(), 0u);
}

TEST(DocumentHandles, DebugTexts) {
    auto d = make_test_document("file:///x.sysml");
    const auto addr = fmt::format("{}", fmt::ptr(d.get()));
    EXPECT_EQ(fmt::format("{}", DocumentHandle(*d)), "DocumentHandle { " + addr + " }");
    EXPECT_EQ(fmt::format("{}", WeakDocumentHandle(d)), "WeakDocumentHandle { " + addr + " }");
}

} // namespace
} // namespace radude
