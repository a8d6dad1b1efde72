// How each relationship family holds its related element.

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/placeholders.hpp"
#include "radude/sysml.model/related_elements.hpp"

namespace radude::sysml {

namespace {


/// What a link of a relationship end records: its reference id, the end it
/// fills and the name id (layout in reference_details.hpp).
std::uint64_t link_metadata(ReferenceInfo reference, std::uint8_t name_id, ReferenceEnd end) {
    return ReferenceDetails{reference, end, static_cast<NameID>(name_id)}.packed();
}

/// A released relationship refuses new related elements.
void expect_alive(const Element& self, std::source_location where = std::source_location::current()) {
    if (!self.is_alive()) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: detail::RelatedElements::check_valid_owner(*this)", where,
                                                "Invalid referent - must be alive!");
}

bool is_annotating(const Element* e) {
    return e != nullptr && is_any<AnnotatingElement, MetadataFeature, MetadataUsage>(*e);
}

/// Records `element` in `slot`: owned (the relationship becomes its parent)
/// or referenced through `link`.
void hold(Relationship& self, Element*& slot, ReferenceLink* link, Element& element, ReferenceInfo reference,
          RelatedElementOptions options, bool owns, ReferenceEnd end = ReferenceEnd::Target) {
    // A link still held to the previous element is given back first.
    if (link) detail::unlink_reference(self, slot, *link);
    if (owns) {
        Element::take_ownership(self, element);
        if (link) *link = ReferenceLink{};
    } else if (link) {
        *link = detail::link_reference(self, element, link_metadata(reference, options.name_id, end));
    }
    slot = &element;
}

/// Drops the element of `slot`: an owned one is released (or only detached
/// when kept), a referenced one unlinked.
void drop(Relationship& self, Element*& slot, ReferenceLink* link, bool keep_element) {
    Element* element = std::exchange(slot, nullptr);
    if (link) detail::unlink_reference(self, element, *link);
    if (element == nullptr || element->parent() != &self) return;
    if (keep_element) {
        detail::ElementAccess::set_parent(*element, nullptr);
        detail::ElementAccess::set_owner(*element, nullptr);
        element->on_parent_changed(&self, nullptr);
    } else {
        self.document_ref().release_element(*element);
    }
}

/// Follows a referenced element that was replaced (a new link) or removed:
/// the end then holds the placeholder of `kind`, in the relationship and in
/// the owner's list entry.
void follow_reference(Relationship& self, Element*& slot, ReferenceLink* link, Element& node, Types kind,
                      const ReferenceDetails& details, std::optional<ReferenceLink> new_link) {
    if (slot != &node) return;
    if (new_link) {
        if (link) {
            *link = *new_link;
            detail::note_offered_link_taken();
        }
        return;
    }
    if (link) detail::unlink_reference(self, slot, *link);
    Element& placeholder = select_placeholder_reference(kind);
    if (Element* owner = self.parent())
        if (GenericRelatedElements* list = owner->list_holding(self))
            list->runtime_replace_relationship_end_non_notifying(self, placeholder);
    slot = &placeholder;
    // The placeholder stands for the same textual reference: its id, end and
    // name id stay.
    if (link) *link = detail::link_reference(self, placeholder, details.packed());
}

}  // namespace

