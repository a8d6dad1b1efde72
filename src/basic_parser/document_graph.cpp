#include "radude/basic_parser/document_graph.hpp"

#include <atomic>
#include <vector>

namespace radude {

std::size_t hash_document_address(const void* p) noexcept {
    auto x = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    constexpr std::uint64_t C = 0xbea225f9eb34556dull;
    x ^= x >> 32;
    x *= C;
    x ^= x >> 29;
    x *= C;
    x ^= x >> 32;
    x *= C;
    x ^= x >> 29;
    return static_cast<std::size_t>(x);
}

using Table = ConcurrentFlatMap<WeakDocumentHandle, BiLinks, DocumentHash, DocumentEqual>;

struct DocumentGraph::Internal {
    Table references;
    Table diagnostics;

    /// Removes `key` from the dependents of each document of `former`; the
    /// handles are released afterwards, outside every lock.
    static void unlink_from(Table& table, WeakDocumentHandle key, DocumentSet& former) {
        for (const auto& dep : former) {
            table.visit(WeakDocumentHandle(dep.get()), [&](auto& node) { node.second.dependents.erase(key); });
        }
        former.clear();
    }

    static bool erase_in(Table& table, WeakDocumentHandle key) {
        std::optional<BiLinks> links;
        table.erase_if(key, [&](auto& node) {
            links = std::move(node.second);
            return true;
        });
        if (!links) return false;
        links->dependents.clear();
        unlink_from(table, key, links->dependencies);
        return true;
    }

