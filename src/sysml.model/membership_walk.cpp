// The membership walk and the membership views built on it.

#include "radude/sysml.model/membership_walk.hpp"

#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/import_stream.hpp"
#include "radude/sysml.model/members.hpp"
#include "radude/sysml.model/visitors.hpp"

namespace radude::sysml {

namespace {

/// Walks the memberships of one namespace's own lists of a traversal variant.
bool walk_children(const Namespace& ns, unsigned variant, std::optional<VisibilityKind> minimum,
                   bool include_implied, const MembershipCallback& callback, ReferenceContext* context) {
    auto visitor = wrap_visitor<Membership, Element>([&](Membership& m, Element& e) { return callback(m, e); },
                                                     minimum, include_implied, context);
    return detail::visit_own_lists(ns, variant, visitor);
}

bool walk_inherited(const Type& type, unsigned variant, bool include_implied, const MembershipCallback& callback,
                    ReferenceContext* context) {
    auto stream = heritage_stream(type, {false, include_implied, true});
    while (auto s = stream.next())
        if (walk_children(*s->target, variant, VisibilityKind::Protected, include_implied, callback, context))
            return true;
    return false;
}

bool walk_imported(const Namespace& ns, const MembershipWalkOptions& options, const MembershipCallback& callback,
                   ReferenceContext* context) {
    auto stream = import_stream(ns, {options.exposes_only, context != nullptr});
    while (auto item = stream.next()) {
        std::optional<VisibilityKind> minimum;
        if (!item->is_import_all) minimum = VisibilityKind::Public;
        if (auto* membership = as<Membership>(item->target)) {
            Element* member = membership->member_element();
            if (member != nullptr && callback(*membership, *member)) return true;
            continue;
        }
        const auto& imported = static_cast<const Namespace&>(*item->target);
        if (walk_children(imported, options.variant, minimum, options.include_implied, callback, context))
            return true;
        if (item->is_recursive && is<Type>(imported) &&
            walk_inherited(static_cast<const Type&>(imported), options.variant, options.include_implied, callback,
                           context))
            return true;
    }
    return false;
}

template <class T>
std::vector<T*> collect(const Namespace& ns, const MembershipWalkOptions& options, bool members_only,
                        bool with_context) {
    std::vector<T*> out;
    ReferenceContext context;
    visit_memberships(
        ns, options,
        [&](Membership& membership, Element& element) {
            if constexpr (std::is_same_v<T, Membership>) {
                out.push_back(&membership);
            } else {
                if (!members_only || is<OwningMembership>(membership)) out.push_back(&element);
            }
            return false;
        },
        with_context ? &context : nullptr);
    return out;
}

}  // namespace

bool ReferenceContext::record(const Feature& feature) {
    if (!seen.insert(&feature).second) return false;
    const auto& heritage = feature.heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::Redefinition) continue;
        if (auto* redefined = as<Feature>(heritage.element_at(i))) seen.insert(&feature_target(*redefined));
    }
    return true;
}

bool detail::visit_own_lists(const Element& owner, unsigned variant, ChildrenVisitor& visitor) {
    switch (variant) {
    case 0: return owner.visit_owned_relationships(visitor);
    case 1: return owner.visit_prefixes_and_children(visitor);
    case 2: return owner.visit_children(visitor);
    case 3: return owner.visit_body(visitor);
    case 4:
        if (const auto* type = as<Type>(&owner)) return detail::visit_list(visitor, type->heritage());
        return visitor.stopped();
    case 5:
        if (const auto* type = as<Type>(&owner)) return detail::visit_list(visitor, type->type_relationships());
        return visitor.stopped();
    default: return false;
    }
}

bool matches_visit_filter(const Relationship& relationship, std::optional<VisibilityKind> minimum,
                          bool include_implied) noexcept {
    if (minimum && static_cast<int>(visibility(relationship)) < static_cast<int>(*minimum)) return false;
    return include_implied || !relationship.is_implied();
}

bool visit_memberships(const Namespace& ns, const MembershipWalkOptions& options, const MembershipCallback& callback,
                       ReferenceContext* context) {
    if (options.variant > 5) return false;
    bool own = options.inherited != WalkMode::OtherOnly && options.imported != WalkMode::OtherOnly;
    if (own && walk_children(ns, options.variant, options.minimum_visibility, options.include_implied, callback,
                             context))
        return true;
    if (options.inherited != WalkMode::None && is<Type>(ns) &&
        walk_inherited(static_cast<const Type&>(ns), options.variant, options.include_implied, callback, context))
        return true;
    if (options.imported != WalkMode::None && walk_imported(ns, options, callback, context)) return true;
    return false;
}

namespace {
// The membership views walk every owned relationship of each namespace they
// visit (traversal variant 0), as the namespace's membership lists are defined.
MembershipWalkOptions view_options(const Namespace& ns, WalkMode inherited, WalkMode imported) {
    MembershipWalkOptions options;
    options.variant = 0;
    options.imported = imported;
    if (is<Type>(ns)) options.inherited = inherited;
    return options;
}
}  // namespace

std::vector<Membership*> owned_memberships(const Namespace& ns) {
    return collect<Membership>(ns, view_options(ns, WalkMode::None, WalkMode::None), false, false);
}

std::vector<Element*> owned_members(const Namespace& ns) {
    return collect<Element>(ns, view_options(ns, WalkMode::None, WalkMode::None), true, false);
}

std::vector<Membership*> memberships(const Namespace& ns) {
    return collect<Membership>(ns, view_options(ns, WalkMode::OwnThenOther, WalkMode::OwnThenOther), false, true);
}

std::vector<Element*> members(const Namespace& ns) {
    return collect<Element>(ns, view_options(ns, WalkMode::OwnThenOther, WalkMode::OwnThenOther), false, true);
}

std::vector<Membership*> imported_memberships(const Namespace& ns) {
    return collect<Membership>(ns, view_options(ns, WalkMode::None, WalkMode::OtherOnly), false, false);
}

}  // namespace radude::sysml
