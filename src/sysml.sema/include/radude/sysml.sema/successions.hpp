#pragma once
// What a succession or transition leaves to its context: a succession
// written with its target only starts from the feature declared before it
// and an end without a feature points at the feature declared after it; a
// transition without a source starts from the feature declared before it
// and gets its first parameter and link; a succession leaving a decision or
// entering a merge node specialises that node's link.

#include "radude/sysml.sema/implicit_specializations.hpp"
#include "radude/sysml.sema/navigation.hpp"

#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.stdlib/cached.hpp>

namespace radude::sysml {

/// The transition's source for a transition's succession; otherwise the
/// feature declared before it.
Feature* succession_source(const Feature& feature);

/// Completes the ends of a succession usage and the source, first parameter
/// and link of a transition usage; nothing for other kinds. Runs before the
/// element's implicit supertypes, which depend on its ends and source.
void complete_connection_ends(Type& type);

/// A succession usage leaving a decision node or entering a merge node
/// specialises the node's outgoing or incoming link.
void add_control_node_specializations(Type& succession, const stdlib::Cached& cache);

}  // namespace radude::sysml
