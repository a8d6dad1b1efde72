#pragma once

// Which whole AST nodes a byte range of a document covers, for range
// formatting: either a run of sibling nodes or the single node the range falls
// into, with its nesting depth. The walk sees children only through a
// caller-supplied enumeration, so it serves any language's AST; a node's span
// includes the comments attached to it, so comments move with their node.

#include "radude/basic_parser/ast_node.hpp"

#include <radude/core/debug_format.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

namespace radude {

struct ByteSpan {
    std::uint32_t offset = 0;
    std::uint32_t end = 0;
    friend bool operator==(const ByteSpan&, const ByteSpan&) = default;
};

struct ChildIndex {
    std::uint32_t chunk = 0;
    std::uint32_t node = 0;
    friend bool operator==(const ChildIndex&, const ChildIndex&) = default;
};

/// One chunk of a node's children: a single child or a run of them.
using ChildChunk = std::variant<const BasicAstNode*, std::span<const BasicAstNode* const>>;

/// Enumerates the children of a node chunk by chunk: chunk indices run 0, 1,
/// 2, ... until the first one without a chunk.
struct ChildrenFn {
    const void* object = nullptr;
    std::optional<ChildChunk> (*function)(const void* object, const BasicAstNode& node, std::uint32_t chunk) = nullptr;

    std::optional<ChildChunk> operator()(const BasicAstNode& node, std::uint32_t chunk) const {
        return function(object, node, chunk);
    }
};

/// The children of `parent` from `first` up to, not including, `last`.
struct ChildSlice {
    const BasicAstNode* parent = nullptr;
    ChildIndex first;
    ChildIndex last;
};
/// A node whose own tokens, between or around its children, hold the range.
struct EnclosingNode {
    const BasicAstNode* node = nullptr;
};
/// A node without children, or whose text before its first child is part of
/// the range.
struct WholeNode {
    const BasicAstNode* node = nullptr;
};

struct RangeSelection {
    std::variant<ChildSlice, EnclosingNode, WholeNode> selection;
    /// 0: children of the root (or the root itself, as a whole node).
    std::uint32_t depth = 0;
};

std::optional<RangeSelection> find_nodes_in_range(const BasicAstNode& root, ByteSpan range, ChildrenFn children);

/// The span of a node's syntax node together with its attached comments.
std::optional<ByteSpan> ast_node_span(const BasicAstNode& node);
bool span_intersects(ByteSpan range, ByteSpan span) noexcept;
ByteSpan span_union(ByteSpan a, ByteSpan b) noexcept;
/// The union of the spans of the first and the last sibling that have one.
std::optional<ByteSpan> slice_span(std::span<const BasicAstNode* const> nodes);

} // namespace radude

// Debug text of the selection records, field by field.
template <>
struct fmt::formatter<radude::ByteSpan> : radude::detail::StructFormatterBase<radude::ByteSpan> {
    auto format(const radude::ByteSpan& span, fmt::format_context& ctx) const {
        auto out = begin(ctx);
        out.field("{}", "offset", span.offset);
        out.field("{}", "end", span.end);
        return out.end();
    }
};

template <>
struct fmt::formatter<radude::ChildIndex> : radude::detail::StructFormatterBase<radude::ChildIndex> {
    auto format(const radude::ChildIndex& index, fmt::format_context& ctx) const {
        auto out = begin(ctx);
        out.field("{}", "chunk", index.chunk);
        out.field("{}", "node", index.node);
        return out.end();
    }
};

template <>
struct fmt::formatter<radude::ChildSlice> : radude::detail::StructFormatterBase<radude::ChildSlice> {
    auto format(const radude::ChildSlice& slice, fmt::format_context& ctx) const {
        auto out = begin(ctx);
        out.nested("first", slice.first);
        out.nested("last", slice.last);
        return out.end();
    }
};
