#pragma once

// Which documents each built document depends on, and which depend on it.
//
// Two tables of the same shape: the reference links, refreshed by `update`
// from each document's referenced-document walk, and the diagnostic links,
// recorded for diagnostics whose related information points into another
// document. Link sets hold strong handles; keys hold nothing. Within a table,
// Y is among X's dependencies exactly when X is among Y's dependents, except
// that `erase` leaves an erased document in the dependencies of its former
// dependents until those are updated or erased themselves.

#include "radude/core/concurrent_map.hpp"
#include "radude/basic_parser/document.hpp"
#include "radude/core/executor.hpp"

#include <boost/unordered/unordered_flat_set.hpp>
#include <fmt/format.h>

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <stop_token>
#include <typeinfo>
#include <utility>
#include <variant>

namespace radude {

/// The pointer hash (mx3 mix) of a document address.
std::size_t hash_document_address(const void* p) noexcept;

/// One strong reference to a document.
class DocumentHandle {
public:
    explicit DocumentHandle(const BasicDocument& document) : ref_(const_cast<BasicDocument&>(document)) {}
    BasicDocument* get() const noexcept { return ref_.get(); }
    BasicDocument* operator->() const noexcept { return ref_.get(); }
    [[nodiscard]] basic_shared_document_t shared() const { return share_document(*ref_); }

private:
    Ref<BasicDocument> ref_;
};

/// A document's address without a reference.
struct WeakDocumentHandle {
    const BasicDocument* ptr = nullptr;
    WeakDocumentHandle() = default;
    WeakDocumentHandle(const BasicDocument* p) noexcept : ptr(p) {}
    WeakDocumentHandle(const DocumentHandle& h) noexcept : ptr(h.get()) {}
    WeakDocumentHandle(const basic_shared_document_t& h) noexcept : ptr(h.get()) {}
    const BasicDocument* get() const noexcept { return ptr; }
};

struct DocumentEqual {
    using is_transparent = void;
    bool operator()(WeakDocumentHandle a, WeakDocumentHandle b) const noexcept { return a.ptr == b.ptr; }
};

struct DocumentHash {
    using is_transparent = void;
    std::size_t operator()(WeakDocumentHandle h) const noexcept { return hash_document_address(h.ptr); }
};

// Strong and weak handles of one document are the same key.
struct HandleEqual {
    using is_transparent = void;
    bool operator()(WeakDocumentHandle a, WeakDocumentHandle b) const noexcept { return a.ptr == b.ptr; }
};
struct HandleHash {
    using is_transparent = void;
    std::size_t operator()(WeakDocumentHandle h) const noexcept { return hash_document_address(h.ptr); }
};

using DocumentSet = boost::unordered_flat_set<DocumentHandle, HandleHash, HandleEqual>;

struct BiLinks {
    const std::type_info* model_type = nullptr;
    DocumentSet dependencies;
    DocumentSet dependents;
};

/// A value now, or a future of it.
template <class T>
using MaybeFuture = std::variant<T, std::future<T>>;

class DocumentGraph {
public:
    using LinkVisitor = std::function<void(const DocumentSet* dependencies, const DocumentSet* dependents)>;
    using NodeVisitor =
        std::function<void(WeakDocumentHandle, const DocumentSet* dependencies, const DocumentSet* dependents)>;
    using NodeVisitorWhile =
        std::function<bool(WeakDocumentHandle, const DocumentSet* dependencies, const DocumentSet* dependents)>;

    DocumentGraph();

    /// Refreshes the reference links of every listed document on the pool.
    [[nodiscard]] std::future<void> update(const Executor& executor, std::span<const basic_shared_document_t> documents,
                                           const std::stop_token& stop) const;
    /// Refreshes one document's reference links on the calling thread.
    void update_one(const basic_shared_document_t& document) const;
    /// Removes documents from both tables; returns how many had a reference
    /// node: at once for zero or one key, as a future for more.
    [[nodiscard]] MaybeFuture<std::size_t> erase(const Executor& executor, std::span<const WeakDocumentHandle> keys,
                                                 const std::stop_token& stop) const;
    bool erase_one(WeakDocumentHandle key) const;
    bool erase_unreferenced(WeakDocumentHandle key) const;
    [[nodiscard]] bool is_unreferenced(WeakDocumentHandle key) const;
    [[nodiscard]] bool contains(WeakDocumentHandle key) const;
    [[nodiscard]] std::size_t size() const;

    void visit(WeakDocumentHandle key, const LinkVisitor& f) const;
    void visit_diagnostics(WeakDocumentHandle key, const LinkVisitor& f) const;
    /// Calls `f` for each listed document that has a node, in list order.
    void visit_many(std::span<const WeakDocumentHandle> keys, const NodeVisitor& f) const;
    void visit_many_diagnostics(std::span<const WeakDocumentHandle> keys, const NodeVisitor& f) const;
    void for_each(const NodeVisitor& f) const;
    void for_each_diagnostics(const NodeVisitor& f) const;
    void for_each_while(const NodeVisitorWhile& f) const;
    /// Only the nodes whose model type equals `type` (compared as types, not
    /// by address).
    void for_each_of_type(const std::type_info& type, const NodeVisitor& f) const;
    void for_each_of_type_diagnostics(const std::type_info& type, const NodeVisitor& f) const;
    void for_each_of_type_while(const std::type_info& type, const NodeVisitorWhile& f) const;

    void clear() const;

    /// Diagnostic link: `reporting` depends on `related` (both ways when mutual).
    void add_link(const DocumentHandle& related, const DocumentHandle& reporting, bool mutual) const;
    void clear_links(WeakDocumentHandle key) const;

private:
    struct Internal;
    std::shared_ptr<Internal> internal_;
};

} // namespace radude

template <>
struct fmt::formatter<radude::DocumentHandle> : fmt::formatter<std::string_view> {
    auto format(const radude::DocumentHandle& h, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "DocumentHandle {{ {} }}", fmt::ptr(h.get()));
    }
};

template <>
struct fmt::formatter<radude::WeakDocumentHandle> : fmt::formatter<std::string_view> {
    auto format(const radude::WeakDocumentHandle& h, fmt::format_context& ctx) const {
        return fmt::format_to(ctx.out(), "WeakDocumentHandle {{ {} }}", fmt::ptr(h.get()));
    }
};
