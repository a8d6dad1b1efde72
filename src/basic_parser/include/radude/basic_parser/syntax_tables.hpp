#pragma once

// The per-parse record a document keeps after its syntax tree was walked:
// the tree, the references and their name segments, the syntax-error nodes,
// the index from syntax nodes to what was made of them, and the version of
// the text that was parsed.

#include <fmt/format.h>
#include <radude/core/soa.hpp>
#include <radude/core/string_id.hpp>
#include <radude/tree_sitter/node.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <memory_resource>
#include <string_view>
#include <optional>
#include <vector>

namespace radude {

class BasicAstNode;
class BasicDocument;

/// Where a comment was attached relative to the node it belongs to.
enum class CommentKind : std::uint8_t { Leading = 0, Inner = 1, Trailing = 2 };
/// "leading", "inner", "trailing"; "unknown" for anything else.
std::string_view to_string(CommentKind kind) noexcept;

/// One comment kept beside the node or reference it belongs to.
struct AstComment {
    tree_sitter::Node previous;
    tree_sitter::Node comment;
    tree_sitter::Node next;
    bool block = false;
    /// 2: the next node starts on the row the comment ends on; 0: otherwise,
    /// the comment starts on the row the node before it ends on; 1: it
    /// stands on rows of its own.
    std::uint8_t line_relation = 1;
    CommentKind kind = CommentKind::Inner;
    std::pmr::string text;
    /// "{kind}-{segment}" when attached to one name segment of a reference.
    StringID label;
    /// A language's own classification of the note (for example a
    /// documentation note), empty when it has none.
    StringID tag;
    BasicAstNode* before = nullptr;
    BasicAstNode* enclosing = nullptr;
    BasicAstNode* after = nullptr;
};

/// A comment store: empty (one null pointer) until the first comment.
using CommentStore = SOA<AstComment>;

struct ReferenceID {
    std::uint32_t raw = 0;
    friend bool operator==(ReferenceID, ReferenceID) = default;
};

struct ReferenceSegmentID {
    std::uint32_t raw = 0;
    friend bool operator==(ReferenceSegmentID, ReferenceSegmentID) = default;
};

/// 56 bits the resolver attaches to a link: a 32-bit low, a 16-bit middle
/// and an 8-bit high part.
struct ReferenceMetadata {
    std::uint32_t low = 0;
    std::uint16_t middle = 0;
    std::uint8_t high = 0;

    [[nodiscard]] std::uint64_t packed() const noexcept {
        return std::uint64_t{low} | std::uint64_t{middle} << 32 | std::uint64_t{high} << 48;
    }
    static ReferenceMetadata unpack(std::uint64_t v) noexcept {
        return {static_cast<std::uint32_t>(v), static_cast<std::uint16_t>(v >> 32), static_cast<std::uint8_t>(v >> 48)};
    }
    friend bool operator==(ReferenceMetadata, ReferenceMetadata) = default;
};

/// What a target node records of one referring node: the referrer, the
/// link's metadata and the referrer's node type. A back-link whose referrer
/// lies in another document holds one strong reference on that document.
struct BackLink {
    BasicAstNode* referring = nullptr;
    ReferenceMetadata metadata;
    std::uint8_t node_type = 0;
    /// The referrer's document when that is another document (the
    /// back-link's strong reference), else null; a document destroyed with
    /// back-links left releases these without touching its freed nodes.
    BasicDocument* foreign_document = nullptr;
};

/// How a reference to a target node is accounted for: a tagged 64-bit word.
/// Tag 0 is the (8-byte aligned) address of the back-link the target keeps;
/// value 1 means no link; tag 2 a back-link still on its way; tag 3 a link
/// counted in the target's document; tag 4 an untracked link; tag 5 a
/// detached link whose target was cleared. Tags 2-5 carry the metadata in
/// bits 8-63. Tags 0, 2, 3 and 4 hold a strong reference on the target's
/// document when that is another document.
struct ReferenceLink {
    std::uint64_t word = 1;

    static constexpr std::uint64_t kNoLink = 1;
    static constexpr std::uint64_t kMetadataMask = (std::uint64_t{1} << 56) - 1;
    /// The low three bits of the word.
    static constexpr unsigned kBackLinkedTag = 0;
    static constexpr unsigned kPendingTag = 2;
    static constexpr unsigned kCountedTag = 3;
    static constexpr unsigned kUntrackedTag = 4;
    static constexpr unsigned kDetachedTag = 5;
    static ReferenceLink pending(std::uint64_t metadata) noexcept { return tagged(metadata, kPendingTag); }
    static ReferenceLink counted(std::uint64_t metadata) noexcept { return tagged(metadata, kCountedTag); }
    static ReferenceLink untracked(std::uint64_t metadata) noexcept { return tagged(metadata, kUntrackedTag); }
    static ReferenceLink detached(std::uint64_t metadata) noexcept { return tagged(metadata, kDetachedTag); }
    static ReferenceLink back_linked(const BackLink* back_link) noexcept {
        return {static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(back_link))};
    }