void Membership::do_update_reference_link(Element& node, const ReferenceDetails& details,
                                          std::optional<ReferenceLink> link) {
    follow_reference(*this, member_element_, &member_element_link_, node, node.type_id(), details, link);
}
void Import::do_update_reference_link(Element& node, const ReferenceDetails& details,
                                      std::optional<ReferenceLink> link) {
    Types kind = type_id() == Types::MembershipImport || type_id() == Types::MembershipExpose ? Types::Membership
                                                                                              : Types::Namespace;
    follow_reference(*this, imported_element_, &imported_element_link_, node, kind, details, link);
}
void Annotation::do_update_reference_link(Element& node, const ReferenceDetails& details,
                                          std::optional<ReferenceLink> link) {
    follow_reference(*this, annotated_element_, &annotated_element_link_, node, Types::Element, details, link);
}
// A type or declaration relationship owned by a type is part of that type's
// declaration: a vanished end is replaced by a placeholder there (for a type
// relationship the placeholder of its first expected target kind, for a
// declaration relationship the feature placeholder). Elsewhere the end is
// only dropped. The link's end flag names the slot, so a relationship whose
// two ends hold the same element updates the right one.
void detail::TypeRelationship::do_update_reference_link(Element& node, const ReferenceDetails& details,
                                                        std::optional<ReferenceLink> link) {
    const bool target_slot = details.end == ReferenceEnd::Target;
    Element*& slot = target_slot ? target_element_ : source_element_;
    ReferenceLink& slot_link = target_slot ? target_element_link_ : source_element_link_;
    if (!link && !is<Type>(parent())) {
        if (slot != &node) return;
        detail::unlink_reference(*this, slot, slot_link);
        slot = nullptr;
        slot_link = ReferenceLink{};
        return;
    }
    auto expected = relationship_target_types(type_id());
    Types kind = expected.empty() ? node.type_id() : expected.front();
    follow_reference(*this, slot, &slot_link, node, kind, details, link);
}
void detail::DeclarationRelationship::do_update_reference_link(Element& node, const ReferenceDetails& details,
                                                               std::optional<ReferenceLink> link) {
    if (!link && !is<Type>(parent())) {
        if (target_element_ != &node) return;
        detail::unlink_reference(*this, target_element_, target_element_link_);
        target_element_ = nullptr;
        target_element_link_ = ReferenceLink{};
        return;
    }
    follow_reference(*this, target_element_, &target_element_link_, node, Types::Feature, details, link);
}
// A dependency drops an end whose element vanished; the end flag names the
// list (suppliers for the target end).
void Dependency::do_update_reference_link(Element& node, const ReferenceDetails& details,
                                          std::optional<ReferenceLink> link) {
    EndList& ends = details.end == ReferenceEnd::Target ? supplier_ : client_;
    auto elements = ends.elements();
    for (std::uint32_t i = 0; i < elements.size(); ++i) {
        if (elements[i] != &node) continue;
        if (link) {
            ends.links()[i] = *link;
            detail::note_offered_link_taken();
        } else {
            detail::unlink_reference(*this, elements[i], ends.links()[i]);
            ends.erase_at(i);
        }
        return;
    }
}

// Dependency: both ends are lists of name references, changed only through
// the end accessors; no element owns a dependency as a related element.
void Dependency::set_related_element(Element&, ReferenceInfo, RelatedElementOptions) {}
void Dependency::reset_relationship(bool) {}
Element* Dependency::related_element() const noexcept {
    return supplier_.size() ? supplier_.elements()[0] : nullptr;
}
Element* Dependency::owning_related_element() const noexcept { return nullptr; }

std::uint64_t DependencyEndsAccessor::link_for(std::uint8_t name_id, ReferenceInfo reference) const noexcept {
    return link_metadata(reference, name_id, supplier_ ? ReferenceEnd::Target : ReferenceEnd::Source);
}

void DependencyEndsAccessor::push_back(Element& element, std::uint8_t name_id, ReferenceInfo reference) {
    if (!owner_->is_alive()) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: detail::RelatedElements::check_valid_owner(owner_)", std::source_location::current(),
                                 "Invalid referent - must be alive!");
    list_->push_back(element, detail::link_reference(*owner_, element, link_for(name_id, reference)),
                     memory_resource_of(owner_->document_ref()));
}

bool DependencyEndsAccessor::erase(const Element& element) {
    auto elements = list_->elements();
    for (std::uint32_t i = 0; i < elements.size(); ++i)
        if (elements[i] == &element) return erase_at(i);
    return false;
}

