// The import stream.

#include "radude/sysml.model/import_stream.hpp"

#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/members.hpp"

namespace radude::sysml {

namespace {

Element* import_target(const Relationship& import) {
    Element* target = static_cast<const Import&>(import).imported_element();
    if (target == nullptr || !is_any<Namespace, Membership>(*target)) [[unlikely]]
        ::radude::detail::contract_violation_with_message(
            "Postcondition failed: make_reference_t<T>::valid_subtypes.has(related_type)",
            std::source_location::current(), "{}", "Invalid related element cast!");
    return target;
}

bool explicitly_public(const Relationship& relationship) noexcept {
    return relationship.get_header(header::visibility) == static_cast<unsigned>(VisibilityKind::Public);
}

bool carries_filters(Types kind) noexcept {
    return kind == Types::Namespace || kind == Types::Package || kind == Types::LibraryPackage ||
           kind == Types::ViewUsage || kind == Types::ViewDefinition;
}

/// The first relationship of an import kind in the namespace's children.
Import* first_import(const Namespace& ns) noexcept {
    for (Element* r : ns.owned_relationship_list().relationships())
        if (r != nullptr && is_import_kind(r->type_id())) return static_cast<Import*>(r);
    return nullptr;
}

void append_filter_conditions(const Namespace& ns, std::vector<Expression*>& out, bool skip_private) {
    const auto& children = ns.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::ElementFilterMembership) continue;
        auto* membership = children.relationship_at(i);
        if (skip_private &&
            membership->get_header(header::visibility) == static_cast<unsigned>(VisibilityKind::Private))
            continue;
        Element* member = static_cast<Membership*>(membership)->member_element();
        if (member == nullptr) continue;
        out.push_back(&cast<Expression>(*member));
    }
}

}  // namespace

ImportStream::ImportStream(const Namespace& ns, ImportStreamOptions options)
    : impl_(TLCache<Impl>::borrow()) {
    impl_->options = options;
    push_imports(ns, true);
    impl_->visited.insert(&ns);
}

ImportStream import_stream(const Namespace& ns, ImportStreamOptions options) { return ImportStream(ns, options); }

std::span<Expression* const> ImportStream::pending() const { return impl_->filters; }

ImportStream::Impl::Queue ImportStream::take_queue() {
    auto& spare = impl_->spare;
    if (spare.empty()) return {};
    Impl::Queue queue = std::move(spare.back());
    spare.pop_back();
    return queue;
}

void ImportStream::push_imports(const Namespace& ns, bool import_all) {
    auto& impl = *impl_;
    Impl::Queue queue = take_queue();
    for (Element* r : ns.owned_relationship_list().relationships()) {
        if (r == nullptr) continue;
        Types kind = r->type_id();
        if (impl.options.exposes_only ? !is_expose_kind(kind) : !is_import_kind(kind)) continue;
        auto& import = static_cast<Import&>(*r);
        if (!import_all && !explicitly_public(import)) continue;
        Element* target = import_target(import);
        queue.push_back({target, target->type_id(), import.get_header(header::is_recursive) != 0,
                         import.get_header(header::is_import_all) != 0, visibility(import),
                         static_cast<std::uint32_t>(impl.filters.size())});
    }
    push_frame(ns, std::move(queue));
}

void ImportStream::collect_recursively(const Namespace& ns, bool import_all) {
    auto& impl = *impl_;
    Impl::Queue queue = take_queue();
    for (Element* r : ns.owned_relationship_list().relationships()) {
        if (r == nullptr || !is_any<Import, Membership>(*r)) continue;
        auto& relationship = static_cast<Relationship&>(*r);
        if (!import_all && visibility(relationship) != VisibilityKind::Public) continue;
        auto filter_count = static_cast<std::uint32_t>(impl.filters.size());
        if (is<Import>(relationship)) {
            Element* target = import_target(relationship);
            queue.push_back({target, target->type_id(), relationship.get_header(header::is_recursive) != 0,
                             relationship.get_header(header::is_import_all) != 0, visibility(relationship),
                             filter_count});
        } else if (is<OwningMembership>(relationship)) {
            Element* member = static_cast<Membership&>(relationship).member_element();
            if (member == nullptr || !is<Namespace>(*member)) continue;
            queue.push_back({member, member->type_id(), true, import_all, visibility(relationship), filter_count});
        }
    }
    push_frame(ns, std::move(queue));
}

