// Children a relationship owns in its own body: appending, reading and removal.

#include "radude/sysml.model/relationship_children.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/visitors.hpp"

#include <algorithm>
#include <array>

namespace radude::sysml {

namespace {

constexpr std::array kNotOwnable{
    Types::Element, Types::Relationship, Types::Membership, Types::OwningMembership, Types::Import,
    Types::AnnotatingElement, Types::Comment, Types::Documentation, Types::Annotation,
    Types::TextualRepresentation, Types::NamespaceImport, Types::MembershipImport, Types::FeatureMembership,
    Types::FeatureChaining, Types::Intersecting, Types::Unioning, Types::Differencing,
    Types::EndFeatureMembership, Types::ElementFilterMembership, Types::ParameterMembership, Types::FeatureValue,
    Types::ResultExpressionMembership, Types::ReturnParameterMembership, Types::VariantMembership,
    Types::RequirementConstraintMembership, Types::RequirementVerificationMembership,
    Types::FramedConcernMembership, Types::SubjectMembership, Types::ActorMembership,
    Types::StakeholderMembership, Types::Expose, Types::MembershipExpose, Types::NamespaceExpose,
    Types::ViewRenderingMembership, Types::ObjectiveMembership, Types::StateSubactionMembership,
    Types::TransitionFeatureMembership};

constexpr std::array kAnnotating{Types::AnnotatingElement, Types::Comment,       Types::Documentation,
                                 Types::TextualRepresentation, Types::MetadataFeature, Types::MetadataUsage};

Element& not_null(Element* element, const char* what) {
    if (element == nullptr) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: element != nullptr", std::source_location::current(), what);
    return *element;
}

/// Clears the child's parent and owner words, telling it about each change.
void detach(Relationship& relationship, Element& child) {
    Element* old_owner = child.owner_link();
    detail::ElementAccess::set_parent(child, nullptr);
    child.on_parent_changed(&relationship, nullptr);
    if (old_owner != nullptr) {
        detail::ElementAccess::set_owner(child, nullptr);
        child.on_owner_changed(&relationship, nullptr, old_owner, nullptr);
    }
}

}  // namespace

RelationshipChildren::RelationshipChildren(Relationship& relationship, ElementKindList* list) noexcept
    : relationship_(&relationship), list_(list) {}

RelationshipChildren RelationshipChildren::of(Relationship& relationship) noexcept {
    ElementKindList* list = nullptr;
    if (auto* membership = as<Membership>(&relationship))
        list = &membership->owned_related_elements();
    else if (auto* import = as<Import>(&relationship))
        list = &import->owned_related_elements();
    else if (auto* dependency = as<Dependency>(&relationship))
        list = &dependency->owned_related_elements();
    else if (auto* type_relationship = as<detail::TypeRelationship>(&relationship))
        list = &type_relationship->owned_related_elements();
    return {relationship, list};
}

bool RelationshipChildren::check_element_type_is_valid(Types kind) noexcept {
    if (static_cast<std::size_t>(kind) >= kind_count) return false;
    return std::find(kNotOwnable.begin(), kNotOwnable.end(), kind) == kNotOwnable.end();
}

bool RelationshipChildren::check_annotating_element_type_is_valid(Types kind) noexcept {
    return std::find(kAnnotating.begin(), kAnnotating.end(), kind) != kAnnotating.end();
}

std::span<Types> RelationshipChildren::kinds() const noexcept {
    return list_ != nullptr ? list_->kinds() : std::span<Types>{};
}

std::span<Element* const> RelationshipChildren::elements() const noexcept {
    return list_ != nullptr ? list_->elements() : std::span<Element* const>{};
}

TypedRef RelationshipChildren::at(std::uint32_t index) const {
    if (index >= size()) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: i < size()", std::source_location::current(),
                                                "Index {} is out of bounds for size {}", index, size());
    return {kinds()[index], elements()[index]};
}

std::optional<TypedRef> RelationshipChildren::try_at(std::uint32_t index) const noexcept {
    if (index >= size()) return std::nullopt;
    return TypedRef{kinds()[index], elements()[index]};
}

ElementKindList& RelationshipChildren::writable_list() const {
    if (list_ == nullptr) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: list != nullptr", std::source_location::current(),
                                                "{} keeps no owned related elements", relationship_->type_id());
    return *list_;
}