bool DependencyEndsAccessor::erase_at(std::uint32_t index) {
    if (index >= size()) return false;
    detail::unlink_reference(*owner_, list_->elements()[index], list_->links()[index]);
    list_->erase_at(index);
    return true;
}

void DependencyEndsAccessor::clear() {
    while (size() > 0) erase_at(size() - 1);
}

Element* DependencyEndsAccessor::replace_at(std::uint32_t index, Element& element, std::uint8_t name_id,
                                            ReferenceInfo reference) {
    if (index >= size()) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: index < related_elements.size()",
                                                std::source_location::current(),
                                                "Index {} is out of bounds for size {}", index, size());
    Element* old = list_->elements()[index];
    detail::unlink_reference(*owner_, old, list_->links()[index]);
    list_->set_element(index, element);
    list_->links()[index] = detail::link_reference(*owner_, element, link_for(name_id, reference));
    return old;
}

std::optional<std::uint32_t> DependencyEndsAccessor::reference_id(std::uint32_t index) const noexcept {
    if (index >= size()) return std::nullopt;
    auto details = link_details(list_->links()[index]);
    return details ? details->reference_id : std::nullopt;
}

// Membership: a plain membership references its member, the owning kinds own it.
void Membership::set_related_element(Element& element, ReferenceInfo reference, RelatedElementOptions options) {
    bool owns = is<OwningMembership>(*this);
    if (!owns)
        expect_alive(*this);
    hold(*this, member_element_, &member_element_link_, element, reference, options, owns);
}
void Membership::reset_relationship(bool keep_element) {
    drop(*this, member_element_, &member_element_link_, keep_element);
}
Element* Membership::related_element() const noexcept { return member_element_; }

// Import: references a namespace or a membership; owns only a filter package.
void Import::set_related_element(Element& element, ReferenceInfo reference, RelatedElementOptions options) {
    bool filter_package = options.owned != 0 && element.type_id() == Types::Package &&
                          (type_id() == Types::NamespaceImport || type_id() == Types::NamespaceExpose);
    if (filter_package) {
        hold(*this, imported_element_, &imported_element_link_, element, reference, options, true);
        return;
    }
    expect_alive(*this);
    if (!is_any<Namespace, Membership>(element)) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Postcondition failed: is_any<T...>()", std::source_location::current(),
                                                "Cannot cast {} to any of {}", element.type_id(), "Namespace, Membership");
    hold(*this, imported_element_, &imported_element_link_, element, reference, options, false);
}
void Import::reset_relationship(bool keep_element) {
    drop(*this, imported_element_, &imported_element_link_, keep_element);
}
Element* Import::related_element() const noexcept { return imported_element_; }

bool Import::set_is_import_all(bool value) noexcept {
    if (is_subtype_kind(type_id(), Types::Expose) || type_id() == Types::MembershipExpose ||
        type_id() == Types::NamespaceExpose)
        return false;
    set_header(header::is_import_all, value ? 1 : 0);
    return true;
}

Element* Import::imported_member_or_namespace() const noexcept {
    if (auto* membership = as<Membership>(imported_element_)) return membership->member_element();
    return imported_element_;
}

Namespace* Import::import_owning_namespace() const noexcept { return as<Namespace>(parent()); }

// Annotation: an owned related element is the annotating element (declared in
// the annotated element's body); a referenced one is the annotated element.
// Whichever end is not stored is the annotation's parent.
void Annotation::set_related_element(Element& element, ReferenceInfo reference, RelatedElementOptions options) {
    if (options.owned != 0 && is_annotating(&element)) {
        hold(*this, owned_annotating_element_, nullptr, element, reference, options, true);
        return;
    }
    // An annotation owned by the element it annotates keeps its parent as
    // target and refuses another one.
    try_set_annotated_element(element, options.name_id, reference);
}
void Annotation::reset_relationship(bool keep_element) {
    if (owned_annotating_element_ != nullptr && owned_annotating_element_->parent() == this)
        drop(*this, owned_annotating_element_, nullptr, keep_element);
    else
        drop(*this, annotated_element_, &annotated_element_link_, keep_element);
}
Element* Annotation::related_element() const noexcept {
    if (owned_annotating_element_ != nullptr && owned_annotating_element_->parent() == this)
        return owned_annotating_element_;
    return annotated_element_;
}
Element* Annotation::owning_related_element() const noexcept { return parent(); }

