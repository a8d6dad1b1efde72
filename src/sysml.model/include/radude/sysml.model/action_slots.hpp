#pragma once
// What the fixed slots of send, terminate and transition usages and the
// satisfaction subject of satisfy-requirement usages mean: arguments found
// in a slot or by position, a transition's target, and the feature that
// satisfies a requirement.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <span>

namespace radude::sysml {

/// The value bound to the n-th input parameter of the usage's body (a
/// parameter membership always counts, another feature membership only when
/// its feature is in or inout), none when fewer count.
Expression* positional_argument(const Namespace& usage, std::size_t n) noexcept;

Expression* payload_argument(const SendActionUsage& send) noexcept;
Expression* sender_argument(const SendActionUsage& send) noexcept;
Expression* receiver_argument(const SendActionUsage& send) noexcept;
/// The value bound to the parameter in the slot; no positional fallback.
Expression* terminated_occurrence_argument(const TerminateActionUsage& terminate) noexcept;

/// The source membership's member element, without the chain reduction.
Element* transition_source_element(const TransitionUsage& transition) noexcept;
bool has_neither_source_nor_guard(const TransitionUsage& transition) noexcept;
/// The feature referenced by the second end of the transition's succession
/// that references one, when it is an action usage.
ActionUsage* transition_target(const TransitionUsage& transition) noexcept;

/// The element a feature reference expression names: the member of its
/// first alias membership, else its first owned feature.
Element* feature_reference_referent(const Namespace& expression) noexcept;
/// The referent of the `by` subject's value, none without one.
Element* satisfaction_subject_referent(const SatisfyRequirementUsage& usage) noexcept;
/// The `by` subject, else the feature bound to the requirement's subject
/// parameter by one of the usage's binding connectors.
Element* satisfying_feature(const SatisfyRequirementUsage& usage) noexcept;
/// The subject's feature reference expression, created with what is missing.
FeatureReferenceExpression& satisfaction_subject_expression(SatisfyRequirementUsage& usage);
/// Makes `element` the subject through an alias membership of the expression.
Membership& set_satisfaction_subject(SatisfyRequirementUsage& usage, Element& element);
/// Removes the subject and what it owns.
void clear_satisfaction_subject(SatisfyRequirementUsage& usage);
/// Makes the chain of `features`, in order, the subject; returns the owning
/// membership of the chain feature.
OwningMembership& set_satisfaction_subject_chain(SatisfyRequirementUsage& usage, std::span<Feature* const> features);

}  // namespace radude::sysml
