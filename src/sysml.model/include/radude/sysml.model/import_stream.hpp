#pragma once
// The namespaces and memberships a namespace imports, walked lazily and depth
// first: membership and namespace imports, recursive imports, imports of all
// visibilities, public imports of imported namespaces transitively, and
// filtered imports with the element filter conditions in force for each
// item. Every namespace or membership is yielded at most once (import cycles
// are legal); the walk keeps explicit stacks in state borrowed from a
// per-thread cache.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <radude/core/tl_cache.hpp>

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

namespace radude::sysml {

struct ImportStreamOptions {
    /// Walk only `MembershipExpose` and `NamespaceExpose` instead of every import kind.
    bool exposes_only = false;
    /// Collect the element filter conditions of filtered imports and view usages.
    bool collect_filters = false;
};

/// One imported namespace (all its visible memberships are imported) or
/// membership (it alone is imported).
struct ImportItem {
    Element* target;
    Types target_kind;
    bool is_recursive;
    bool is_import_all;
    VisibilityKind visibility;
    /// Conditions every member imported through this item must satisfy;
    /// valid until the next call of `next`.
    std::span<Expression* const> filters;
};

namespace detail {
struct ImportStreamImpl {
    struct Node {
        Element* target;
        Types kind;
        bool is_recursive;
        bool is_import_all;
        VisibilityKind visibility;
        std::uint32_t filter_count;
    };
    using Queue = std::deque<Node>;
    std::vector<Queue> frames;
    std::vector<Queue> spare;
    boost::unordered_flat_set<const Element*> visited;
    ImportStreamOptions options;
    std::vector<Expression*> filters;

    void reset() {
        visited.clear();
        filters.clear();
        for (auto& frame : frames) {
            frame.clear();
            spare.push_back(std::move(frame));
        }
        frames.clear();
    }
};
}  // namespace detail

class ImportStream {
public:
    ImportStream(const Namespace& ns, ImportStreamOptions options);

    std::optional<ImportItem> next();
    /// The current filter list.
    [[nodiscard]] std::span<Expression* const> pending() const;

private:
    using Impl = detail::ImportStreamImpl;
    Impl::Queue take_queue();
    void push_imports(const Namespace& ns, bool import_all);
    void collect_recursively(const Namespace& ns, bool import_all);
    void push_frame(const Namespace& ns, Impl::Queue queue);
    void collect_conditions(const Namespace& ns);
    std::optional<ImportItem> step();

    Borrowed<Impl> impl_;
};

ImportStream import_stream(const Namespace& ns, ImportStreamOptions options = {});

}  // namespace radude::sysml
