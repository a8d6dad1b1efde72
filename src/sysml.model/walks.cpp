// The walks that carry logic of their own, and the element visit that hands
// what an element owns to a visitor of elements.

#include "radude/sysml.model/generated/classes.hpp"

namespace radude::sysml {

namespace {

/// Presents a visitor of elements as a visitor of what a walk reports: a
/// stored list goes over as its column of relationships. Once the wrapped
/// visitor asked to stop, later groups are not handed on.
class ElementVisitorAdapter final : public ChildrenVisitor {
public:
    explicit ElementVisitorAdapter(AstNodeVisitor<Element>& wrapped) noexcept : wrapped_(wrapped) {}

    bool visit(std::span<Element* const> elements) override {
        if (stop_ || elements.empty()) return stop_;
        return stop_ = wrapped_.visit(elements);
    }
    bool visit(const NodeRefVector<Element>& elements) override {
        if (stop_ || elements.empty()) return stop_;
        return stop_ = wrapped_.visit(elements);
    }
    bool visit(const GenericRelatedElements& list) override {
        if (stop_ || list.empty()) return stop_;
        return stop_ = wrapped_.visit(list.relationships());
    }

private:
    AstNodeVisitor<Element>& wrapped_;
};

/// Collects every reported item.
class Collector final : public ChildrenVisitor {
public:
    explicit Collector(std::vector<Element*>& out) noexcept : out_(out) {}
    bool visit(std::span<Element* const> elements) override { return add(elements); }
    bool visit(const NodeRefVector<Element>& elements) override { return add(elements.nodes()); }
    bool visit(const GenericRelatedElements& list) override { return add(list.relationships()); }

private:
    bool add(std::span<Element* const> elements) {
        out_.insert(out_.end(), elements.begin(), elements.end());
        return false;
    }
    std::vector<Element*>& out_;
};

}  // namespace

void detail::collect_owned(const Element& element, std::vector<Element*>& out) {
    Collector collector(out);
    element.visit_owned_relationships(collector);
}

void Element::do_visit(AstNodeVisitor<Element>& visitor) const {
    ElementVisitorAdapter adapter(visitor);
    visit_owned_relationships(adapter);
}

/// An end feature owned through its membership writes its heritage before
/// its multiplicity; every feature's value comes last, as in the text.
bool Feature::visit_heritage(ChildrenVisitor& visitor) const {
    if (get_header(header::end_through_membership) != 0) {
        if (detail::visit_list(visitor, heritage_)) return true;
        if (detail::visit_slot(visitor, multiplicity_member_)) return true;
        if (detail::visit_list(visitor, type_relationships_)) return true;
    } else if (Type::visit_heritage(visitor)) {
        return true;
    }
    return detail::visit_slot(visitor, feature_value_member_);
}

}  // namespace radude::sysml
