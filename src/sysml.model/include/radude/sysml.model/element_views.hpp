#pragma once
// The views every element offers over what it owns: its owned relationships,
// its owned annotations, and the documentation and textual representations
// written in its body.

#include "radude/sysml.model/views.hpp"

namespace radude::sysml {

using OwnedRelationshipView =
    Visitable<Relationship, Element, filters::PairRelationship, projections::Identity, Relationship>;
using OwnedAnnotationView = Visitable<Annotation, Element, filters::PairRelationship, projections::Identity, Annotation>;
using DocumentationView = Visitable<Relationship, Documentation>;
using TextualRepresentationView = Visitable<Relationship, TextualRepresentation>;

namespace detail {
/// A traversal variant that walks nothing.
inline constexpr std::uint32_t empty_walk = 6;
}  // namespace detail

/// Every relationship the element owns; an owning membership reports none
/// (what it owns is its member, not a relationship of its own).
inline OwnedRelationshipView owned_relationship(const Element& element) {
    return {element, is<OwningMembership>(element) ? detail::empty_walk : 0u};
}

/// The annotations the element owns (its metadata prefixes and the comments
/// about it written in it); an annotating element owns none of its own.
inline OwnedAnnotationView owned_annotation(const Element& element) {
    bool annotating = is_any<AnnotatingElement, MetadataFeature, MetadataUsage>(element);
    return {element, annotating ? detail::empty_walk : 1u};
}

/// The documentation comments written in the element's body.
inline DocumentationView documentation(const Element& element) { return {element, 2}; }

/// The textual representations written in the element's body.
inline TextualRepresentationView textual_representation(const Element& element) { return {element, 2}; }

}  // namespace radude::sysml