void ImportStream::push_frame(const Namespace& ns, Impl::Queue queue) {
    auto& impl = *impl_;
    if (queue.empty()) {
        impl.spare.push_back(std::move(queue));
        return;
    }
    if (impl.options.collect_filters && carries_filters(ns.type_id())) {
        std::size_t before = impl.filters.size();
        collect_conditions(ns);
        if (impl.filters.size() > before)
            for (auto& node : queue) node.filter_count = static_cast<std::uint32_t>(impl.filters.size());
    }
    impl.frames.push_back(std::move(queue));
}

void ImportStream::collect_conditions(const Namespace& ns) {
    auto& filters = impl_->filters;
    append_filter_conditions(ns, filters, false);
    if (ns.type_id() != Types::ViewUsage) return;
    auto stream = heritage_stream(static_cast<const Type&>(ns), {true, true, true});
    while (auto s = stream.next())
        if (s->target_kind == Types::ViewUsage || s->target_kind == Types::ViewDefinition)
            append_filter_conditions(*s->target, filters, true);
}

std::optional<ImportItem> ImportStream::step() {
    auto& impl = *impl_;
    while (!impl.frames.empty() && impl.frames.back().empty()) {
        impl.spare.push_back(std::move(impl.frames.back()));
        impl.frames.pop_back();
    }
    if (impl.frames.empty()) return std::nullopt;
    Impl::Node node = impl.frames.back().front();
    impl.frames.back().pop_front();

    if (!impl.visited.insert(node.target).second) return std::nullopt;
    impl.filters.resize(std::min<std::size_t>(impl.filters.size(), node.filter_count));

    // A package owned by an import carries a filtered import's conditions and
    // the inner import whose target is what is actually imported.
    if ((node.kind == Types::Package || node.kind == Types::LibraryPackage) && node.target->parent() != nullptr &&
        is_import_kind(node.target->parent()->type_id())) {
        const auto& package = static_cast<const Namespace&>(*node.target);
        Import* inner = first_import(package);
        if (inner == nullptr) return std::nullopt;
        if (impl.options.collect_filters) collect_conditions(package);
        Element* target = inner->imported_element();
        if (target == nullptr || !is_any<Namespace, Membership>(*target)) [[unlikely]]
            ::radude::detail::contract_violation_with_message(
                "Postcondition failed: is_any<T...>()", std::source_location::current(), "Cannot cast {} to any of {}",
                target ? kind_name(target->type_id()) : std::string_view("none"), "[Namespace, Membership]");
        node = {target,
                target->type_id(),
                inner->get_header(header::is_recursive) != 0,
                inner->get_header(header::is_import_all) != 0,
                node.visibility,
                static_cast<std::uint32_t>(impl.filters.size())};
    }

    if (node.is_recursive) {
        const Namespace* from = nullptr;
        if (auto* membership = as<Membership>(node.target))
            from = as<Namespace>(membership->member_element());
        else
            from = as<Namespace>(node.target);
        if (from != nullptr) collect_recursively(*from, node.is_import_all);
    } else if (auto* ns = as<Namespace>(node.target)) {
        push_imports(*ns, node.is_import_all);
    }
    return ImportItem{node.target, node.kind, node.is_recursive, node.is_import_all, node.visibility, impl.filters};
}

std::optional<ImportItem> ImportStream::next() {
    while (!impl_->frames.empty())
        if (auto item = step()) return item;
    return std::nullopt;
}

}  // namespace radude::sysml
