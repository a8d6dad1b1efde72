// Structure of ports, occurrences, states, requirements, cases, views and
// flow definitions: what they may own and how many of some members.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <fmt/format.h>

#include <array>
#include <vector>

namespace radude::sysml::rules {

namespace {

// Calls `f(membership, feature)` for each own feature membership with a member feature.
template <class F>
void for_each_owned_feature(const Type& type, F&& f) {
    const auto& owned = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const auto* membership = as<FeatureMembership>(owned.relationships()[i]);
        if (membership == nullptr) continue;
        if (const auto* feature = as<Feature>(membership->member_element())) f(*membership, *feature);
    }
}

void check_port_owned_usages(const Type& port, RuleContext& context, std::string_view message) {
    for_each_owned_feature(port, [&](const FeatureMembership&, const Feature& feature) {
        if (!is<Usage>(feature) || is<PortUsage>(feature) || !feature.is_composite()) return;
        context.report(at_node(feature), "{}", message);
    });
}

void check_parallel_subactions(const Type& state, bool parallel, RuleContext& context) {
    if (!parallel) return;
    // A succession flow is a flow, not a succession, so it is listed itself.
    static const RuleKinds successions = kinds_of<Succession>() | exactly<SuccessionFlow>() |
                                         kinds_of<SuccessionAsUsage>() | kinds_of<SuccessionFlowUsage>() |
                                         exactly<TransitionUsage>();
    for_each_owned_feature(state, [&](const FeatureMembership&, const Feature& feature) {
        if (!successions.test(static_cast<std::size_t>(feature.type_id()))) return;
        context.report(at_node(feature), "A parallel state cannot have successions or transitions");
    });
}

void check_state_subaction_kinds(const Type& state, RuleContext& context) {
    std::array<const Element*, 3> slots{};
    constexpr std::array<std::string_view, 3> names{"entry", "do", "exit"};
    const auto& owned = state.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        if (owned.relationship_types()[i] != Types::StateSubactionMembership) continue;
        const auto* membership = static_cast<const StateSubactionMembership*>(owned.relationships()[i]);
        std::size_t slot = 0;
        if (membership->kind() == StateSubactionKind::Do) slot = 1;
        if (membership->kind() == StateSubactionKind::Exit) slot = 2;
        if (slots[slot] == nullptr) {
            slots[slot] = membership;
            continue;
        }
        DiagnosticArgs args = at_node(*membership);
        args.related_information.push_back(
            note_at(*slots[slot], fmt::format("'{}' action already declared here", names[slot])));
        context.report(std::move(args), "A state may have at most one '{}' action", names[slot]);
    }
}

void check_membership_is_composite(const Membership& membership, RuleContext& context, std::string_view message) {
    const auto* feature = as<Feature>(membership.member_element());
    if (feature != nullptr && feature->is_composite()) return;
    context.report(at_node(membership), "{}", message);
}

void check_only_one(const Type& element, Types kind, std::string_view noun, std::string_view message,
                    RuleContext& context, const Element* first = nullptr) {
    RuleKinds kinds;
    kinds.set(static_cast<std::size_t>(kind));
    report_duplicate_relationships(element.owned_relationship_list(), context, message, noun, kinds, first);
}

void check_only_one_subject(const Type& element, RuleContext& context, std::string_view message) {
    const Element* first = nullptr;
    if (const auto* satisfy = as<SatisfyRequirementUsage>(&element)) first = satisfy->satisfaction_subject_member();
    check_only_one(element, Types::SubjectMembership, "subject", message, context, first);
}

// The end features a type owns, in order.
std::vector<const Feature*> owned_end_features(const Type& type) {
    std::vector<const Feature*> ends;
    for_each_owned_feature(type, [&](const FeatureMembership&, const Feature& feature) {
        if (feature.is_end()) ends.push_back(&feature);
    });
    return ends;
}

}  // namespace

#define RADUDE_RULE(Rule, Class, code)                                                       \
    RuleDescriptor Rule::descriptor() { return make_descriptor(code, documentation(code)); } \
    void Rule::check(const Class& element, RuleContext& context) const

