#pragma once
// Implied redefinitions of inherited features: the parameters of a step or
// behaviour redefine those of the behaviour it specialises position by
// position, as do the ends of a connector or association; the result
// parameter and the objective redefine the general's. A feature that already redefines something explicitly is left
// alone, and nothing is added twice.

#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.stdlib/cached.hpp>

namespace radude::sysml {

/// Makes `feature` redefine `redefined` unless it already does; true when a
/// relationship was created.
bool add_implied_redefinition(Feature& feature, Feature& redefined);

/// Redefines the type's open ends, parameters, result, objective and view
/// rendering by those of its general types; a rendering with no general
/// rendering redefines the library view's rendering (found through `cache`
/// when given).
void redefine_inherited_features(Type& type, const stdlib::Cached* cache = nullptr);

/// Makes a flow's payload redefine the payload of each general flow that has
/// one; nothing for a flow without a payload or a type that is not a flow.
void redefine_flow_payload(Type& flow);
/// Makes the open entry, do and exit actions of a state redefine the action
/// of the same kind of each general state; nothing for other kinds.
void redefine_state_actions(Type& state);
/// Makes the trigger, guard and effect of a transition redefine those of
/// each general transition; nothing for other kinds.
void redefine_transition_features(Type& transition);

/// The arguments of an invocation or constructor (the feature's owned
/// parameters) redefine the public features of the type, in order; nothing
/// when the first argument redefines something already.
void redefine_ctor_args(const Type& type, Feature& feature);
/// The arguments of an invocation of something other than a function, and
/// those of a constructor's result, redefine the invoked type's public
/// features in order.
void redefine_invocation_arguments(Expression& expression);

/// The type operand of a classification test (`istype`, `hastype`, `@`,
/// `@@`) redefines that of each general classification test.
void redefine_classification_operands(Expression& expression);

}  // namespace radude::sysml
