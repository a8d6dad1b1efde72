#pragma once
// The search for one simple name among the members visible in a scope: the
// scope's own members, the members it imports and the members it inherits
// from its general types, under the visibility rules. The search runs over an
// explicit work stack and examines each namespace at most once per
// visibility level, so cyclic specialisation and import graphs end and deep
// ones never grow the machine stack.
//
// A search that meets an import or a general type whose reference is not
// resolved yet is marked incomplete: its answer may change once that
// reference resolves. The linker uses this to postpone such lookups.

#include <radude/core/string_id.hpp>
#include <radude/sysml.model/element.hpp>
#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/redefinition_map.hpp>

#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace radude::sysml {

/// Decides whether a candidate reached through a filtered import satisfies
/// the import's filter conditions.
class FilterEvaluator {
public:
    virtual ~FilterEvaluator() = default;
    virtual bool passes(const Element& candidate, std::span<const Expression* const> conditions) = 0;
};

/// Which members of a starting namespace a search may see.
enum class Visibility : std::uint8_t {
    /// Every own member and every import: the namespace encloses the reference.
    All = 0,
    /// Protected and public members: reached through specialisation.
    Inherited = 1,
    /// Public members only: reached through an import or a qualified name.
    Public = 2,
};

class ScopeQuery {
public:
    /// Starts a new name: forgets every namespace examined so far.
    void reset(StringID name);
    /// Searches from `start`, keeping what earlier starts of this name
    /// examined. With `skip_own`, the starting type's own members are not
    /// candidates (its general types and imports still are).
    Membership* search(const Namespace& start, Visibility visibility, bool skip_own = false);
    /// Searches the general types of `type` (not the type itself).
    Membership* search_general_types(const Type& type, Visibility visibility);

    /// Until set, a candidate behind a metadata test (`@T`) whose type is
    /// still unresolved passes and makes the search incomplete. Once set
    /// (nothing more will resolve), the condition is evaluated as it
    /// stands, so that a condition naming something its own filter hides is
    /// reported.
    void set_filters_final(bool final) noexcept { filters_final_ = final; }

    /// The element that holds the reference being resolved (none between
    /// resolutions). A condition that holds that reference itself names
    /// what its own filter decides on: it is evaluated as it stands, so that
    /// this is reported, instead of waiting for the name.
    void set_resolving(const Element* holder) noexcept { resolving_ = holder; }

    /// Evaluates filter conditions; without one only metadata tests (`@T`)
    /// are decided and other conditions let every member through.
    void set_filter_evaluator(FilterEvaluator* evaluator) noexcept { filter_evaluator_ = evaluator; }

    /// An unresolved import or general type was met since the last reset.
    [[nodiscard]] bool incomplete() const noexcept { return incomplete_; }
    [[nodiscard]] const StringID& name() const noexcept { return name_; }

private:
    struct Item {
        const Namespace* ns;
        Visibility visibility;
        bool skip_own;
        /// Reached through a recursive import: nested namespaces are imported too.
        bool recursive;
        /// A filter package of a filtered import: its own imports are followed.
        bool filter_package;
        /// A membership imported by name: the answer when it is reached.
        Membership* hit = nullptr;
        /// The redefined names of the most specific type whose heritage led
        /// here: inherited members it redefines are hidden.
        const RedefinitionMap* hiding = nullptr;
        /// The filter package of the filtered import this item was reached
        /// through: a member found here must satisfy its conditions.
        const Namespace* filter = nullptr;
    };

    Membership* run();
    Membership* examine(const Item& item);
    void push_general_types(const Type& type, Visibility visibility, const RedefinitionMap* hiding);
    void push_imports(const Item& item);
    void push_nested(const Namespace& ns);
    Membership* match_membership(Membership& membership, Visibility visibility);
    /// The member passes the filter conditions of the filter package.
    bool passes_filter(const Namespace* filter, const Membership& membership);
    /// The reference being resolved lies inside `condition`.
    bool holds_resolving(const Element& condition) const;

    StringID name_;
    std::vector<Item> work_;
    /// The most permissive level each namespace was examined at.
    boost::unordered_flat_map<const Element*, Visibility> visited_;
    bool incomplete_ = false;
    bool filters_final_ = false;
    const Element* resolving_ = nullptr;
    bool hiding_enabled_ = true;
    FilterEvaluator* filter_evaluator_ = nullptr;
    std::vector<const Expression*> conditions_;
};

/// The membership passes the visibility level.
bool visible_at(const Relationship& membership, Visibility visibility) noexcept;

}  // namespace radude::sysml
