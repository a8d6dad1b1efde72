// The pair walk behind the lazy views, and their filters and projections.

#include "radude/sysml.model/views.hpp"

#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/membership_walk.hpp"
#include "radude/sysml.model/visitors.hpp"

namespace radude::sysml {

namespace {

Element* pair_element(Relationship& relationship, Element* element) noexcept {
    if (auto* membership = as<FeatureMembership>(&relationship)) return membership->member_element();
    return element;
}

}  // namespace

Element* referenced_element(const Relationship& relationship) noexcept {
    if (const auto* annotation = as<Annotation>(&relationship)) return annotation->annotating_element();
    return relationship.related_element();
}

bool detail::walk_pairs(const Element& owner, std::uint32_t options, bool include_implied,
                        const std::function<bool(Relationship&, Element&)>& callback) {
    unsigned variant = options & 0xFF;
    auto inherited = static_cast<WalkMode>((options >> 8) & 0xFF);
    auto imported = static_cast<WalkMode>((options >> 16) & 0xFF);
    if (variant > 5) return false;
    bool own = inherited != WalkMode::OtherOnly && imported != WalkMode::OtherOnly;
    if (own) {
        auto visitor = wrap_visitor<Relationship, Element>(
            [&](Relationship& r, Element& e) { return callback(r, e); }, std::nullopt, include_implied);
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

Element* NotAnnotation::operator()(Relationship&, Element& e) const noexcept {
    return e.type_id() == Types::Annotation ? nullptr : &e;
}

}  // namespace filters

bool detail::visit_owned_elements(const Relationship& relationship, const std::function<bool(Element&)>& callback) {
    auto visitor = typed_ref_visitor<Element>([&](Element& e) { return callback(e); });
    relationship.do_visit(visitor);
    return visitor.stopped();
}

bool projections::OwnedElements::expand(Relationship& relationship, const std::function<bool(Element&)>& sink) {
    return detail::visit_owned_elements(relationship, [&](Element& e) {
        return filters::NotAnnotation{}(relationship, e) != nullptr && sink(e);
    });
}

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