Element* Annotation::annotated_element() const noexcept {
    if (annotated_element_ != nullptr) return annotated_element_;
    return parent() != nullptr && !is_annotating(parent()) ? parent() : nullptr;
}
Element* Annotation::owning_annotated_element() const noexcept {
    return annotated_element_ == nullptr ? parent() : nullptr;
}
Element* Annotation::annotating_element() const noexcept {
    if (owned_annotating_element_ != nullptr) return owned_annotating_element_;
    return owning_annotating_element();
}
Element* Annotation::owning_annotating_element() const noexcept {
    return parent() != nullptr && is_annotating(parent()) ? parent() : nullptr;
}
bool Annotation::try_set_annotated_element(Element& element, std::uint8_t name_id, ReferenceInfo reference) {
    if (parent() == nullptr || !is_annotating(parent())) return false;
    drop(*this, annotated_element_, &annotated_element_link_, false);
    expect_alive(*this);
    hold(*this, annotated_element_, &annotated_element_link_, element, reference, {0, name_id}, false);
    return true;
}

// Type relationships: the related element is the target end; a relationship
// owned by a type takes that type as its source.
void detail::TypeRelationship::set_related_element(Element& element, ReferenceInfo reference,
                                                   RelatedElementOptions options) {
    drop(*this, source_element_, &source_element_link_, false);
    if (!is<Type>(element)) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Postcondition failed: target", std::source_location::current(),
                                                "Can only specialize Types! {} is not a Type", element.type_id());
    if (options.owned == 0) expect_alive(*this);
    hold(*this, target_element_, &target_element_link_, element, reference, options, options.owned != 0);
}

Element* detail::TypeRelationship::owning_related_element() const noexcept { return type_owner(); }

Element* detail::TypeRelationship::type_owner() const noexcept {
    return source_element_ == nullptr && is<Type>(parent()) ? parent() : nullptr;
}

Element* detail::TypeRelationship::source_or_owner() const noexcept {
    return source_element_ != nullptr ? source_element_ : type_owner();
}

Element* detail::TypeRelationship::try_set(bool target_slot, Element& type, std::uint8_t name_id,
                                           ReferenceInfo reference) {
    if (is<Type>(parent()) || !is<Type>(type)) return nullptr;
    Element*& slot = target_slot ? target_element_ : source_element_;
    ReferenceLink& link = target_slot ? target_element_link_ : source_element_link_;
    drop(*this, slot, &link, false);
    expect_alive(*this);
    hold(*this, slot, &link, type, reference, {0, name_id}, false,
         target_slot ? ReferenceEnd::Target : ReferenceEnd::Source);
    return &type;
}

Feature* detail::TypeRelationship::set_node_chain(bool target_slot, std::span<Feature* const> features) {
    if (is<Type>(parent())) return nullptr;
    Element*& slot = target_slot ? target_element_ : source_element_;
    ReferenceLink& link = target_slot ? target_element_link_ : source_element_link_;
    Feature* chain = nullptr;
    if (slot != nullptr && slot->parent() == this) {
        // The slot already owns a chain: keep the feature, replace its chainings.
        chain = as<Feature>(slot);
        if (chain == nullptr) [[unlikely]]
            ::radude::contract_failure_with_message("Postcondition failed: chaining != nullptr", std::source_location::current(),
                                     "Owned related feature must be a Feature");
        RelatedElements::clear(*chain, chain->type_relationships());
    } else {
        drop(*this, slot, &link, false);
        expect_alive(*this);
        chain = &document_ref().make<Feature>();
        Element::take_ownership(*this, *chain);
        link = ReferenceLink{};
    }
    for (Feature* feature : features)
        RelatedElements::create_owned_relationship({chain, &chain->type_relationships()},
                                                   {feature, std::nullopt, Types::FeatureChaining, Ownership::Auto, 1});
    slot = chain;
    return chain;
}

