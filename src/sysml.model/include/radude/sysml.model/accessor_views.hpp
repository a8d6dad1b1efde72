#pragma once
// What the generated metaclass accessors need beyond the membership views:
// type views over an element's typings, the first typed type of a class,
// the referenced-or-self rule and filters on a membership's kind field.

#include "radude/sysml.model/views.hpp"

#include <cstddef>
#include <vector>

namespace radude::sysml {

namespace detail {
/// Calls `f` with each type the element's typings reach (implied typings
/// included), in heritage order, until it returns true.
template <class F>
bool for_each_typed(const Element& element, F&& f) {
    const auto* type = as<Type>(&element);
    if (type == nullptr) return false;
    const auto& heritage = type->heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::FeatureTyping && kinds[i] != Types::ConjugatedPortTyping) continue;
        Element* typed = heritage.element_at(i);
        if (typed != nullptr && f(*typed)) return true;
    }
    return false;
}

/// The element itself when its reference subsetting refers to nothing, the
/// referenced feature when that is an X, none otherwise. With
/// `ResolveChains`, a referenced feature chain stands for its last feature.
template <class X, bool ResolveChains = true>
X* referenced_or_self(const Element& element) noexcept {
    const auto* feature = as<Feature>(&element);
    if (feature == nullptr) return nullptr;
    Feature* referenced = feature->referenced_feature();
    if constexpr (ResolveChains) {
        if (referenced != nullptr) referenced = &referenced->feature_target();
    }
    Element* result = referenced != nullptr ? static_cast<Element*>(referenced) : const_cast<Element*>(&element);
    return is<X>(*result) ? unchecked_as<X>(result) : nullptr;
}
}  // namespace detail

namespace filters {
/// Pairs whose relationship is an R whose kind field holds `Kind`.
template <class R, auto Kind>
struct MembershipKind {
    Element* operator()(Relationship& r, Element& e) const noexcept {
        auto* membership = as<R>(&r);
        return membership != nullptr && membership->kind() == Kind ? &e : nullptr;
    }
};
/// The value expression of a parameter written in an expression: pairs whose
/// relationship is exactly a parameter membership.
struct Operand {
    Element* operator()(Relationship& r, Element& e) const noexcept {
        if (r.type_id() != Types::ParameterMembership) return nullptr;
        auto* parameter = as<Feature>(&e);
        return parameter != nullptr ? parameter->value_expression() : nullptr;
    }
};
/// Features directed as `Direction` or inout; undirected ones are rejected.
template <FeatureDirectionKind Direction>
struct WithDirection {
    Element* operator()(Relationship&, Element& e) const noexcept {
        auto* feature = as<Feature>(&e);
        return feature != nullptr && feature->is_directed_as(Direction) ? &e : nullptr;
    }
};
}  // namespace filters

namespace projections {
/// The referenced-or-self rule applied to the kept element.
template <class X>
struct ReferencedOrSelf {
    Element* operator()(Element& e) const noexcept { return detail::referenced_or_self<X>(e); }
};
}  // namespace projections

/// The types of an element's typings that are of one of the classes C (or
/// below them), read lazily on every query.
template <class Result, class... C>
class TypesView : public detail::ViewQueries<TypesView<Result, C...>, Result> {
public:
    explicit TypesView(const Element& owner) noexcept : owner_(&owner) {}
    /// A view without an owner is empty.
    explicit TypesView(const Element* owner) noexcept : owner_(owner) {}

    template <class F>
    bool for_each(F&& f) const {
        if (owner_ == nullptr) return false;
        return detail::for_each_typed(*owner_, [&](Element& typed) {
            return is_any<C...>(typed) && static_cast<bool>(f(unchecked_as<Result>(&typed)));
        });
    }

private:
    const Element* owner_;
};

}  // namespace radude::sysml
