// Display paths, labels, qualified names and element paths.

#include "radude/sysml.model/paths.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/members.hpp"
#include "radude/sysml.model/names.hpp"

#include <algorithm>
#include <vector>

namespace radude::sysml {

namespace {

bool is_root(const Element& element) noexcept { return element.document_ref().root() == &element; }

/// The owned member an owning membership stands for in paths, else null.
const Element* represented_member(const Element& element) noexcept {
    if (const auto* m = as<OwningMembership>(&element); m != nullptr && m->member_element() != nullptr)
        return m->member_element();
    return nullptr;
}

/// Name, else short name, else none.
std::optional<StringID> any_name(const Element& element) noexcept {
    if (auto n = element.name()) return n;
    return element.short_name();
}

/// A display-path segment: the name (quoted without escapes when it is no
/// identifier) or "(anonymous Kind)".
void write_segment(std::string& out, const Element& element) {
    if (auto n = any_name(element)) {
        if (is_identifier(n->view())) {
            out.append(n->view());
        } else {
            out.push_back('\'');
            out.append(n->view());
            out.push_back('\'');
        }
        return;
    }
    out.append("(anonymous ").append(kind_name(element.type_id())).push_back(')');
}

/// Name, short name or kind name, unquoted.
void write_bare(std::string& out, const Element& element) {
    if (auto n = any_name(element))
        out.append(n->view());
    else
        out.append(kind_name(element.type_id()));
}

/// Writes "(word X)" for a chain top, X standing for an owning membership's member.
void write_top(std::string& out, std::string_view word, const Element& element) {
    out.append("(").append(word).append(" ");
    if (const Element* member = represented_member(element)) {
        write_bare(out, *member);
        out.append("/owningMembership");
    } else {
        write_bare(out, element);
    }
    out.push_back(')');
}

/// The segment an element contributes to its qualified name, when its
/// namespace resolves that name back to it.
std::optional<StringID> name_segment(const Element& element) {
    auto n = any_name(element);
    if (!n) return std::nullopt;
    const auto* ns = as<Namespace>(element.owner_link());
    if (ns == nullptr) return n;
    const Membership* found = find_member(*ns, *n);
    if (found == nullptr) return std::nullopt;
    if (found == &element || found == element.parent()) return n;
    return std::nullopt;
}

/// Collects the elements an element visit reports, in order.
struct ElementCollector final : AstNodeVisitor<Element> {
    std::vector<Element*> items;
    bool visit(std::span<Element* const> elements) override {
        items.insert(items.end(), elements.begin(), elements.end());
        return false;
    }
    bool visit(const NodeRefVector<Element>& elements) override { return visit(elements.nodes()); }
};

/// 1-based position of the element among what its parent reports: the
/// elements a relationship parent's element visit reports (annotations not
/// counted), or the relationships of any other parent's owned-relationships walk.
std::uint32_t index_in_parent(const Element& element) {
    const Element* parent = element.parent();
    if (parent == nullptr) return 0;
    bool relationship_parent = is<Relationship>(*parent);
    std::vector<Element*> items;
    if (relationship_parent) {
        ElementCollector collector;
        parent->do_visit(collector);
        items = std::move(collector.items);
    } else {
        detail::collect_owned(*parent, items);
    }
    std::uint32_t index = 0;
    for (Element* item : items) {
        if (item == nullptr) continue;
        if (relationship_parent && item->type_id() == Types::Annotation) continue;
        ++index;
        if (item == &element) return index;
    }
    return 0;
}

}  // namespace

void append_element_path(std::string& out, const Element& element) {
    // Segments are gathered from the element upwards, then written root first.
    std::vector<std::string> parts;
    const Element* e = &element;
    while (e->owner_link() != nullptr) {
        std::string part;
        if (const Element* member = represented_member(*e)) {
            write_segment(part, *member);
            part.append("/owningMembership");
        } else {
            write_segment(part, *e);
        }
        parts.push_back(std::move(part));
        e = e->owner_link();
    }
    if (parts.empty()) {
        write_top(out, is_root(element) ? "root" : "orphan", element);
        return;
    }
    if (!is_root(*e)) {
        write_top(out, "orphan", *e);
        out.append("::");
    }
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (it != parts.rbegin()) out.append("::");
        out.append(*it);
    }
}

std::string format_element_path(const Element& element) {
    std::string out;
    out.reserve(500);
    append_element_path(out, element);
    return out;
}

