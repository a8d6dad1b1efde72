// Usages that stand for another feature (events, performed actions,
// exhibited states, asserted constraints, satisfied requirements, included
// use cases) must reference a feature of the matching kind.

#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <fmt/format.h>

namespace radude::sysml::rules {

namespace {

// Reports `message` at the written reference of the usage's reference
// subsetting when the referenced feature (the end of its chain for a plain
// chained feature) is of no kind in `accepted`. A usage without reference
// subsetting, or whose reference (or the end of its chain) is unresolved, is
// left alone: name resolution reports that.
void check_usage_reference(const Usage& usage, RuleContext& context, const RuleKinds& accepted,
                           std::string_view message) {
    const auto& heritage = usage.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        if (heritage.relationship_types()[i] != Types::ReferenceSubsetting) continue;
        const Element* relationship = heritage.relationships()[i];
        const auto* referenced = as<Feature>(heritage.elements()[i]);
        if (relationship == nullptr || referenced == nullptr || is_placeholder(*referenced)) return;
        const Feature& target = feature_target(*referenced);
        if (is_placeholder(target)) return;
        const Types tested = referenced->type_id() == Types::Feature ? target.type_id() : referenced->type_id();
        if (accepted.test(static_cast<std::size_t>(tested))) return;
        DiagnosticArgs args = at_field(*relationship, "target");
        args.related_information.push_back(
            note_at_name(target, fmt::format("Referenced {} declared here", kind_name(target.type_id()))));
        context.report(std::move(args), "{}", message);
        return;
    }
}

}  // namespace

RuleDescriptor EventOccurrenceUsageReference::descriptor() {
    return make_descriptor("event-occurrence-usage-reference", documentation("event-occurrence-usage-reference"));
}
RuleKinds EventOccurrenceUsageReference::kinds() {
    RuleKinds set = kinds_of<EventOccurrenceUsage>();
    set &= ~(kinds_of<PerformActionUsage>() | kinds_of<IncludeUseCaseUsage>());
    return set;
}
void EventOccurrenceUsageReference::check(const Usage& usage, RuleContext& context) const {
    static const RuleKinds accepted = kinds_of<OccurrenceUsage>();
    check_usage_reference(usage, context, accepted, "Event occurrence usage must reference an occurrence usage");
}

RuleDescriptor PerformActionUsageReference::descriptor() {
    return make_descriptor("perform-action-usage-reference", documentation("perform-action-usage-reference"));
}
RuleKinds PerformActionUsageReference::kinds() {
    RuleKinds set = kinds_of<PerformActionUsage>();
    set &= ~(kinds_of<ExhibitStateUsage>() | kinds_of<IncludeUseCaseUsage>());
    return set;
}
void PerformActionUsageReference::check(const Usage& usage, RuleContext& context) const {
    static const RuleKinds accepted = kinds_of<ActionUsage>();
    check_usage_reference(usage, context, accepted, "A perform action must reference an action usage");
}

RuleDescriptor ExhibitStateUsageReference::descriptor() {
    return make_descriptor("exhibit-state-usage-reference", documentation("exhibit-state-usage-reference"));
}
void ExhibitStateUsageReference::check(const Usage& usage, RuleContext& context) const {
    static const RuleKinds accepted = kinds_of<StateUsage>();
    check_usage_reference(usage, context, accepted, "An exhibit state must reference another state");
}

RuleDescriptor AssertConstraintUsageReference::descriptor() {
    return make_descriptor("assert-constraint-usage-reference", documentation("assert-constraint-usage-reference"));
}
RuleKinds AssertConstraintUsageReference::kinds() { return exactly<AssertConstraintUsage>(); }
void AssertConstraintUsageReference::check(const Usage& usage, RuleContext& context) const {
    static const RuleKinds accepted = kinds_of<ConstraintUsage>();
    check_usage_reference(usage, context, accepted, "An assert constraint usage must reference a constraint");
}

RuleDescriptor SatisfyRequirementUsageReference::descriptor() {
    return make_descriptor("satisfy-requirement-usage-reference", documentation("satisfy-requirement-usage-reference"));
}
void SatisfyRequirementUsageReference::check(const Usage& usage, RuleContext& context) const {
    static const RuleKinds accepted = kinds_of<RequirementUsage>();
    check_usage_reference(usage, context, accepted, "Satisfy requirement usage must reference another requirement");
}

RuleDescriptor IncludeUseCaseUsageReference::descriptor() {
    return make_descriptor("include-use-case-usage-reference", documentation("include-use-case-usage-reference"));
}
void IncludeUseCaseUsageReference::check(const Usage& usage, RuleContext& context) const {
    static const RuleKinds accepted = kinds_of<UseCaseUsage>();
    check_usage_reference(usage, context, accepted,
                          "An include use case usage must reference another use case usage");
}

}  // namespace radude::sysml::rules
