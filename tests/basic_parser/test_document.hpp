#pragma once

// A small document for tests: its "links" are strong references to other
// documents, reported by the referenced-document walk and dropped when its
// nodes are released, like the element references of a model document.

#include "radude/basic_parser/ast_node.hpp"
#include "radude/basic_parser/document.hpp"

#include <atomic>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace radude::testing {

struct TestTraits {};

inline std::atomic<int> g_live_documents{0};

/// A node of the test language; it owns no nodes, so a visit reports nothing.
class LeafNode : public BasicAstNode {
public:
    using BasicAstNode::BasicAstNode;
    void do_visit(AstNodeVisitor<BasicAstNode>&) const override {}
};

class TestDocument : public BasicDocument {
public:
    explicit TestDocument(DocumentOptions options) : BasicDocument(std::move(options)) { ++g_live_documents; }
    ~TestDocument() override { --g_live_documents; }

    const std::type_info& model_type() const noexcept override { return typeid(TestTraits); }
    SharedMutexRef mutex() const noexcept override { return SharedMutexRef(mutex_); }

    bool for_each_referenced_document(void* ctx, ReferencedDocumentCallback cb) const override {
        for (const auto& d : links) {
            if (!cb(ctx, *d)) return false;
        }
        return BasicDocument::for_each_referenced_document(ctx, cb);
    }

    void link_to(BasicDocument& other) { links.emplace_back(other); }

    /// A node exported under a name, standing at a source position.
    BasicAstNode& add_node(std::uint8_t type = 1) {
        nodes.push_back(std::make_unique<LeafNode>(*this, type));
        return *nodes.back();
    }

    std::vector<Ref<BasicDocument>> links;
    std::vector<std::unique_ptr<BasicAstNode>> nodes;
    int released = 0;

protected:
    void release_nodes() override {
        ++released;
        links.clear();
    }

private:
    mutable std::shared_mutex mutex_;
};

inline basic_shared_document_t make_test_document(const DocumentOptions& options) {
    DocumentOptions copy = options;
    return make_shared_document<TestDocument>(std::move(copy));
}

inline basic_shared_document_t make_test_document(std::string_view url) {
    DocumentOptions options;
    options.url = boost::urls::url(url);
    options.language = StringID("test");
    return make_test_document(options);
}

inline TestDocument& as_test(const basic_shared_document_t& d) { return static_cast<TestDocument&>(*d); }

} // namespace radude::testing