    [[nodiscard]] unsigned tag() const noexcept { return static_cast<unsigned>(word & 7); }
    [[nodiscard]] bool is_none() const noexcept { return word == kNoLink; }
    [[nodiscard]] bool is_back_linked() const noexcept { return tag() == kBackLinkedTag && word != 0; }
    /// The back-link a tag-0 word points at, else null.
    [[nodiscard]] BackLink* back_link() const noexcept {
        return is_back_linked() ? reinterpret_cast<BackLink*>(static_cast<std::uintptr_t>(word)) : nullptr;
    }
    [[nodiscard]] bool is_pending() const noexcept { return tag() == kPendingTag; }
    [[nodiscard]] bool is_counted() const noexcept { return tag() == kCountedTag; }
    [[nodiscard]] bool is_untracked() const noexcept { return tag() == kUntrackedTag; }
    [[nodiscard]] bool is_detached() const noexcept { return tag() == kDetachedTag; }
    /// The value 1 or a word with one of the tags above (a tag-0 word is a
    /// non-null address); tags 1, 6 and 7 are never written.
    [[nodiscard]] bool is_valid() const noexcept {
        return is_none() || is_back_linked() || is_pending() || is_counted() || is_untracked() || is_detached();
    }
    /// Tags 0, 2 and 3: the target's document knows of the link.
    [[nodiscard]] bool is_recorded() const noexcept { return is_back_linked() || is_pending() || is_counted(); }
    /// Tags 0 and 2.
    [[nodiscard]] bool has_or_awaits_back_link() const noexcept { return is_back_linked() || is_pending(); }
    /// Tags 4 and 5.
    [[nodiscard]] bool holds_no_count() const noexcept { return is_untracked() || is_detached(); }
    /// Tags 2-5 carry their metadata; tag 0 gives the back-link's; other
    /// words have none.
    [[nodiscard]] std::optional<std::uint64_t> metadata() const noexcept {
        const auto t = tag();
        if (t >= kPendingTag && t <= kDetachedTag) return word >> 8;
        if (const BackLink* b = back_link()) return b->metadata.packed();
        return std::nullopt;
    }
    friend bool operator==(ReferenceLink, ReferenceLink) = default;

private:
    static ReferenceLink tagged(std::uint64_t metadata, unsigned tag) noexcept {
        return {(metadata & kMetadataMask) << 8 | tag};
    }
};

struct ReferenceEntry {
    /// The node the reference resolved to (set by the linker), or null.
    BasicAstNode* target = nullptr;
    /// The target's document when that is another document (the link holds
    /// a strong reference on it), else null.
    BasicDocument* foreign_document = nullptr;
    /// 0: not linked, 1: resolved, 2: failed.
    std::uint8_t link_state = 0;
    /// When failed: the segment at which resolution stopped.
    ReferenceSegmentID failed_at;
    BasicAstNode* scope = nullptr;
    ReferenceSegmentID first_segment;
    ReferenceSegmentID end_segment;
    std::uint8_t scope_kind = 0;
    std::uint8_t resolution_flag = 0;
    std::optional<tree_sitter::FieldId> field;
    bool flag = false;
    tree_sitter::Node syntax_node;
    /// Comments attached to the reference as a whole or to its segments.
    CommentStore comments;
    ReferenceMetadata detail;
};

struct ReferenceSegment {
    BasicAstNode* target = nullptr;
    /// As in `ReferenceEntry`: the other document the link holds, or null.
    BasicDocument* foreign_document = nullptr;
    ReferenceLink link;
    StringID name;
    tree_sitter::Node syntax_node;
    ReferenceID reference;
};

/// Index words of the node index: tag 0 an AST node's address, tag 1 a
/// reference id, tag 2 a segment id (ids in bits 3-31).
namespace node_index {
inline std::uint64_t of_reference(ReferenceID id) noexcept { return std::uint64_t{id.raw & 0x1fffffffu} << 3 | 1; }
inline std::uint64_t of_segment(ReferenceSegmentID id) noexcept {
    return std::uint64_t{id.raw & 0x1fffffffu} << 3 | 2;
}
inline std::uint64_t of_node(const BasicAstNode* node) noexcept { return reinterpret_cast<std::uintptr_t>(node); }
inline unsigned tag(std::uint64_t word) noexcept { return static_cast<unsigned>(word & 7); }
inline BasicAstNode* node(std::uint64_t word) noexcept {
    return tag(word) == 0 ? reinterpret_cast<BasicAstNode*>(static_cast<std::uintptr_t>(word)) : nullptr;
}
inline std::optional<std::uint32_t> id(std::uint64_t word) noexcept {
    const auto t = tag(word);
    if (t != 1 && t != 2) return std::nullopt;
    return static_cast<std::uint32_t>(word >> 3);
}
} // namespace node_index

struct SyntaxTables {
    explicit SyntaxTables(tree_sitter::Tree t, std::uint32_t version) : tree(std::move(t)), source_version(version) {}

    tree_sitter::Tree tree;
    std::vector<ReferenceEntry> references;
    std::vector<ReferenceSegment> segments;
    std::vector<tree_sitter::Node> error_nodes;
    boost::unordered_flat_map<std::uint64_t, std::uint64_t> node_index;
    std::uint32_t source_version = 0;

    /// Empties every table in place, keeping storage.
    void clear() {
        node_index.clear();
        references.clear();
        segments.clear();
        error_nodes.clear();
    }
};

} // namespace radude

/// A comment position by name ("leading", "inner", "trailing"), with the
/// field's width, alignment and fill.
template <>
struct fmt::formatter<radude::CommentKind> : fmt::formatter<std::string_view> {
    auto format(radude::CommentKind kind, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(radude::to_string(kind), ctx);
    }
};

/// "Reference#" and the index, as messages show a reference.
template <>
struct fmt::formatter<radude::ReferenceID> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    auto format(radude::ReferenceID id, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "Reference#{}", id.raw);
    }
};