Element* detail::TypeRelationship::set_owned_end(bool target_slot, Element& element) {
    if (is<Type>(parent())) return nullptr;
    Element*& slot = target_slot ? target_element_ : source_element_;
    ReferenceLink& link = target_slot ? target_element_link_ : source_element_link_;
    drop(*this, slot, &link, false);
    hold(*this, slot, &link, element, std::nullopt, {1, 1}, true);
    return &element;
}

// A port definition's conjugate carries its name with "~" in front.
void PortDefinition::on_name_changed(int which, StringID, StringID new_value) {
    auto* conjugate = related_as<ConjugatedPortDefinition>(conjugated_port_definition_member_);
    if (conjugate == nullptr) return;
    std::string text = "~";
    text += new_value.view();
    StringID name{std::string_view(text)};
    if (which == 1)
        conjugate->set_declared_name(name);
    else
        conjugate->set_declared_short_name(name);
}
void detail::TypeRelationship::reset_relationship(bool keep_element) {
    drop(*this, target_element_, &target_element_link_, keep_element);
}
Element* detail::TypeRelationship::related_element() const noexcept { return target_element_; }

void detail::DeclarationRelationship::set_related_element(Element& element, ReferenceInfo reference,
                                                          RelatedElementOptions options) {
    if (!is<Type>(element)) [[unlikely]]
        ::radude::contract_failure_with_message("Postcondition failed: target", std::source_location::current(), "Expected a Type related element!");
    if (options.owned != 0 && element.type_id() != Types::Feature) [[unlikely]]
        ::radude::contract_failure_with_message("Postcondition failed: target->type_id() == Types::Feature", std::source_location::current(),
                                 "Owned declaration relationship types can only be Features!");
    if (options.owned == 0) expect_alive(*this);
    hold(*this, target_element_, &target_element_link_, element, reference, options, options.owned != 0);
}
void detail::DeclarationRelationship::reset_relationship(bool keep_element) {
    drop(*this, target_element_, &target_element_link_, keep_element);
}
Element* detail::DeclarationRelationship::related_element() const noexcept { return target_element_; }

RelationshipEnd Relationship::source() const noexcept {
    Element* owner = parent();
    if (const auto* dependency = as<Dependency>(this)) return RelationshipEnd(dependency->client().elements());
    if (is<Membership>(this)) return RelationshipEnd(is<Namespace>(owner) ? owner : nullptr);
    if (const auto* relationship = as<detail::TypeRelationship>(this))
        return RelationshipEnd(relationship->source_or_owner());
    if (const auto* annotation = as<Annotation>(this)) return RelationshipEnd(annotation->annotating_element());
    return RelationshipEnd(owner);  // imports and declaration relationships
}

RelationshipEnd Relationship::target() const noexcept {
    if (const auto* dependency = as<Dependency>(this)) return RelationshipEnd(dependency->supplier().elements());
    if (const auto* annotation = as<Annotation>(this)) return RelationshipEnd(annotation->annotated_element());
    if (const auto* relationship = as<detail::TypeRelationship>(this))
        return RelationshipEnd(relationship->target_element());
    return RelationshipEnd(related_element());
}

void InstantiationMixin::set_instantiated_type(Element& holder, Type* type) noexcept {
    detail::drop_type_reference(holder, instantiated_type_);
    if (type != nullptr && &type->document_ref() != &holder.document_ref()) type->document_ref().inc_ref();
    instantiated_type_ = type;
}

}  // namespace radude::sysml
