#pragma once
// Typed visitors over what the element walks report:
// - `RelatedElementVisitor<R, T, Impl>` turns the reported groups into
//   (relationship, element) pairs, keeps those of the classes R and T that
//   pass its visibility, implied and reference-context tests, and hands them
//   to `Impl`;
// - `TypedRefVisitor<E, Impl>` is its element-only counterpart for the
//   element visit (`Element::do_visit`): it hands `Impl` each reported
//   element of class E.
// `Impl` returns true to stop; the walk then abandons the remaining groups.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/membership_walk.hpp"

#include <optional>
#include <span>
#include <utility>

namespace radude::sysml {

/// The element a relationship reported on its own stands for: the
/// annotating element of an annotation, the target of any other relationship.
Element* referenced_element(const Relationship& relationship) noexcept;

template <class R, class T, class Impl>
class RelatedElementVisitor final : public ChildrenVisitor {
public:
    RelatedElementVisitor(Impl impl, std::optional<VisibilityKind> minimum_visibility, bool include_implied,
                          ReferenceContext* context) noexcept
        : impl_(std::move(impl)), minimum_(minimum_visibility), include_implied_(include_implied), context_(context) {}

    /// Each item is read as a relationship paired with its element: a feature
    /// membership's member feature (hidden when the reference context met it
    /// before), any other relationship's referenced element.
    bool visit(std::span<Element* const> items) override {
        for (Element* item : items) {
            if (item == nullptr || !is<R>(*item)) continue;
            auto& relationship = static_cast<Relationship&>(*item);
            Element* element = nullptr;
            if (auto* membership = as<FeatureMembership>(item)) {
                element = membership->member_element();
                if (element != nullptr && !first_meeting(relationship, *element)) element = nullptr;
                if (element == nullptr || !passes(relationship)) continue;
            } else {
                if (!passes(relationship)) continue;
                element = referenced_element(relationship);
                if (element == nullptr) continue;
            }
            if (offer(relationship, *element)) return true;
        }
        return false;
    }
    bool visit(const NodeRefVector<Element>& items) override { return visit(items.nodes()); }
    /// Each row already holds its element; the reference context records the
    /// row's feature even when the row is then refused.
    bool visit(const GenericRelatedElements& list) override {
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            Relationship* relationship = list.relationship_at(i);
            Element* element = list.element_at(i);
            if (relationship == nullptr || element == nullptr) continue;
            if (!first_meeting(*relationship, *element)) continue;
            if (!is<R>(*relationship) || !passes(*relationship)) continue;
            if (offer(*relationship, *element)) return true;
        }
        return false;
    }

    void set_minimum_visibility(std::optional<VisibilityKind> minimum) noexcept { minimum_ = minimum; }
    [[nodiscard]] bool include_implied() const noexcept { return include_implied_; }

private:
    bool first_meeting(const Relationship& relationship, const Element& element) {
        if (context_ == nullptr || !is<FeatureMembership>(relationship) || !is<Feature>(element)) return true;
        return context_->record(static_cast<const Feature&>(element));
    }
    bool passes(const Relationship& relationship) const noexcept {
        return matches_visit_filter(relationship, minimum_, include_implied_);
    }
    bool offer(Relationship& relationship, Element& element) {
        if (!is<T>(element)) return false;
        return impl_(*unchecked_as<R>(&relationship), *unchecked_as<T>(&element));
    }

    Impl impl_;
    std::optional<VisibilityKind> minimum_;
    bool include_implied_;
    ReferenceContext* context_;
};

/// A pair visitor handing `impl(R&, T&)` the accepted pairs.
template <class R, class T, class Impl>
RelatedElementVisitor<R, T, Impl> wrap_visitor(Impl impl, std::optional<VisibilityKind> minimum_visibility = {},
                                               bool include_implied = true, ReferenceContext* context = nullptr) {
    return RelatedElementVisitor<R, T, Impl>(std::move(impl), minimum_visibility, include_implied, context);
}

template <class E, class Impl>
class TypedRefVisitor final : public AstNodeVisitor<Element> {
public:
    explicit TypedRefVisitor(Impl impl) noexcept : impl_(std::move(impl)) {}

    bool visit(std::span<Element* const> items) override {
        for (Element* item : items)
            if (item != nullptr && offer(static_cast<std::uint8_t>(item->type_id()), *item)) return stop_ = true;
        return false;
    }
    bool visit(const NodeRefVector<Element>& items) override {
        auto types = items.types();
        auto nodes = items.nodes();
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i] != nullptr && offer(types[i], *nodes[i])) return stop_ = true;
        return false;
    }
    /// Whether `impl` asked to stop.
    [[nodiscard]] bool stopped() const noexcept { return stop_; }

private:
    bool offer(std::uint8_t kind, Element& element) {
        if (kind >= kind_count || !is<E>(element)) return false;
        return impl_(*unchecked_as<E>(&element));
    }

    Impl impl_;
    bool stop_ = false;
};

template <class E, class Impl>
TypedRefVisitor<E, Impl> typed_ref_visitor(Impl impl) {
    return TypedRefVisitor<E, Impl>(std::move(impl));
}

}  // namespace radude::sysml
