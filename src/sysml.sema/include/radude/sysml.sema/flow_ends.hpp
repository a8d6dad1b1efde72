#pragma once
// Completing what a connection leaves implicit: flow ends take the place of
// the transfer's source output and target input and point their features out
// of the first end and into the others; a transition's accept action, effect
// and link stand for the library transition action's; its payload parameter
// subsets the accept action's payload; a for loop's variable is protected,
// takes the place of the library loop's variable and ranges over the loop's
// sequence.

#include "radude/sysml.sema/implicit_specializations.hpp"

#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.stdlib/cached.hpp>

namespace radude::sysml {

/// Makes the feature redefine the library feature of its kind and `role`;
/// reports a missing or unfit library element.
void redefine_library_feature(Feature& feature, stdlib::ImplicitSpecializationKind role, const stdlib::Cached& cache,
                              const SemaDiagnostic& report);

/// The trigger, effect and link of a transition redefine the library's; its
/// payload parameter subsets the chain of the trigger and the trigger's payload.
void add_transition_specializations(TransitionUsage& transition, const stdlib::Cached& cache,
                                    const SemaDiagnostic& report);

/// The loop variable of a for loop: protected, redefining the library
/// loop's variable and subsetting the sequence parameter.
void complete_loop_variable(ForLoopActionUsage& loop, const stdlib::Cached& cache, const SemaDiagnostic& report);

/// The flow ends of a flow (or flow usage): in a feature, the first end's
/// feature that redefines nothing redefines that feature; the first end's feature points
/// out, the others' in; an end without a subsetting of its own subsets the
/// feature owning what its feature redefines; the first two ends redefine
/// the transfer's source output and target input.
void complete_flow_ends(Type& flow, const stdlib::Cached& cache, const SemaDiagnostic& report);

}  // namespace radude::sysml
