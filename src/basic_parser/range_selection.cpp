#include "radude/basic_parser/range_selection.hpp"

#include <radude/core/contracts.hpp>

#include <algorithm>

namespace radude {
namespace {

std::span<const BasicAstNode* const> as_span(const ChildChunk& chunk) {
    if (auto* single = std::get_if<const BasicAstNode*>(&chunk)) return {single, 1};
    return std::get<std::span<const BasicAstNode* const>>(chunk);
}

bool intersects(const BasicAstNode* node, ByteSpan range) {
    RADUDE_PRECONDITION(node != nullptr);
    auto span = ast_node_span(*node);
    return span && span_intersects(range, *span);
}

} // namespace

std::optional<ByteSpan> ast_node_span(const BasicAstNode& node) {
    std::uint32_t offset = ~std::uint32_t{0};
    std::uint32_t end = 0;
    auto widen = [&](const tree_sitter::Node& n) {
        if (n.raw().id == nullptr) return;
        offset = std::min(offset, static_cast<std::uint32_t>(n.start_byte()));
        end = std::max(end, static_cast<std::uint32_t>(n.end_byte()));
    };
    if (auto cst = node.cst_node()) widen(*cst);
    for (const auto& comment : node.comments()) widen(comment.comment);
    if (offset == ~std::uint32_t{0} || end == 0) return std::nullopt;
    return ByteSpan{offset, end};
}

bool span_intersects(ByteSpan range, ByteSpan span) noexcept {
    if (range.offset == range.end) return span.offset <= range.offset && range.offset < span.end;
    return span.offset < range.end && range.offset < span.end;
}

ByteSpan span_union(ByteSpan a, ByteSpan b) noexcept {
    return {std::min(a.offset, b.offset), std::max(a.end, b.end)};
}

std::optional<ByteSpan> slice_span(std::span<const BasicAstNode* const> nodes) {
    std::optional<ByteSpan> front, back;
    for (auto* node : nodes) {
        if ((front = ast_node_span(*node))) break;
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if ((back = ast_node_span(**it))) break;
    }
    if (!front || !back) return std::nullopt;
    return span_union(*front, *back);
}

std::optional<RangeSelection> find_nodes_in_range(const BasicAstNode& root, ByteSpan range, ChildrenFn children) {
    auto root_cst = root.cst_node();
    if (!root_cst) return std::nullopt;
    const auto root_offset = static_cast<std::uint32_t>(root_cst->start_byte());
    const auto root_end = static_cast<std::uint32_t>(root_cst->end_byte());
    if (!(root_offset < range.end && range.offset < root_end)) return std::nullopt;

    const BasicAstNode* current = &root;
    std::uint32_t n = 0;
    auto whole = [&](const BasicAstNode* node, std::uint32_t depth) {
        return RangeSelection{WholeNode{node}, depth};
    };
    for (;;) {
        auto chunk0 = children(*current, 0);
        if (!chunk0) {
            if (n == 0) return std::nullopt;
            return whole(current, n - 1);
        }
        std::optional<ChildIndex> first, last;
        const BasicAstNode* first_node = nullptr;
        const BasicAstNode* last_node = nullptr;
        bool seen_non_empty = false;
        bool last_is_final = false;
        bool chunks_ran_out = true;
        for (std::uint32_t c = 0;; ++c) {
            auto chunk = c == 0 ? chunk0 : children(*current, c);
            if (!chunk) break;
            auto nodes = as_span(*chunk);
            if (nodes.empty()) continue;
            seen_non_empty = true;
            std::size_t from_front = 0;
            if (!first) {
                auto it = std::find_if(nodes.begin(), nodes.end(), [&](auto* node) { return intersects(node, range); });
                if (it == nodes.end()) continue;
                from_front = static_cast<std::size_t>(it - nodes.begin());
                first = ChildIndex{c, static_cast<std::uint32_t>(from_front)};
                first_node = *it;
            }
            std::optional<std::size_t> found;
            for (std::size_t i = nodes.size(); i-- > from_front;) {
                if (intersects(nodes[i], range)) {
                    found = i;
                    break;
                }
            }
            if (!found) {
                chunks_ran_out = false;
                break;
            }
            last = ChildIndex{c, static_cast<std::uint32_t>(*found)};
            last_node = nodes[*found];
            last_is_final = *found + 1 == nodes.size();
            if (!last_is_final) {
                chunks_ran_out = false;
                break;
            }
        }
        if (!first) {
            if (n == 0) return std::nullopt;
            if (seen_non_empty) return RangeSelection{EnclosingNode{current}, n - 1};
            return whole(current, n - 1);
        }
        if (first->chunk == 0 && first->node == 0) {
            const auto first_span = ast_node_span(*first_node);
            if (first_span && first_span->offset >= range.end) {
                if (n == 0) return std::nullopt;
                return whole(current, n - 1);
            }
            if (chunks_ran_out && last_is_final && first_span && range.offset < first_span->offset)
                return whole(current, n == 0 ? 0 : n - 1);
        }
        if (first_node != last_node) {
            ChildIndex end = *last;
            ++end.node;
            return RangeSelection{ChildSlice{current, *first, end}, n};
        }
        current = first_node;
        ++n;
    }
}

} // namespace radude
