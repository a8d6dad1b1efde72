#pragma once

// The visitor interface of AST nodes: a walk over the nodes a node owns hands
// them to the visitor in groups, either as a span of node references or as a
// `NodeRefVector` (nodes with their type bytes); each visit answers whether
// the walk is to stop.

#include "radude/basic_parser/node_ref.hpp"

#include <span>

namespace radude {

template <class T>
class AstNodeVisitor {
public:
    virtual ~AstNodeVisitor() = default;
    /// A group of nodes; true stops the walk.
    virtual bool visit(std::span<T* const> nodes) = 0;
    /// Nodes with their type bytes; true stops the walk.
    virtual bool visit(const NodeRefVector<T>& nodes) = 0;
};

namespace detail {

/// Presents a visitor of language-independent nodes as a visitor of a
/// language's node class `Node`. Node classes derive from `BasicAstNode`
/// along a single chain, so a `Node*` and its `BasicAstNode*` have the same
/// address and groups are handed on without copying. Once the wrapped
/// visitor asked to stop, later groups are not handed on.
template <class Node>
class BasicNodeVisitorAdapter final : public AstNodeVisitor<Node> {
public:
    explicit BasicNodeVisitorAdapter(AstNodeVisitor<BasicAstNode>& wrapped) noexcept : wrapped_(wrapped) {}

    bool visit(std::span<Node* const> nodes) override {
        if (stop_ || nodes.empty()) return stop_;
        stop_ = wrapped_.visit(std::span<BasicAstNode* const>(as_basic(nodes.data()), nodes.size()));
        return stop_;
    }
    bool visit(const NodeRefVector<Node>& nodes) override {
        if (stop_ || nodes.empty()) return stop_;
        auto basic = NodeRefVector<BasicAstNode>::borrow(
            nodes.types(), std::span<BasicAstNode* const>(as_basic(nodes.nodes().data()), nodes.size()));
        stop_ = wrapped_.visit(basic);
        return stop_;
    }

private:
    static BasicAstNode* const* as_basic(Node* const* nodes) noexcept {
        return reinterpret_cast<BasicAstNode* const*>(nodes);
    }

    AstNodeVisitor<BasicAstNode>& wrapped_;
    bool stop_ = false;
};

} // namespace detail

} // namespace radude
