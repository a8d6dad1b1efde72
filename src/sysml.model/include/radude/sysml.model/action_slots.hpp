#pragma once
// What the fixed slots of send, terminate and transition usages and the
// satisfaction subject of satisfy-requirement usages mean: arguments found
// in a slot or by position, a transition's target, and the feature that
// satisfies a requirement.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <cstdint>
#include <optional>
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

/// The value bound to the reference usage held by a parameter slot (the
/// slot's relationship, null when empty); none without a value. A filled
/// slot whose element is no reference usage is a contract failure.
Expression* slot_argument(const Relationship* slot);
/// The arguments of an accept action: the values of its payload and receiver parameters.
Expression* payload_argument(const AcceptActionUsage& accept);
Expression* receiver_argument(const AcceptActionUsage& accept);
/// The arguments of an assignment: the values of its target and value parameters.
Expression* target_argument(const AssignmentActionUsage& assignment);
/// The assigned value: the value of the value parameter (not the usage's
/// own feature value, which `Feature::value_expression` reads).
Expression* value_expression(const AssignmentActionUsage& assignment);
/// The sequence a for loop iterates: the value of its sequence parameter
/// when that is exactly a reference usage.
Expression* seq_argument(const ForLoopActionUsage& loop) noexcept;

/// The transition's source: the source membership's member element reduced
/// to the last feature of its chain, when that is an action usage.
ActionUsage* transition_source(const TransitionUsage& transition) noexcept;
/// The source membership's member element, without the chain reduction.
Element* transition_source_element(const TransitionUsage& transition) noexcept;
bool has_neither_source_nor_guard(const TransitionUsage& transition) noexcept;
/// Makes the source slot's membership refer to `source` (with the name id and
/// reference id of the reference that named it), creating the membership
/// when the slot is empty; returns the membership.
Membership& set_transition_source(TransitionUsage& transition, Element& source, std::uint8_t name_id = 1,
                                  std::optional<std::uint32_t> reference = std::nullopt);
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
