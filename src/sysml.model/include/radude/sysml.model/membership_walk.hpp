#pragma once
// The membership walk of a namespace: its own memberships, those inherited
// from the types in its heritage and those it imports, each filtered by
// visibility and implied flag, and with a reference context, features that a
// feature visited earlier redefines are hidden.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace radude::sysml {

enum class WalkMode : std::uint8_t { None = 0, OwnThenOther = 1, OtherOnly = 2 };

struct MembershipWalkOptions {
    /// Which of each namespace's own lists are walked: 0 every owned
    /// relationship, 1 the prefixes and children, 2 the children, 3 the body
    /// with its member slots, 4 a type's heritage list, 5 its type-relationship
    /// list; 6 and more walk nothing.
    std::uint8_t variant = 2;
    /// Inherited memberships (types only): none, own then inherited, or inherited only.
    WalkMode inherited = WalkMode::None;
    /// Imported memberships: none, own then imported, or imported only.
    WalkMode imported = WalkMode::None;
    /// Follow exposes instead of imports.
    bool exposes_only = false;
    bool include_implied = true;
    /// The least visibility of the namespace's own memberships; none accepts all.
    std::optional<VisibilityKind> minimum_visibility;
};

/// The features met so far in one walk; a feature membership whose feature
/// was met, or is redefined by one met, is hidden.
struct ReferenceContext {
    boost::unordered_flat_set<const Feature*> seen;
    /// Records the feature and the features it redefines; true the first time.
    bool record(const Feature& feature);
};

/// Called with each accepted (membership, member element) pair; true stops the walk.
using MembershipCallback = std::function<bool(Membership&, Element&)>;

namespace detail {
/// Runs the element's own walk of a traversal variant (as in `MembershipWalkOptions`).
bool visit_own_lists(const Element& owner, unsigned variant, ChildrenVisitor& visitor);
}  // namespace detail

/// The relationship passes the visibility and implied tests.
bool matches_visit_filter(const Relationship& relationship, std::optional<VisibilityKind> minimum,
                          bool include_implied) noexcept;

/// Walks the memberships of the namespace's children; returns true when the callback stopped it.
bool visit_memberships(const Namespace& ns, const MembershipWalkOptions& options, const MembershipCallback& callback,
                       ReferenceContext* context = nullptr);

/// The owned memberships (aliases included) and the member elements of the owned owning memberships.
std::vector<Membership*> owned_memberships(const Namespace& ns);
std::vector<Element*> owned_members(const Namespace& ns);
/// Owned, inherited (for a type) and imported memberships, redefined features hidden.
std::vector<Membership*> memberships(const Namespace& ns);
std::vector<Element*> members(const Namespace& ns);
std::vector<Membership*> imported_memberships(const Namespace& ns);

}  // namespace radude::sysml
