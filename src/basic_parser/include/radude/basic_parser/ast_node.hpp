#pragma once

// The language-independent base of every AST node, and the UTF-8 source
// segment by which diagnostics and editor features point at a node.

#include "radude/basic_parser/syntax_tables.hpp"

#include <radude/core/intrusive_refcount.hpp>
#include <radude/languageserver.documents/position.hpp>
#include <radude/tree_sitter/node.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace radude {

class BasicDocument;
class BasicAstNode;
struct BackLinkRecord;
template <class T>
class AstNodeVisitor;

/// "Utf-8 based segment into a source text document". An all-zero segment
/// means that no position is known.
struct DocumentSegment {
    using Position = PositionUtf8;
    using Range = RangeUtf8;

    Range range;
    std::uint64_t offset = 0;
    std::uint64_t end = 0;

    static DocumentSegment from_cst(const tree_sitter::Node& node) noexcept;
    static DocumentSegment from_cst_start(const tree_sitter::Node& node) noexcept;
    static DocumentSegment from_cst_end(const tree_sitter::Node& node) noexcept;
    /// The segment of the node's syntax node, else of its nearest ancestor
    /// that has one, else all zero.
    static DocumentSegment from_node(const BasicAstNode& node) noexcept;
    /// The segment of the `index`-th child under field `field` (the last
    /// match when there are fewer; the node's own when none).
    static DocumentSegment from_node_field(const BasicAstNode& node, std::string_view field, std::int32_t index);
    /// The same, matching children by grammar symbol name.
    static DocumentSegment from_node_symbol(const BasicAstNode& node, std::string_view symbol, std::int32_t index);

    friend bool operator==(const DocumentSegment&, const DocumentSegment&) = default;
};

/// Positions and ranges of a syntax node, in UTF-8 units.
RangeUtf8 to_point_range(const tree_sitter::Node& node) noexcept;
PositionUtf8 start_position(const tree_sitter::Node& node) noexcept;
PositionUtf8 end_position(const tree_sitter::Node& node) noexcept;
/// The empty range at the node's start, or at its end.
RangeUtf8 start_point_range(const tree_sitter::Node& node) noexcept;
RangeUtf8 end_point_range(const tree_sitter::Node& node) noexcept;

class BasicAstNode {
public:
    BasicAstNode(BasicDocument& document, std::uint8_t type) noexcept : document_(&document), type_(type) {}
    virtual ~BasicAstNode() = default;
    BasicAstNode(const BasicAstNode&) = delete;
    BasicAstNode& operator=(const BasicAstNode&) = delete;

    /// Hands the visitor the nodes this node owns, group by group, until it
    /// asks to stop. Each language implements it once for all of its node
    /// classes (`AstNode<Traits>`).
    virtual void do_visit(AstNodeVisitor<BasicAstNode>& visitor) const = 0;
    /// Told that a reference held by this node now points elsewhere or nowhere.
    virtual void do_update_reference_link(BasicAstNode& /*target*/, ReferenceMetadata /*metadata*/,
                                          std::optional<ReferenceLink> /*link*/) {}
    virtual void reset() {}

    [[nodiscard]] BasicAstNode* parent() const noexcept { return parent_; }
    void set_parent(BasicAstNode* parent) noexcept { parent_ = parent; }
    [[nodiscard]] BasicDocument& document() const noexcept { return *document_; }
    [[nodiscard]] Ref<BasicDocument> document_ref() const noexcept;
    [[nodiscard]] std::uint8_t type() const noexcept { return type_; }
    [[nodiscard]] std::array<std::uint8_t, 7>& flags() noexcept { return flags_; }
    [[nodiscard]] const std::array<std::uint8_t, 7>& flags() const noexcept { return flags_; }

    /// The syntax node the AST node was built from, if any.
    [[nodiscard]] std::optional<tree_sitter::Node> cst_node() const noexcept {
        if (cst_.raw().id == nullptr) return std::nullopt;
        return cst_;
    }
    void set_cst_node(const tree_sitter::Node& node) noexcept { cst_ = node; }
    void clear_cst_node() noexcept { cst_ = tree_sitter::Node(); }

    /// The back-links other nodes hold on this node, or null when none.
    [[nodiscard]] BackLinkRecord* back_link_record() const noexcept { return back_links_; }
    void set_back_link_record(BackLinkRecord* record) noexcept { back_links_ = record; }

    /// The comments attached to the node.
    [[nodiscard]] std::span<const AstComment> comments() const noexcept { return comments_.column<0>(); }
    [[nodiscard]] CommentStore& comment_store() noexcept { return comments_; }

private:
    BasicAstNode* parent_ = nullptr;
    BasicDocument* document_;
    std::array<std::uint8_t, 7> flags_{};
    std::uint8_t type_;
    tree_sitter::Node cst_;
    CommentStore comments_;
    BackLinkRecord* back_links_ = nullptr;
};

} // namespace radude
