#include "radude/basic_parser/static_index.hpp"

#include "radude/basic_parser/ast_node.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

namespace radude {
namespace {

void retain(const IndexedSymbol& s) { s.node->document().inc_ref(); }

void release(const IndexedSymbol& s) {
    BasicDocument* doc = &s.node->document();
    if (doc->dec_ref()) delete doc;
}

bool before(const IndexedSymbol& a, const IndexedSymbol& b) {
    return std::forward_as_tuple(a.document_url.view(), a.position) <
           std::forward_as_tuple(b.document_url.view(), b.position);
}

} // namespace

StaticIndex::~StaticIndex() { clear(); }

std::size_t StaticIndex::insert(const BasicDocument& document) {
    const auto& exported = document.exported_elements();
    reserve(size() + 2 * exported.size());
    const auto library = document.owning_library();
    std::size_t added = 0;
    for (const auto& [name, node] : exported) {
        if (add(name, *node, document.document_id(), library ? library->value : 0xffffffffu)) ++added;
    }
    return added;
}

std::size_t StaticIndex::erase(const BasicDocument& document) {
    std::size_t removed = 0;
    for (const auto& [name, node] : document.exported_elements()) {
        if (remove(name, *node)) ++removed;
    }
    return removed;
}

std::optional<IndexedSymbol> StaticIndex::add(const StringID& name, BasicAstNode& node, DocumentID document,
                                              std::uint32_t library) {
    IndexedSymbol symbol{&node, document, library, StringID(std::string_view(node.document().url().buffer())),
                         node.cst_node() ? node.cst_node()->start_byte() : 0};
    bool added = false;
    map_.emplace_or_visit(
        name, [] { return Symbols{}; },
        [&](auto& entry) {
            auto& symbols = entry.second;
            if (std::find(symbols.begin(), symbols.end(), symbol) != symbols.end()) return;
            symbols.insert(std::upper_bound(symbols.begin(), symbols.end(), symbol, before), symbol);
            added = true;
        });
    if (!added) return std::nullopt;
    retain(symbol);
    return symbol;
}

bool StaticIndex::remove(const StringID& name, const BasicAstNode& node) {
    std::optional<IndexedSymbol> removed;
    map_.erase_if(name, [&](auto& entry) {
        auto& symbols = entry.second;
        auto it = std::find_if(symbols.begin(), symbols.end(), [&](const auto& s) { return s.node == &node; });
        if (it == symbols.end()) return false;
        removed = *it;
        symbols.erase(it);
        return symbols.empty();
    });
    if (!removed) return false;
    // Released outside the table's lock: it may destroy the document.
    release(*removed);
    return true;
}

void StaticIndex::visit(const StringID& name, const std::function<void(const IndexedSymbol&)>& f) const {
    map_.cvisit(name, [&](const auto& entry) {
        for (const auto& s : entry.second) f(s);
    });
}

void StaticIndex::visit(std::span<const StringID> names, const std::function<void(const IndexedSymbol&)>& f) const {
    for (const auto& name : names) visit(name, f);
}

bool StaticIndex::visit_while(const StringID& name, const std::function<bool(const IndexedSymbol&)>& f) const {
    bool all = true;
    map_.cvisit(name, [&](const auto& entry) {
        for (const auto& s : entry.second) {
            if (!f(s)) {
                all = false;
                return;
            }
        }
    });
    return all;
}

void StaticIndex::clear() {
    std::vector<IndexedSymbol> dropped;
    map_.visit_all([&](auto& entry) { dropped.insert(dropped.end(), entry.second.begin(), entry.second.end()); });
    map_.clear();
    for (const auto& s : dropped) release(s);
}

std::unique_ptr<StaticIndex> StaticIndex::clone() const {
    auto copy = std::make_unique<StaticIndex>();
    map_.cvisit_all([&](const auto& entry) {
        for (const auto& s : entry.second) retain(s);
        copy->map_.try_emplace(entry.first, entry.second);
    });
    return copy;
}

} // namespace radude
