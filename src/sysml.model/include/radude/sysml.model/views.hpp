#pragma once
// Lazy views over the (relationship, element) pairs of a namespace's
// membership walk: each query walks the lists again (nothing is cached) and
// keeps the pairs whose relationship and element are of the view's classes
// and pass its filter, handing on what its projection makes of them.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace radude::sysml {

namespace detail {
/// Walks the pairs of an element under walk options (byte 0 the traversal
/// variant, byte 1 the inherited mode, byte 2 the imported mode, byte 3 the
/// expose flag; the last three apply to namespaces); the callback returns
/// true to stop. A feature membership's pair carries its member feature.
bool walk_pairs(const Element& owner, std::uint32_t options, bool include_implied,
                const std::function<bool(Relationship&, Element&)>& callback);
/// Runs the relationship's element visit, handing `callback` each element it
/// reports; true when the callback asked to stop.
bool visit_owned_elements(const Relationship& relationship, const std::function<bool(Element&)>& callback);
}  // namespace detail

namespace filters {
/// Each filter maps an accepted pair to what it hands on, or null to reject it.
struct AlwaysTrue {
    Element* operator()(Relationship&, Element& e) const noexcept { return &e; }
};
struct IsEnd {
    Element* operator()(Relationship&, Element& e) const noexcept;
};
struct IsDirected {
    Element* operator()(Relationship&, Element& e) const noexcept;
};
struct IsComposite {
    Element* operator()(Relationship&, Element& e) const noexcept;
};
/// The feature an end references through its reference subsetting.
struct ReferencedFeature {
    Element* operator()(Relationship&, Element& e) const noexcept;
};
/// Hands on the pair's relationship instead of its element.
struct PairRelationship {
    Element* operator()(Relationship& r, Element&) const noexcept { return &r; }
};
/// Elements that are not annotations.
struct NotAnnotation {
    Element* operator()(Relationship&, Element& e) const noexcept;
};
/// Elements of any of the classes.
template <class... C>
struct OfKind {
    Element* operator()(Relationship&, Element& e) const noexcept { return is_any<C...>(e) ? &e : nullptr; }
};
/// Filters applied left to right, each to what the one before handed on.
template <class... F>
struct Join {
    Element* operator()(Relationship& r, Element& e) const noexcept {
        Element* current = &e;
        ((current = current != nullptr ? F{}(r, *current) : nullptr), ...);
        return current;
    }
};
}  // namespace filters

namespace projections {
struct Identity {
    Element* operator()(Element& e) const noexcept { return &e; }
};
/// A feature's type: the target of the first typing in its heritage.
struct FeatureTypes {
    Element* operator()(Element& e) const noexcept;
};
/// From a pair to every element its relationship owns (annotations left
/// out): one pair stands for zero or more items.
struct OwnedElements {
    static constexpr bool expands = true;
    /// Hands `sink` each element in the order of the relationship's element
    /// visit; true when the sink asked to stop.
    static bool expand(Relationship& relationship, const std::function<bool(Element&)>& sink);
};
}  // namespace projections

namespace detail {
/// The queries every lazy view offers, each a fresh walk through the view's
/// own `for_each` (which hands items of type `Item*` and stops on true).
template <class Derived, class Item>
class ViewQueries {
public:
    [[nodiscard]] std::size_t size() const {
        std::size_t n = 0;
        self().for_each([&](Item*) { return ++n, false; });
        return n;
    }
    [[nodiscard]] Item* at(std::size_t index) const {
        Item* found = nullptr;
        self().for_each([&](Item* item) { return index-- == 0 ? (found = item, true) : false; });
        return found;
    }
    [[nodiscard]] Item* first() const { return at(0); }
    [[nodiscard]] bool empty() const { return first() == nullptr; }
    [[nodiscard]] std::vector<Item*> to_vector() const {
        std::vector<Item*> out;
        self().for_each([&](Item* item) { return out.push_back(item), false; });
        return out;
    }

private:
    const Derived& self() const noexcept { return static_cast<const Derived&>(*this); }
};
}  // namespace detail

template <class R, class T, class Filter = filters::AlwaysTrue, class Projection = projections::Identity,
          class Result = T>
class Visitable : public detail::ViewQueries<Visitable<R, T, Filter, Projection, Result>, Result> {
public:
    Visitable(const Element& owner, std::uint32_t options, std::size_t skip = 0) noexcept
        : owner_(&owner), options_(options), skip_(skip) {}

    /// Calls `f` with each item in walk order until it returns true.
    template <class F>
    bool for_each(F&& f) const {
        std::size_t skipped = 0;
        return detail::walk_pairs(*owner_, options_, true, [&](Relationship& r, Element& e) {
            if (!is<R>(r) || !is<T>(e)) return false;
            Element* kept = Filter{}(r, e);
            if (kept == nullptr) return false;
            if constexpr (requires { Projection::expands; }) {
                return Projection::expand(r, [&](Element& item) {
                    if (skipped < skip_) return ++skipped, false;
                    return static_cast<bool>(f(static_cast<Result*>(&item)));
                });
            } else {
                if (skipped < skip_) {
                    ++skipped;
                    return false;
                }
                Element* item = Projection{}(*kept);
                if (item == nullptr) return false;
                return static_cast<bool>(f(static_cast<Result*>(item)));
            }
        });
    }

private:
    const Element* owner_;
    std::uint32_t options_;
    std::size_t skip_;
};

/// The element-only view: the elements a relationship's element visit
/// reports (for a membership its owned member element, when it owns one,
/// then its relationship children) that are `E`s and pass `Filter`.
template <class E, class Filter = filters::NotAnnotation>
class ElementVisitable : public detail::ViewQueries<ElementVisitable<E, Filter>, E> {
public:
    explicit ElementVisitable(const Relationship& relationship) noexcept : relationship_(&relationship) {}

    /// Calls `f` with each item in visit order until it returns true.
    template <class F>
    bool for_each(F&& f) const {
        return detail::visit_owned_elements(*relationship_, [&](Element& e) {
            if (!is<E>(e)) return false;
            Element* kept = Filter{}(const_cast<Relationship&>(*relationship_), e);
            return kept != nullptr && static_cast<bool>(f(static_cast<E*>(kept)));
        });
    }

private:
    const Relationship* relationship_;
};

/// What a relationship owns, annotations left out.
inline ElementVisitable<Element> owned_related_elements_view(const Relationship& relationship) noexcept {
    return ElementVisitable<Element>(relationship);
}

/// The elements an element owns: the relationships of its owned-relationships
/// walk, each expanded into the elements it owns.
inline Visitable<Relationship, Element, filters::AlwaysTrue, projections::OwnedElements> owned_elements(
    const Element& element) {
    return {element, 0};
}

}  // namespace radude::sysml
