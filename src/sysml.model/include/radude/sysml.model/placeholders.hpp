#pragma once
// Placeholder elements: a relationship end that must hold an element but has
// none yet (an unresolved or vanished reference) points at one of six
// free-standing elements of one process-wide placeholder document.

#include "radude/sysml.model/element.hpp"

namespace radude::sysml {

class GeneratedDocument;

/// The placeholder document, built on first use and kept until process exit.
GeneratedDocument& placeholder_document();
/// True when the element belongs to the placeholder document.
bool is_placeholder(const Element& element) noexcept;

Element& placeholder_element_reference();
Namespace& placeholder_namespace_reference();
Type& placeholder_type_reference();
Classifier& placeholder_classifier_reference();
Feature& placeholder_feature_reference();
Metaclass& placeholder_metaclass_reference();
Membership& placeholder_membership_reference();
ConjugatedPortDefinition& placeholder_conjugated_port_definition_reference();

/// The placeholder for an end whose declared kind is `kind`.
Element& select_placeholder_reference(Types kind);

}  // namespace radude::sysml
