#pragma once

// The build-wide, thread-safe multimap from a top-level name to the AST nodes
// that documents export under it ("A static thread-safe index that allows
// multiple entries using the same name"). Every indexed symbol keeps its
// document alive.
//
// Indexing runs in parallel, so insertion order would depend on timing. The
// entries of one name are kept ordered by their document's URL and then by
// the node's position in the source, so that which of two same-named
// elements comes first never depends on which document was indexed first.

#include "radude/core/concurrent_map.hpp"
#include "radude/basic_parser/document.hpp"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace radude {

struct IndexedSymbol {
    BasicAstNode* node = nullptr;
    DocumentID document;
    /// All ones when the document belongs to no library.
    std::uint32_t library = 0xffffffffu;
    /// Ordering key: the document's URL text and the node's start byte.
    StringID document_url;
    std::uint64_t position = 0;

    friend bool operator==(const IndexedSymbol& a, const IndexedSymbol& b) noexcept {
        return a.node == b.node && a.document == b.document && a.library == b.library;
    }
};

class StaticIndex {
public:
    using Symbols = boost::container::small_vector<IndexedSymbol, 1>;

    StaticIndex() = default;
    ~StaticIndex();
    StaticIndex(const StaticIndex&) = delete;
    StaticIndex& operator=(const StaticIndex&) = delete;

    /// Adds every exported element of the document; returns how many entries
    /// were actually added.
    std::size_t insert(const BasicDocument& document);
    /// Removes the entry of every element the document currently exports.
    std::size_t erase(const BasicDocument& document);

    std::optional<IndexedSymbol> add(const StringID& name, BasicAstNode& node, DocumentID document,
                                     std::uint32_t library);
    bool remove(const StringID& name, const BasicAstNode& node);

    /// Calls `f(const IndexedSymbol&)` for each symbol under the name(s).
    void visit(const StringID& name, const std::function<void(const IndexedSymbol&)>& f) const;
    void visit(std::span<const StringID> names, const std::function<void(const IndexedSymbol&)>& f) const;
    bool visit_while(const StringID& name, const std::function<bool(const IndexedSymbol&)>& f) const;

    void reserve(std::size_t count) { map_.reserve(count); }
    void clear();
    /// "Modifications to one or the other index does not affect the other."
    [[nodiscard]] std::unique_ptr<StaticIndex> clone() const;
    [[nodiscard]] std::size_t size() const { return map_.size(); }
    [[nodiscard]] bool empty() const { return map_.empty(); }

private:
    ConcurrentFlatMap<StringID, Symbols, std::hash<StringID>> map_;
};

} // namespace radude
