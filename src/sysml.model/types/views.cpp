// The pair walk behind the lazy views, and their filters and projections.

#include "radude/sysml.model/views.hpp"

#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/membership_walk.hpp"

namespace radude::sysml {

namespace {

Element* pair_element(Relationship& relationship, Element* element) noexcept {
    if (auto* membership = as<FeatureMembership>(&relationship)) return membership->member_element();
    return element;
}

/// The element a relationship reported on its own stands for: the
/// annotating element of an annotation, the target of any other relationship.
Element* referenced_element(Relationship& relationship) noexcept {
    if (auto* annotation = as<Annotation>(&relationship)) return annotation->annotating_element();
    return relationship.related_element();
}

using PairCallback = std::function<bool(Relationship&, Element&)>;

/// Turns what a walk reports into (relationship, element) pairs: the rows of
/// a list as they are, single items (slots, a relationship's own elements)
/// when they are relationships, paired with their referenced element.
class PairVisitor final : public ChildrenVisitor {
public:
    PairVisitor(bool include_implied, const PairCallback& callback) noexcept
        : include_implied_(include_implied), callback_(callback) {}

    bool visit(std::span<Element* const> elements) override {
        for (Element* item : elements) {
            auto* relationship = as<Relationship>(item);
            if (relationship == nullptr || !passes(*relationship)) continue;
            Element* element = pair_element(*relationship, referenced_element(*relationship));
            if (element != nullptr && callback_(*relationship, *element)) return true;
        }
        return false;
    }
    bool visit(const NodeRefVector<Element>& elements) override { return visit(elements.nodes()); }
    bool visit(const GenericRelatedElements& list) override {
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            Relationship* relationship = list.relationship_at(i);
            if (relationship == nullptr || !passes(*relationship)) continue;
            Element* element = pair_element(*relationship, list.element_at(i));
            if (element != nullptr && callback_(*relationship, *element)) return true;
        }
        return false;
    }

private:
    bool passes(const Relationship& relationship) const noexcept {
        return include_implied_ || !relationship.is_implied();
    }

    bool include_implied_;
    const PairCallback& callback_;
};

}  // namespace

bool detail::walk_pairs(const Element& owner, std::uint32_t options, bool include_implied,
                        const std::function<bool(Relationship&, Element&)>& callback) {
    unsigned variant = options & 0xFF;
    auto inherited = static_cast<WalkMode>((options >> 8) & 0xFF);
    auto imported = static_cast<WalkMode>((options >> 16) & 0xFF);
    if (variant > 5) return false;
    bool own = inherited != WalkMode::OtherOnly && imported != WalkMode::OtherOnly;
    if (own) {
        PairVisitor visitor(include_implied, callback);
        if (visit_own_lists(owner, variant, visitor)) return true;
    }
    const auto* ns = as<Namespace>(&owner);
    if (ns == nullptr || (inherited == WalkMode::None && imported == WalkMode::None)) return false;
    MembershipWalkOptions walk;
    walk.inherited = inherited == WalkMode::None ? WalkMode::None : WalkMode::OtherOnly;
    walk.imported = WalkMode::None;
    walk.include_implied = include_implied;
    auto forward = [&](Membership& m, Element& e) { return callback(m, *pair_element(m, &e)); };
    if (walk.inherited != WalkMode::None && visit_memberships(*ns, walk, forward)) return true;
    if (imported == WalkMode::None) return false;
    walk.inherited = WalkMode::None;
    walk.imported = WalkMode::OtherOnly;
    walk.exposes_only = ((options >> 24) & 0xFF) != 0;
    return visit_memberships(*ns, walk, forward);
}

namespace filters {

Element* IsEnd::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr && f->is_end() ? &e : nullptr;
}

Element* IsDirected::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr && f->direction().has_value() ? &e : nullptr;
}

Element* IsComposite::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr && f->is_composite() ? &e : nullptr;
}

Element* ReferencedFeature::operator()(Relationship&, Element& e) const noexcept {
    auto* f = as<Feature>(&e);
    return f != nullptr ? f->referenced_feature() : nullptr;
}

}  // namespace filters

Element* projections::FeatureTypes::operator()(Element& e) const noexcept {
    auto* feature = as<Type>(&e);
    if (feature == nullptr) return nullptr;
    const auto& heritage = feature->heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::FeatureTyping || kinds[i] == Types::ConjugatedPortTyping)
            return heritage.element_at(i);
    return nullptr;
}

}  // namespace radude::sysml
