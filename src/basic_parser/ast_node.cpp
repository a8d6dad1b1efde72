#include "radude/basic_parser/ast_node.hpp"

#include "radude/basic_parser/document.hpp"

#include <radude/tree_sitter/cursor.hpp>

#include <memory>

namespace radude {
namespace {

DocumentSegment::Position position_of(TSPoint p) noexcept { return {p.row, p.column}; }

// Walks the children of `parent` with this thread's cursor and returns the
// segment of the `index`-th child accepted by `matches`, falling back to the
// last match, then to the parent's own segment.
template <class Matches>
DocumentSegment nth_matching_child(const tree_sitter::Node& parent, std::int32_t index, Matches&& matches) {
    thread_local std::unique_ptr<tree_sitter::TreeCursor> cursor;
    if (!cursor) {
        cursor = std::make_unique<tree_sitter::TreeCursor>(parent);
    } else {
        cursor->reset(parent);
    }
    std::optional<tree_sitter::Node> found;
    std::int32_t seen = 0;
    if (cursor->goto_first_child()) {
        do {
            if (matches(*cursor)) {
                found = cursor->current_node();
                if (seen++ == index) break;
            }
        } while (cursor->goto_next_sibling());
    }
    return DocumentSegment::from_cst(found ? *found : parent);
}

} // namespace

RangeUtf8 to_point_range(const tree_sitter::Node& node) noexcept {
    return {position_of(node.start_point()), position_of(node.end_point())};
}
PositionUtf8 start_position(const tree_sitter::Node& node) noexcept { return position_of(node.start_point()); }
PositionUtf8 end_position(const tree_sitter::Node& node) noexcept { return position_of(node.end_point()); }
RangeUtf8 start_point_range(const tree_sitter::Node& node) noexcept {
    return {start_position(node), start_position(node)};
}
RangeUtf8 end_point_range(const tree_sitter::Node& node) noexcept { return {end_position(node), end_position(node)}; }

DocumentSegment DocumentSegment::from_cst(const tree_sitter::Node& node) noexcept {
    return {{position_of(node.start_point()), position_of(node.end_point())}, node.start_byte(), node.end_byte()};
}

DocumentSegment DocumentSegment::from_cst_start(const tree_sitter::Node& node) noexcept {
    auto p = position_of(node.start_point());
    return {{p, p}, node.start_byte(), node.start_byte()};
}

DocumentSegment DocumentSegment::from_cst_end(const tree_sitter::Node& node) noexcept {
    auto p = position_of(node.end_point());
    return {{p, p}, node.end_byte(), node.end_byte()};
}

DocumentSegment DocumentSegment::from_node(const BasicAstNode& node) noexcept {
    for (const BasicAstNode* n = &node; n != nullptr; n = n->parent()) {
        if (auto cst = n->cst_node()) return from_cst(*cst);
    }
    return {};
}

DocumentSegment DocumentSegment::from_node_field(const BasicAstNode& node, std::string_view field,
                                                 std::int32_t index) {
    auto cst = node.cst_node();
    if (!cst) return from_node(node);
    return nth_matching_child(*cst, index, [&](const tree_sitter::TreeCursor& c) {
        auto name = c.current_field_name();
        return name && *name == field;
    });
}

DocumentSegment DocumentSegment::from_node_symbol(const BasicAstNode& node, std::string_view symbol,
                                                  std::int32_t index) {
    auto cst = node.cst_node();
    if (!cst) return from_node(node);
    return nth_matching_child(*cst, index, [&](const tree_sitter::TreeCursor& c) { return c.current_node().type() == symbol; });
}

Ref<BasicDocument> BasicAstNode::document_ref() const noexcept { return Ref<BasicDocument>(document_); }

} // namespace radude
