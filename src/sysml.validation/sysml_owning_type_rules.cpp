// Where the special memberships and nodes of the systems language may stand:
// control nodes in actions, state subactions in states, transition features
// in transitions, subjects, actors, stakeholders, constraints and objectives
// in requirements and cases, exposes and view renderings in views.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

namespace radude::sysml::rules {

namespace {

const RuleKinds& requirement_kinds() {
    static const RuleKinds kinds = kinds_of<RequirementDefinition>() | kinds_of<RequirementUsage>();
    return kinds;
}
const RuleKinds& case_kinds() {
    static const RuleKinds kinds = kinds_of<CaseDefinition>() | kinds_of<CaseUsage>();
    return kinds;
}
const RuleKinds& requirement_or_case_kinds() {
    static const RuleKinds kinds = requirement_kinds() | case_kinds();
    return kinds;
}

}  // namespace

#define RADUDE_OWNING_TYPE_RULE(Rule, Class, code, owners, message)                         \
    RuleDescriptor Rule::descriptor() { return make_descriptor(code, documentation(code)); } \
    void Rule::check(const Class& element, RuleContext& context) const {                    \
        check_owning_type(element, owners, context, message);                                \
    }

RADUDE_OWNING_TYPE_RULE(ControlNodeOwningType, ControlNode, "control-node-owning-type",
                        kinds_of<ActionUsage>() | kinds_of<ActionDefinition>(),
                        "Control node must be owned by an action definition or action usage")
RADUDE_OWNING_TYPE_RULE(StateSubactionMembershipOwningType, StateSubactionMembership,
                        "state-subaction-membership-owning-type",
                        exactly<StateDefinition>() | exactly<StateUsage>() | exactly<ExhibitStateUsage>(),
                        "State subaction membership must be owned by a state definition or state usage")
RADUDE_OWNING_TYPE_RULE(TransitionFeatureMembershipOwningType, TransitionFeatureMembership,
                        "transition-feature-membership-owning-type", exactly<TransitionUsage>(),
                        "Transition feature membership must be owned by a transition usage")
RADUDE_OWNING_TYPE_RULE(ActorMembershipOwningType, ActorMembership, "actor-membership-owning-type",
                        requirement_or_case_kinds(), "Actor membership must be owned by a requirement or a case")
RADUDE_OWNING_TYPE_RULE(RequirementConstraintMembershipOwningType, RequirementConstraintMembership,
                        "requirement-constraint-membership-owning-type", requirement_kinds(),
                        "Requirement constraint membership must be owned by a requirement")
RADUDE_OWNING_TYPE_RULE(SubjectMembershipOwningType, SubjectMembership, "subject-membership-owning-type",
                        requirement_or_case_kinds(), "Subject membership must be owned by a requirement or a case")
RADUDE_OWNING_TYPE_RULE(StakeholderMembershipOwningType, StakeholderMembership,
                        "stakeholder-membership-owning-type", requirement_kinds(),
                        "Stakeholder membership must be owned by a requirement")
RADUDE_OWNING_TYPE_RULE(ObjectiveMembershipOwningType, ObjectiveMembership, "objective-membership-owning-type",
                        case_kinds(), "Objective membership must be owned by a case")
RADUDE_OWNING_TYPE_RULE(ExposeOwningNamespace, Expose, "expose-owning-namespace", exactly<ViewUsage>(),
                        "Expose must be owned by a view usage")

#undef RADUDE_OWNING_TYPE_RULE

RuleDescriptor RequirementVerificationMembershipOwningType::descriptor() {
    return make_descriptor("requirement-verification-membership-owning-type",
                           documentation("requirement-verification-membership-owning-type"));
}

void RequirementVerificationMembershipOwningType::check(const RequirementVerificationMembership& membership,
                                                        RuleContext& context) const {
    const Element* owner = membership.parent();
    if (is<RequirementUsage>(owner) && owner->parent() != nullptr &&
        owner->parent()->type_id() == Types::ObjectiveMembership)
        return;
    context.report(at_node(membership), "A requirement verification must be owned by an objective requirement usage");
}

RuleDescriptor ViewRenderingMembershipOwningType::descriptor() {
    return make_descriptor("view-rendering-membership-owning-type",
                           documentation("view-rendering-membership-owning-type"));
}

void ViewRenderingMembershipOwningType::check(const ViewRenderingMembership& membership, RuleContext& context) const {
    const Element* owner = membership.parent();
    if (!is<Type>(owner)) return;
    if (owner->type_id() == Types::ViewUsage || owner->type_id() == Types::ViewDefinition) return;
    context.report(at_node(membership),
                   "The owning type of a view rendering membership must be a view definition or a view usage");
}

RuleDescriptor FlowEndOwningType::descriptor() {
    return make_descriptor("flow-end-owning-type", documentation("flow-end-owning-type"));
}

void FlowEndOwningType::check(const FlowEnd& end, RuleContext& context) const {
    static const RuleKinds flows = kinds_of<Flow>() | kinds_of<FlowUsage>();
    check_owning_type(end, flows, context, "Flow end must be owned by a flow");
}

}  // namespace radude::sysml::rules
