// The S-expression dump: a depth-first walk over an explicit stack, so deep
// trees do not exhaust the call stack; the walk state is borrowed from a
// per-thread cache and keeps its buffers between dumps.

#include "radude/sysml.model/sexpr.hpp"

#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/paths.hpp"
#include "radude/sysml.model/placeholders.hpp"

#include <radude/core/tl_cache.hpp>

#include <algorithm>
#include <vector>

namespace radude::sysml {

namespace {

struct Frame {
    /// Children still to write, last one first.
    std::vector<const Element*> pending;
};

struct SexpWalker {
    std::vector<Frame> stack;
    std::size_t depth = 0;
    bool include_implicit = true;

    void reset() { depth = 0; }

    Frame& push() {
        if (depth == stack.size()) stack.emplace_back();
        Frame& frame = stack[depth++];
        frame.pending.clear();
        return frame;
    }
};

bool is_implied_relationship(const Element& element) noexcept {
    return is<Relationship>(element) && static_cast<const Relationship&>(element).is_implied();
}

/// Collects the children of an element: what its owned-relationships walk
/// reports (the relationships of each list, the element of each slot).
struct ChildCollector final : ChildrenVisitor {
    std::vector<const Element*>& out;
    bool include_implicit;
    ChildCollector(std::vector<const Element*>& o, bool implicit) : out(o), include_implicit(implicit) {}
    bool visit(std::span<Element* const> elements) override { return add(elements); }
    bool visit(const NodeRefVector<Element>& elements) override { return add(elements.nodes()); }
    bool visit(const GenericRelatedElements& list) override { return add(list.relationships()); }

    bool add(std::span<Element* const> elements) {
        for (const Element* e : elements)
            if (e != nullptr && (include_implicit || !is_implied_relationship(*e))) out.push_back(e);
        return false;
    }
};

/// Relationships whose target is printed with print_references.
bool prints_reference(const Element& element) noexcept {
    switch (element.type_id()) {
    case Types::Relationship:
    case Types::Membership:
    case Types::Import:
    case Types::NamespaceImport:
    case Types::MembershipImport:
    case Types::Expose:
    case Types::MembershipExpose:
    case Types::NamespaceExpose:
    case Types::Annotation:
    case Types::TypeFeaturing:
    case Types::FeatureInverting:
    case Types::FeatureChaining:
    case Types::Intersecting:
    case Types::Unioning:
    case Types::Disjoining:
    case Types::Differencing: return true;
    default: return is_any<Specialization, Conjugation>(element);
    }
}

template <class String>
void write_opening(String& out, const Element& element, std::size_t depth, const SexpOptions& options) {
    if (options.indent > 0) {
        if (!out.empty()) out.push_back('\n');
        out.append(depth * options.indent, ' ');
    } else if (depth != 0) {
        out.push_back(' ');
    }
    out.push_back('(');
    out.append(kind_name(element.type_id()));
    if (auto s = element.short_name()) {
        out.append(" <");
        out.append(s->view());
        out.push_back('>');
    }
    if (auto n = element.name()) {
        out.push_back(' ');
        out.append(n->view());
    }
    if (options.print_references && prints_reference(element)) {
        const Element* target = static_cast<const Relationship&>(element).related_element();
        if (target != nullptr && !is_placeholder(*target) && target->parent() != &element) {
            out.append(" to ");
            out.append(format_element_path(*target));
        }
    }
}

template <class String>
void walk(String& out, const Element& root, SexpOptions options) {
    auto walker = TLCache<SexpWalker>::borrow();
    walker->include_implicit = options.include_implicit;
    std::size_t base = walker->depth;
    auto push_children = [&](const Element& element) {
        Frame& frame = walker->push();
        ChildCollector collector(frame.pending, walker->include_implicit);
        element.visit_owned_relationships(collector);
        std::reverse(frame.pending.begin(), frame.pending.end());
    };
    try {
        write_opening(out, root, 0, options);
        push_children(root);
        while (walker->depth > base) {
            Frame& top = walker->stack[walker->depth - 1];
            if (top.pending.empty()) {
                out.push_back(')');
                --walker->depth;
                continue;
            }
            const Element* child = top.pending.back();
            top.pending.pop_back();
            write_opening(out, *child, walker->depth - base, options);
            push_children(*child);
        }
    } catch (...) {
        walker->depth = base;
        throw;
    }
}

}  // namespace

std::string write_sexp(const Element& root, SexpOptions options) {
    std::string out;
    walk(out, root, options);
    return out;
}

std::pmr::string write_sexp(const Element& root, SexpOptions options, std::pmr::memory_resource* resource) {
    std::pmr::string out(resource);
    walk(out, root, options);
    return out;
}

}  // namespace radude::sysml
