// The membership walk and the membership views built on it.

#include "radude/sysml.model/membership_walk.hpp"

#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/import_stream.hpp"
#include "radude/sysml.model/members.hpp"

namespace radude::sysml {

namespace {

/// Walks the membership entries of one namespace's children.
bool walk_children(const Namespace& ns, std::optional<VisibilityKind> minimum, bool include_implied,
                   const MembershipCallback& callback, ReferenceContext* context) {
    const auto& children = ns.owned_relationship_list();
    for (std::uint32_t i = 0; i < children.size(); ++i) {
        auto* relationship = children.relationship_at(i);
        Element* element = children.element_at(i);
        if (relationship == nullptr || element == nullptr || !is<Membership>(*relationship)) continue;
        if (context != nullptr && is<FeatureMembership>(*relationship) && is<Feature>(*element) &&
            !context->record(static_cast<const Feature&>(*element)))
            continue;
        if (!matches_visit_filter(*relationship, minimum, include_implied)) continue;
        if (callback(static_cast<Membership&>(*relationship), *element)) return true;
    }
    return false;
}

bool walk_inherited(const Type& type, bool include_implied, const MembershipCallback& callback,
                    ReferenceContext* context) {
    auto stream = heritage_stream(type, {false, include_implied, true});
    while (auto s = stream.next())
        if (walk_children(*s->target, VisibilityKind::Protected, include_implied, callback, context)) return true;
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
        if (walk_children(imported, minimum, options.include_implied, callback, context)) return true;
        if (item->is_recursive && is<Type>(imported) &&
            walk_inherited(static_cast<const Type&>(imported), options.include_implied, callback, context))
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

bool matches_visit_filter(const Relationship& relationship, std::optional<VisibilityKind> minimum,
                          bool include_implied) noexcept {
    if (minimum && static_cast<int>(visibility(relationship)) < static_cast<int>(*minimum)) return false;
    return include_implied || !relationship.is_implied();
}

bool visit_memberships(const Namespace& ns, const MembershipWalkOptions& options, const MembershipCallback& callback,
                       ReferenceContext* context) {
    bool own = options.inherited != WalkMode::OtherOnly && options.imported != WalkMode::OtherOnly;
    if (own && walk_children(ns, options.minimum_visibility, options.include_implied, callback, context)) return true;
    if (options.inherited != WalkMode::None && is<Type>(ns) &&
        walk_inherited(static_cast<const Type&>(ns), options.include_implied, callback, context))
        return true;
    if (options.imported != WalkMode::None && walk_imported(ns, options, callback, context)) return true;
    return false;
}

std::vector<Membership*> owned_memberships(const Namespace& ns) { return collect<Membership>(ns, {}, false, false); }

std::vector<Element*> owned_members(const Namespace& ns) { return collect<Element>(ns, {}, true, false); }

std::vector<Membership*> memberships(const Namespace& ns) {
    MembershipWalkOptions options;
    options.imported = WalkMode::OwnThenOther;
    if (is<Type>(ns)) options.inherited = WalkMode::OwnThenOther;
    return collect<Membership>(ns, options, false, true);
}

std::vector<Element*> members(const Namespace& ns) {
    MembershipWalkOptions options;
    options.imported = WalkMode::OwnThenOther;
    if (is<Type>(ns)) options.inherited = WalkMode::OwnThenOther;
    return collect<Element>(ns, options, false, true);
}

std::vector<Membership*> imported_memberships(const Namespace& ns) {
    MembershipWalkOptions options;
    options.imported = WalkMode::OtherOnly;
    return collect<Membership>(ns, options, false, false);
}

}  // namespace radude::sysml