TypedRef RelationshipChildren::push_related_unchecked(Element* element) {
    Element& child = not_null(element, "A relationship child must not be null");
    ElementKindList& list = writable_list();
    list.push_back(child, &relationship_->document_ref().memory_resource());
    Element::take_ownership(*relationship_, child, relationship_);
    relationship_->owned_related_element_added(child);
    return {child.type_id(), &child};
}

TypedRef RelationshipChildren::emplace_related_unchecked(Types kind) {
    return push_related_unchecked(&relationship_->document_ref().make_element(kind));
}

TypedRef RelationshipChildren::push_related(Element* element) {
    Element& child = not_null(element, "A relationship child must not be null");
    RADUDE_PRECONDITION(RelationshipChildren::check_element_type_is_valid(child.type_id()),
                         "Invalid relationship owned related element type {}", child.type_id());
    return push_related_unchecked(&child);
}

TypedRef RelationshipChildren::emplace_related(Types kind) {
    RADUDE_PRECONDITION(RelationshipChildren::check_element_type_is_valid(kind),
                         "Invalid relationship owned related element type {}", kind);
    return emplace_related_unchecked(kind);
}

AnnotatingRef RelationshipChildren::push_annotation(Annotation& annotation, Element* element) {
    Element& annotating = not_null(element, "An annotating element must not be null");
    push_related_unchecked(&annotation);
    annotation.set_related_element(annotating, std::nullopt, {1, 1});
    relationship_->on_relationship_added(annotation, &annotating);
    return {Types::Annotation, annotating.type_id(), &annotation, &annotating};
}

AnnotatingRef RelationshipChildren::push_annotating(Element* element) {
    Element& annotating = not_null(element, "An annotating element must not be null");
    auto& annotation = cast<Annotation>(relationship_->document_ref().make_element(Types::Annotation));
    return push_annotation(annotation, &annotating);
}

AnnotatingRef RelationshipChildren::emplace_annotating_unchecked(Types kind) {
    return push_annotating(&relationship_->document_ref().make_element(kind));
}

AnnotatingRef RelationshipChildren::emplace_annotating(Types kind) {
    RADUDE_PRECONDITION(RelationshipChildren::check_annotating_element_type_is_valid(kind),
                         "Invalid relationship owned annotating element type {}", kind);
    return emplace_annotating_unchecked(kind);
}

void RelationshipChildren::release(Element& child, bool keep) {
    GeneratedDocument& document = relationship_->document_ref();
    if (auto* annotation = as<Annotation>(&child)) {
        if (Element* annotating = annotation->annotating_element()) {
            relationship_->on_relationship_removed(*annotation, annotating);
            // Releases the annotating element it owns unless kept, which
            // then survives detached; the annotation itself goes back.
            annotation->reset_relationship(keep);
            detach(*relationship_, *annotation);
            relationship_->owned_related_element_removed(*annotation);
            document.release_element(*annotation);
            return;
        }
    }
    detach(*relationship_, child);
    relationship_->owned_related_element_removed(child);
    if (!keep) document.release_element(child);
}

Element* RelationshipChildren::extract_at(std::uint32_t index, bool keep) {
    if (index >= size()) return nullptr;
    Element* child = list_->elements()[index];
    release(*child, keep);
    list_->erase_at(index);
    return child;
}

std::vector<Element*> RelationshipChildren::owned_related_elements() const {
    std::vector<Element*> out;
    auto visitor = typed_ref_visitor<Element>([&](Element& element) {
        if (!is<Annotation>(element)) out.push_back(&element);
        return false;
    });
    relationship_->do_visit(visitor);
    return out;
}

bool RelationshipChildren::erase_at(std::uint32_t index) { return extract_at(index, false) != nullptr; }

Element* RelationshipChildren::extract(Element& child, bool keep) {
    auto children = elements();
    auto found = std::find(children.begin(), children.end(), &child);
    if (found == children.end()) return nullptr;
    list_->erase_at(static_cast<std::uint32_t>(found - children.begin()));
    release(child, keep);
    return &child;
}

bool RelationshipChildren::erase(Element& child) { return extract(child, false) != nullptr; }

void RelationshipChildren::clear() {
    for (Element* child : elements()) release(*child, false);
    if (list_ != nullptr) list_->clear();
}

}  // namespace radude::sysml