    void update_one(const basic_shared_document_t& doc) {
        const WeakDocumentHandle key(doc);
        const std::type_info* type = &doc->model_type();
        DocumentSet former;
        references.emplace_or_visit(
            key, [&] { return BiLinks{type, {}, {}}; }, [&](auto& node) { std::swap(former, node.second.dependencies); });
        unlink_from(references, key, former);

        DocumentSet collected = std::move(former);
        doc.read([&](const BasicDocument& d) {
            d.for_each_referenced([&](const BasicDocument& target) {
                collected.insert(DocumentHandle(target));
                return true;
            });
        });
        const DocumentHandle self(*doc);
        for (const auto& target : collected) {
            references.emplace_or_visit(
                WeakDocumentHandle(target.get()), [&] { return BiLinks{type, {}, {}}; },
                [&](auto& node) { node.second.dependents.insert(self); });
        }
        references.emplace_or_visit(
            key, [&] { return BiLinks{type, {}, {}}; },
            [&](auto& node) { node.second.dependencies = std::move(collected); });
    }
};

DocumentGraph::DocumentGraph() : internal_(std::make_shared<Internal>()) {}

std::future<void> DocumentGraph::update(const Executor& executor, std::span<const basic_shared_document_t> documents,
                                        const std::stop_token& stop) const {
    auto docs = std::make_shared<std::vector<basic_shared_document_t>>(documents.begin(), documents.end());
    return executor.async([internal = internal_, docs, executor, stop] {
        std::vector<std::function<void()>> jobs;
        for (auto& d : *docs) {
            jobs.emplace_back([&internal, &d, &stop] {
                if (!stop.stop_requested()) internal->update_one(d);
            });
        }
        executor.run_all(jobs);
    });
}

void DocumentGraph::update_one(const basic_shared_document_t& document) const { internal_->update_one(document); }

bool DocumentGraph::erase_one(WeakDocumentHandle key) const {
    const bool had = Internal::erase_in(internal_->references, key);
    Internal::erase_in(internal_->diagnostics, key);
    return had;
}

MaybeFuture<std::size_t> DocumentGraph::erase(const Executor& executor, std::span<const WeakDocumentHandle> keys,
                                              const std::stop_token& stop) const {
    if (keys.empty()) return std::size_t{0};
    if (keys.size() == 1) return std::size_t{erase_one(keys.front()) ? 1u : 0u};
    auto list = std::make_shared<std::vector<WeakDocumentHandle>>(keys.begin(), keys.end());
    DocumentGraph self = *this;
    return executor.async([self, list, executor, stop] {
        std::atomic<std::size_t> count{0};
        std::vector<std::function<void()>> jobs;
        for (auto key : *list) {
            jobs.emplace_back([&, key] {
                if (!stop.stop_requested() && self.erase_one(key)) count.fetch_add(1);
            });
        }
        executor.run_all(jobs);
        return count.load();
    });
}

bool DocumentGraph::erase_unreferenced(WeakDocumentHandle key) const {
    std::optional<BiLinks> links;
    bool had_node = false;
    internal_->references.erase_if(key, [&](auto& node) {
        had_node = true;
        if (!node.second.dependents.empty()) return false;
        links = std::move(node.second);
        return true;
    });
    if (had_node && !links) return false;
    if (links) Internal::unlink_from(internal_->references, key, links->dependencies);
    Internal::erase_in(internal_->diagnostics, key);
    return links.has_value();
}

bool DocumentGraph::is_unreferenced(WeakDocumentHandle key) const {
    bool unreferenced = true;
    internal_->references.cvisit(key, [&](const auto& node) { unreferenced = node.second.dependents.empty(); });
    return unreferenced;
}

bool DocumentGraph::contains(WeakDocumentHandle key) const { return internal_->references.contains(key); }

std::size_t DocumentGraph::size() const { return internal_->references.size(); }

void DocumentGraph::visit(WeakDocumentHandle key, const LinkVisitor& f) const {
    internal_->references.cvisit(key, [&](const auto& node) { f(&node.second.dependencies, &node.second.dependents); });
}

void DocumentGraph::visit_diagnostics(WeakDocumentHandle key, const LinkVisitor& f) const {
    internal_->diagnostics.cvisit(key, [&](const auto& node) { f(&node.second.dependencies, &node.second.dependents); });
}

namespace {

template <class Table>
void visit_listed(const Table& table, std::span<const WeakDocumentHandle> keys, const DocumentGraph::NodeVisitor& f) {
    for (WeakDocumentHandle key : keys)
        table.cvisit(key, [&](const auto& node) { f(node.first, &node.second.dependencies, &node.second.dependents); });
}

template <class Table>
void visit_of_type(const Table& table, const std::type_info& type, const DocumentGraph::NodeVisitorWhile& f) {
    table.cvisit_while([&](const auto& node) {
        if (node.second.model_type == nullptr || *node.second.model_type != type) return true;
        return f(node.first, &node.second.dependencies, &node.second.dependents);
    });
}

} // namespace

void DocumentGraph::visit_many(std::span<const WeakDocumentHandle> keys, const NodeVisitor& f) const {
    visit_listed(internal_->references, keys, f);
}

void DocumentGraph::visit_many_diagnostics(std::span<const WeakDocumentHandle> keys, const NodeVisitor& f) const {
    visit_listed(internal_->diagnostics, keys, f);
}

void DocumentGraph::for_each(const NodeVisitor& f) const {
    internal_->references.cvisit_all(
        [&](const auto& node) { f(node.first, &node.second.dependencies, &node.second.dependents); });
}

void DocumentGraph::for_each_diagnostics(const NodeVisitor& f) const {
    internal_->diagnostics.cvisit_all(
        [&](const auto& node) { f(node.first, &node.second.dependencies, &node.second.dependents); });
}

void DocumentGraph::for_each_while(const NodeVisitorWhile& f) const {
    internal_->references.cvisit_while(
        [&](const auto& node) { return f(node.first, &node.second.dependencies, &node.second.dependents); });
}

void DocumentGraph::for_each_of_type(const std::type_info& type, const NodeVisitor& f) const {
    visit_of_type(internal_->references, type, [&](auto key, auto* dependencies, auto* dependents) {
        f(key, dependencies, dependents);
        return true;
    });
}

void DocumentGraph::for_each_of_type_diagnostics(const std::type_info& type, const NodeVisitor& f) const {
    visit_of_type(internal_->diagnostics, type, [&](auto key, auto* dependencies, auto* dependents) {
        f(key, dependencies, dependents);
        return true;
    });
}

void DocumentGraph::for_each_of_type_while(const std::type_info& type, const NodeVisitorWhile& f) const {
    visit_of_type(internal_->references, type, f);
}

void DocumentGraph::clear() const {
    internal_->references.clear();
    internal_->diagnostics.clear();
}

void DocumentGraph::add_link(const DocumentHandle& related, const DocumentHandle& reporting, bool mutual) const {
    auto& table = internal_->diagnostics;
    table.emplace_or_visit(
        WeakDocumentHandle(related), [&] { return BiLinks{&related->model_type(), {}, {}}; },
        [&](auto& node) {
            node.second.dependents.insert(reporting);
            if (mutual) node.second.dependencies.insert(reporting);
        });
    table.emplace_or_visit(
        WeakDocumentHandle(reporting), [&] { return BiLinks{&reporting->model_type(), {}, {}}; },
        [&](auto& node) {
            node.second.dependencies.insert(related);
            if (mutual) node.second.dependents.insert(related);
        });
}

void DocumentGraph::clear_links(WeakDocumentHandle key) const {
    std::vector<DocumentHandle> former;
    internal_->diagnostics.visit(key, [&](auto& node) {
        former.assign(node.second.dependencies.begin(), node.second.dependencies.end());
        node.second.dependencies.clear();
    });
    for (const auto& dep : former) {
        internal_->diagnostics.visit(WeakDocumentHandle(dep.get()),
                                     [&](auto& node) { node.second.dependents.erase(key); });
    }
}

} // namespace radude
