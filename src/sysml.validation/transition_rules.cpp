// Transitions: their guards are Boolean, they have the parameters the
// notation gives them, their succession leads to an action, and a transition
// with an accepter leaves a state.

#include "documentation.hpp"
#include "library_types.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.sema/operator_typing.hpp>

#include <fmt/format.h>

#include <string_view>
#include <vector>

namespace radude::sysml::rules {

namespace {

// Calls `f(referenced)` for the feature that each end of the succession
// references, in order, until `f` returns false. A transition's succession
// declares its target end; its source is the transition's own.
template <class F>
void for_each_end_reference(const SuccessionAsUsage& succession, F&& f) {
    for (const GenericRelatedElements* list : {&succession.declared_ends(), &succession.owned_relationship_list()}) {
        for (Element* e : list->elements()) {
            const auto* end = as<Feature>(e);
            if (end == nullptr || !end->is_end()) continue;
            const Feature* referenced = end->referenced_feature();
            if (referenced != nullptr && !f(*referenced)) return;
        }
    }
}

// The feature a transition leaves: the one its source membership names, or,
// for the shorthand written after a state (`accept ... then ...`), the
// feature declared last before the transition in its owner, other
// transitions and successions apart (a state may have several such
// transitions one after the other).
const Element* transition_source_of(const TransitionUsage& transition) {
    if (const auto* membership = as<Membership>(transition.source_member())) return membership->member_element();
    const auto* owner = as<Namespace>(transition.owner_link());
    if (owner == nullptr) return nullptr;
    const auto& owned = owner->owned_relationship_list();
    const Element* previous = nullptr;
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const Element* member = owned.elements()[i];
        if (member == &transition) return previous;
        if (is<Feature>(member) && !is_any<TransitionUsage, SuccessionAsUsage>(*member)) previous = member;
    }
    return nullptr;
}

}  // namespace

RuleDescriptor TransitionFeatureMembershipGuardExpression::descriptor() {
    return make_descriptor("transition-feature-membership-guard-expression",
                           documentation("transition-feature-membership-guard-expression"));
}
void TransitionFeatureMembershipGuardExpression::check(const TransitionFeatureMembership& element,
                                                       RuleContext& context) const {
    if (element.kind() != TransitionFeatureKind::Guard) return;
    // The systems-language calculations and constraints are expressions too,
    // but only the core expressions carry a recorded result typing.
    const auto* expression = as<Expression>(element.member_element());
    if (expression != nullptr && !is<Usage>(*expression)) {
        const ResultTyping typing = result_typing_of(*expression);
        // Analysis leaves some resolved expressions untyped (a chain through
        // features redefined in an enclosing action, for one): only a
        // recorded result type is judged. A classification test is a Boolean
        // whatever type it tests.
        if (typing.get() == nullptr || typing.tag() == kClassificationTest) return;
        if (is_placeholder(*typing.get()) || result_is_boolean(*expression, run_library(context))) return;
    }
    context.report(at_node(element), "Transition guard must be an expression which evaluates to boolean");
}

RuleDescriptor TransitionUsageParameters::descriptor() {
    return make_descriptor("transition-usage-parameters", documentation("transition-usage-parameters"));
}
void TransitionUsageParameters::check(const TransitionUsage& element, RuleContext& context) const {
    const bool triggered = element.trigger_action_member() != nullptr;
    std::vector<std::string_view> missing;
    if (element.transition_link_source_member() == nullptr) missing.push_back("transition link source");
    if (triggered && element.payload_member() == nullptr) missing.push_back("payload");
    if (missing.empty()) return;
    context.report(at_node(element), "{}, missing: {}",
                   triggered ? "Transition usage with a trigger must have two input parameters"
                             : "Transition usage must have an input parameter",
                   fmt::join(missing, ", "));
}

RuleDescriptor TransitionUsageSuccession::descriptor() {
    return make_descriptor("transition-usage-succession", documentation("transition-usage-succession"));
}
void TransitionUsageSuccession::check(const TransitionUsage& element, RuleContext& context) const {
    const SuccessionAsUsage* succession = element.succession();
    if (succession == nullptr) {
        context.report(at_node(element), "A transition must own a succession to an action usage");
        return;
    }
    // Every end that references a feature is a target, except the source
    // end when the succession declares one too (then it comes first). An
    // unresolved reference is left to name resolution.
    std::vector<const Feature*> ends;
    for_each_end_reference(*succession, [&](const Feature& referenced) {
        ends.push_back(&referenced);
        return true;
    });
    const std::size_t first_target = ends.size() > 1 ? 1 : 0;
    bool failed = false;
    for (std::size_t i = first_target; i < ends.size() && !failed; ++i) {
        const Feature& end = feature_target(*ends[i]);
        failed = !is_placeholder(*ends[i]) && !is_placeholder(end) && !is<ActionUsage>(end);
    }
    if (!failed) return;
    DiagnosticArgs args = at_node(*succession);
    args.related_information.push_back(note_at_name(*ends[first_target], "Succession target declared here"));
    context.report(std::move(args), "A transition succession must target an action usage");
}

RuleDescriptor TransitionUsageTriggerActions::descriptor() {
    return make_descriptor("transition-usage-trigger-actions", documentation("transition-usage-trigger-actions"));
}
void TransitionUsageTriggerActions::check(const TransitionUsage& element, RuleContext& context) const {
    const Element* trigger = element.trigger_action_member();
    if (trigger == nullptr) return;
    const Element* source = transition_source_of(element);
    if (const auto* feature = as<Feature>(source)) {
        const Feature& end = feature_target(*feature);
        // An unresolved source is reported by name resolution.
        if (is_placeholder(*feature) || is_placeholder(end)) return;
        if (end.type_id() == Types::StateUsage || end.type_id() == Types::ExhibitStateUsage) return;
    }
    DiagnosticArgs args = at_node(*trigger);
    if (const Element* membership = element.source_member(); membership != nullptr && membership->cst_node().has_value())
        args.related_information.push_back(note_at(*membership, "Source declared here"));
    context.report(std::move(args), "A transition with an accepter must have a state as its source");
}

}  // namespace radude::sysml::rules