RADUDE_RULE(PortDefinitionOwnedUsagesNotComposite, PortDefinition, "port-definition-owned-usages-not-composite") {
    check_port_owned_usages(element, context, "Owned usages of a port definition other than ports must be referential");
}
RADUDE_RULE(PortUsageNestedUsagesNotComposite, PortUsage, "port-usage-nested-usages-not-composite") {
    check_port_owned_usages(element, context, "Owned usages of a port usage other than ports must be referential");
}
RADUDE_RULE(OccurrenceUsagePortionKind, OccurrenceUsage, "occurrence-usage-portion-kind") {
    if (!element.portion_kind()) return;
    static const RuleKinds owners = kinds_of<OccurrenceUsage>() | kinds_of<OccurrenceDefinition>();
    const Type* owner = is<FeatureMembership>(element.parent()) ? element.owning_type() : nullptr;
    if (owner != nullptr && owners.test(static_cast<std::size_t>(owner->type_id()))) return;
    context.report(at_field(element, "portion_kind"), "Portion occurrence must be owned an occurrence definition or usage");
}
RADUDE_RULE(StateDefinitionParallelSubactions, StateDefinition, "state-definition-parallel-subactions") {
    check_parallel_subactions(element, element.is_parallel(), context);
}
RADUDE_RULE(StateDefinitionStateSubactionKind, StateDefinition, "state-definition-state-subaction-kind") {
    check_state_subaction_kinds(element, context);
}
RADUDE_RULE(StateUsageParallelSubactions, StateUsage, "state-usage-parallel-subactions") {
    check_parallel_subactions(element, element.is_parallel(), context);
}
RADUDE_RULE(StateUsageStateSubactionKind, StateUsage, "state-usage-state-subaction-kind") {
    check_state_subaction_kinds(element, context);
}
RADUDE_RULE(TransitionFeatureMembershipEffectAction, TransitionFeatureMembership,
            "transition-feature-membership-effect-action") {
    if (element.kind() != TransitionFeatureKind::Effect) return;
    if (is<ActionUsage>(element.member_element())) return;
    context.report(at_node(element), "Transition effect must be an action usage");
}
RADUDE_RULE(TransitionFeatureMembershipTriggerAction, TransitionFeatureMembership,
            "transition-feature-membership-trigger-action") {
    if (element.kind() != TransitionFeatureKind::Trigger) return;
    const Element* feature = element.member_element();
    if (feature != nullptr && feature->type_id() == Types::AcceptActionUsage) return;
    context.report(at_node(element), "Transition trigger must be an accept action usage");
}
RADUDE_RULE(RequirementConstraintMembershipIsComposite, RequirementConstraintMembership,
            "requirement-constraint-membership-is-composite") {
    check_membership_is_composite(element, context, "A requirement constraint must be composite");
}
RADUDE_RULE(RequirementDefinitionOnlyOneSubject, RequirementDefinition, "requirement-definition-only-one-subject") {
    check_only_one_subject(element, context, "Requirements may own at most one subject");
}
RADUDE_RULE(RequirementUsageOnlyOneSubject, RequirementUsage, "requirement-usage-only-one-subject") {
    check_only_one_subject(element, context, "Requirements may own at most one subject");
}
RADUDE_RULE(CaseDefinitionOnlyOneObjective, CaseDefinition, "case-definition-only-one-objective") {
    check_only_one(element, Types::ObjectiveMembership, "objective", "A case may own at most one objective", context);
}
RADUDE_RULE(CaseDefinitionOnlyOneSubject, CaseDefinition, "case-definition-only-one-subject") {
    check_only_one_subject(element, context, "A case may own at most one subject");
}
RADUDE_RULE(CaseUsageOnlyOneObjective, CaseUsage, "case-usage-only-one-objective") {
    check_only_one(element, Types::ObjectiveMembership, "objective", "A case may own at most one objective", context);
}
RADUDE_RULE(CaseUsageOnlyOneSubject, CaseUsage, "case-usage-only-one-subject") {
    check_only_one_subject(element, context, "A case may own at most one subject");
}
RADUDE_RULE(ObjectiveMembershipIsComposite, ObjectiveMembership, "objective-membership-is-composite") {
    check_membership_is_composite(element, context, "An objective must be composite");
}
RADUDE_RULE(ViewDefinitionOnlyOneViewRendering, ViewDefinition, "view-definition-only-one-view-rendering") {
    check_only_one(element, Types::ViewRenderingMembership, "view rendering",
                   "A view definition may have at most one view rendering", context);
}
RADUDE_RULE(ViewUsageOnlyOneViewRendering, ViewUsage, "view-usage-only-one-view-rendering") {
    check_only_one(element, Types::ViewRenderingMembership, "view rendering",
                   "A view usage may have at most one view rendering", context);
}
RADUDE_RULE(FlowDefinitionConnectionEnds, FlowDefinition, "flow-definition-connection-ends") {
    std::vector<const Feature*> ends = owned_end_features(element);
    auto stream = heritage_stream(element, HeritageOptions{true, true, true});
    while (auto entry = stream.next()) {
        if (entry->target == nullptr || is_placeholder(*entry->target)) continue;
        const auto inherited = owned_end_features(*entry->target);
        for (std::size_t i = 0; i < inherited.size(); ++i)
            if (ends.size() <= i) ends.push_back(inherited[i]);
    }
    if (ends.size() <= 2) return;
    DiagnosticArgs args = at_node(element);
    for (std::size_t i = 2; i < ends.size(); ++i) {
        const bool owned = owner_of(*ends[i]) == &element;
        args.related_information.push_back(
            note_at(*ends[i], fmt::format("Extraneous {} end feature declared here", owned ? "owned" : "inherited")));
    }
    context.report(std::move(args), "Flow definition may have at most two end features");
}

#undef RADUDE_RULE

RuleDescriptor UsageFeatureTyping::descriptor() {
    return make_descriptor("usage-feature-typing", documentation("usage-feature-typing"));
}

void UsageFeatureTyping::check(const FeatureTyping& typing, RuleContext& context) const {
    if (typing.is_implied()) return;
    const Type* type = typing.type();
    if (type == nullptr || is_placeholder(*type) || is<Classifier>(*type)) return;
    if (const auto* feature = as<Feature>(typing.parent()); feature != nullptr && is<OperatorExpression>(feature->owning_type()))
        return;
    context.report(at_field(typing, "target", severity), "Usages should only be typed by Classifiers");
}

}  // namespace radude::sysml::rules