std::pmr::string format_element_path(const Element& element, std::pmr::memory_resource* resource) {
    std::string text = format_element_path(element);
    return std::pmr::string(text.begin(), text.end(), resource);
}

void append_element_label(LabelMode mode, std::string& out, const Element& element) {
    if (mode == LabelMode::Path) {
        append_element_path(out, element);
        return;
    }
    const Element* member = represented_member(element);
    const Element& x = member != nullptr ? *member : element;
    std::optional<StringID> first = mode == LabelMode::Name ? x.name() : x.short_name();
    std::optional<StringID> second = mode == LabelMode::Name ? x.short_name() : x.name();
    const std::optional<StringID>& chosen = first ? first : second;
    if (!chosen) {
        append_element_path(out, element);
        return;
    }
    out.append(chosen->view());
    if (member != nullptr) out.append("/owningMembership");
}

std::string format_element_label(const Element& element, LabelMode mode) {
    std::string out;
    append_element_label(mode, out, element);
    return out;
}

std::optional<QualifiedName> qualified_name(const Element& element) {
    QualifiedName names;
    for (const Element* e = &element; e != nullptr && !is_root(*e); e = e->owner_link()) {
        auto segment = name_segment(*e);
        if (!segment) return std::nullopt;
        names.push_back(std::move(*segment));
    }
    std::reverse(names.begin(), names.end());
    return names;
}

Path path(const Element& element) {
    const Element* member = represented_member(element);
    const Element* start = member != nullptr ? member : &element;

    Path result;
    std::size_t drop = 0;
    const Element* unnamed_owner = nullptr;
    bool all_named = true;
    for (const Element* e = start; e != nullptr && !is_root(*e); e = e->owner_link()) {
        std::optional<StringID> segment;
        bool named_kind = !is<Relationship>(*e) || is_any<Membership, Dependency>(*e);
        if (named_kind) segment = name_segment(*e);
        if (segment) {
            result.segments.emplace_back(std::move(*segment));
        } else {
            result.segments.emplace_back(std::uint32_t{0});
            all_named = false;
            drop = result.segments.size();
            unnamed_owner = e->owner_link();
        }
    }
    if (all_named) {
        std::reverse(result.segments.begin(), result.segments.end());
        result.owning_membership = member != nullptr;
        return result;
    }
    result.segments.erase(result.segments.begin(), result.segments.begin() + static_cast<std::ptrdiff_t>(drop));
    std::reverse(result.segments.begin(), result.segments.end());
    std::vector<std::uint32_t> indices;
    for (const Element* e = &element; e != nullptr && e != unnamed_owner; e = e->parent())
        indices.push_back(index_in_parent(*e));
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) result.segments.emplace_back(*it);
    return result;
}

std::string format_path(const Path& path) {
    std::string out;
    bool first = true;
    for (const PathSegment& segment : path.segments) {
        if (const auto* name = std::get_if<StringID>(&segment)) {
            if (!first) out.append("::");
            write_name(out, name->view());
        } else {
            if (!first) out.push_back('/');
            out.append(std::to_string(std::get<std::uint32_t>(segment)));
        }
        first = false;
    }
    if (path.owning_membership) out.append("/owningMembership");
    return out;
}

void walk_element_paths(const Element& root,
                        const std::function<void(const Element&, std::string_view)>& callback) {
    std::vector<std::vector<Element*>> stack;
    auto enter = [&](const Element& element) {
        callback(element, format_path(path(element)));
        std::vector<Element*> items;
        detail::collect_owned(element, items);
        std::reverse(items.begin(), items.end());
        stack.push_back(std::move(items));
    };
    enter(root);
    while (!stack.empty()) {
        auto& pending = stack.back();
        if (pending.empty()) {
            stack.pop_back();
            continue;
        }
        Element* next = pending.back();
        pending.pop_back();
        if (next != nullptr) enter(*next);
    }
}

void walk_element_paths(const GeneratedDocument& document,
                        const std::function<void(const Element&, std::string_view)>& callback) {
    if (const Namespace* root = document.root()) walk_element_paths(*root, callback);
}

std::variant<ElementId, std::string_view> standard_library_element_id(const Element& element) {
    if (element.document_ref().document_tier() != DocumentTier::StandardLibrary)
        return std::string_view("Element is not a standard library element!");
    return element.element_id();
}

}  // namespace radude::sysml
