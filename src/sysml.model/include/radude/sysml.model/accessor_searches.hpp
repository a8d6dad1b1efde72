#pragma once
// Metaclass accessors that search rather than filter a membership view:
// annotations of annotating elements, multiplicity bounds, flow payload
// types and subject parameters.

#include "radude/sysml.model/accessor_views.hpp"

#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace radude::sysml {

/// The annotation the element is owned by when its parent is one; else the
/// annotations of its `about` list.
std::vector<Annotation*> annotations(const Element& annotating);
/// The elements of the `about` list (not for documentation and textual
/// representations); else the owner when it is a namespace or relationship.
std::vector<Element*> annotated_elements(const Element& annotating);

/// The relationship column of the element's `about` list (empty for elements
/// without one).
std::span<Element* const> owned_annotating_relationship(const Element& annotating) noexcept;
/// The element's parent when it is an annotation, else none.
Annotation* owning_annotating_relationship(const Element& annotating) noexcept;

/// Stores `membership`, owning `conjugated`, in the port definition's
/// conjugated-port-definition slot, first making sure the conjugated
/// definition's heritage holds a port conjugation targeting the port
/// definition. A conjugated port definition refuses (false).
bool set_conjugated_port_definition(PortDefinition& port, OwningMembership& membership,
                                    ConjugatedPortDefinition& conjugated);

/// The bounds of a range: a range operator's first two arguments (one
/// argument is the upper bound alone), any other expression is the upper
/// bound. Each side is none when absent.
std::pair<Expression*, Expression*> multiplicity_bounds(const MultiplicityRange& range) noexcept;
Expression* lower_bound(const MultiplicityRange& range) noexcept;
Expression* upper_bound(const MultiplicityRange& range) noexcept;

/// The classifiers typing a flow's payload feature; empty without payload.
/// A payload slot holding anything but a payload feature is a contract failure.
TypesView<Classifier, Classifier> payload_type(const Element& flow);

/// The subject parameter of a requirement or case: a satisfy-requirement
/// usage's subject slot; else the member of the first subject membership of
/// the element's own list, then of its general types in heritage order.
Usage* subject_parameter(const Element& element);

/// The bodies of the documentation comments written in the element's own
/// body, in order (a requirement's text).
std::vector<std::string_view> text(const Namespace& element);

/// The stakeholder parameters (own and inherited) of each concern the
/// viewpoint frames, concern by concern.
std::vector<PartUsage*> viewpoint_stakeholders(const Namespace& viewpoint);

/// The first owned feature of the flow's end at `index` (0: the source
/// output, 1: the target input); none without that end or feature.
Feature* flow_end_feature(const Namespace& flow, std::size_t index);
inline Feature* source_output_feature(const Namespace& flow) { return flow_end_feature(flow, 0); }
inline Feature* target_input_feature(const Namespace& flow) { return flow_end_feature(flow, 1); }

/// The type's multiplicity when it is exactly a multiplicity range.
MultiplicityRange* declared_multiplicity(const Type& type) noexcept;

/// The requirements the case's objective verifies; empty without objective.
std::vector<RequirementUsage*> case_verified_requirements(const Namespace& verification_case);

/// A requirement's id: its declared short name; setting it sets that name.
std::optional<StringID> req_id(const Element& requirement) noexcept;
void set_req_id(Element& requirement, StringID id);

/// The type an instantiation expression instantiates: the resolved function
/// of an operator or trigger invocation expression; for the others the
/// element of the first body row whose relationship is exactly a
/// `Membership`, `OwningMembership`, `ElementFilterMembership`,
/// `FeatureValue` or `VariantMembership`, when that is a type.
Type* instantiated_type(const InstantiationExpression& expression) noexcept;
/// The relationship of that first row, none without one.
Membership* instantiated_type_membership(const InstantiationExpression& expression);

/// The use case an include usage includes: the usage itself without a
/// reference subsetting, else the referenced feature (the end of its chain),
/// kept only when it is exactly a use case or include use case usage.
UseCaseUsage* use_case_included(const IncludeUseCaseUsage& include) noexcept;

/// The steps of the transition performance a succession belongs to. Kept
/// for scripts written against an earlier release of the language.
struct SuccessionSteps {
    Element* transition_step = nullptr;
    Element* trigger_step = nullptr;
    Expression* guard_expression = nullptr;
    Element* effect_step = nullptr;
};
/// The succession's owner when it is a step-like element that specializes
/// the library's transition performance; the trigger, guard and effect are
/// its owned features at positions 1, 2 and 3 when of the expected classes.
SuccessionSteps succession_steps(const Element& succession);

}  // namespace radude::sysml
