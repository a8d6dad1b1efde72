// The subject of a requirement or a case is its first input parameter,
// declared or inherited.

#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/membership_walk.hpp>

namespace radude::sysml::rules {

namespace {

bool is_input(const Feature& feature) noexcept {
    const auto direction = feature.direction();
    return direction && (*direction == FeatureDirectionKind::In || *direction == FeatureDirectionKind::Inout);
}

// The first own feature membership of `type` whose member is an input
// parameter; `inherited` applies the filters of a walk over a general.
const Relationship* first_input_membership(const Type& type, bool inherited) {
    const auto& owned = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const auto* membership = as<FeatureMembership>(owned.relationships()[i]);
        if (membership == nullptr) continue;
        const auto* feature = as<Feature>(membership->member_element());
        if (feature == nullptr) continue;
        if (inherited) {
            if (!matches_visit_filter(*membership, std::nullopt, true)) continue;
            if (!feature->is_directed_as(FeatureDirectionKind::In)) continue;
        } else if (!is_input(*feature)) {
            continue;
        }
        return membership;
    }
    return nullptr;
}

void check_subject_parameter_position(const Type& element, RuleContext& context) {
    if (const auto* satisfy = as<SatisfyRequirementUsage>(&element);
        satisfy != nullptr && satisfy->satisfaction_subject_member() != nullptr)
        return;
    static const RuleKinds requirements_or_cases = kinds_of<RequirementDefinition>() | kinds_of<RequirementUsage>() |
                                                   kinds_of<CaseDefinition>() | kinds_of<CaseUsage>();
    const Relationship* first = first_input_membership(element, false);
    // The inherited parameters are known only once resolution has added the
    // implied specializations; before that an element without a declared
    // input is left alone rather than reported as missing its subject.
    if (first == nullptr && !element.is_implied_included()) return;
    if (first == nullptr) {
        auto stream = heritage_stream(element);
        while (auto general = stream.next()) {
            if (general->target == nullptr) continue;
            if (requirements_or_cases.test(static_cast<std::size_t>(general->target->type_id()))) return;
            if ((first = first_input_membership(*general->target, true)) != nullptr) break;
        }
    }
    if (first == nullptr) {
        context.report(at_node(element), "Subject must be the first input parameter but is missing");
        return;
    }
    if (first->type_id() == Types::SubjectMembership) return;
    const Element* at = &element;
    const auto& owned = element.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        if (owned.relationship_types()[i] != Types::SubjectMembership || owned.relationships()[i] == nullptr) continue;
        at = owned.relationships()[i];
        break;
    }
    DiagnosticArgs args = at_node(*at);
    args.related_information.push_back(
        note_at(*first, first->parent() == &element ? "First input declared here" : "First input inherited from here"));
    context.report(std::move(args), "Subject must be the first input parameter");
}

}  // namespace

RuleDescriptor RequirementDefinitionSubjectParameterPosition::descriptor() {
    return make_descriptor("requirement-definition-subject-parameter-position",
                           documentation("requirement-definition-subject-parameter-position"));
}
void RequirementDefinitionSubjectParameterPosition::check(const RequirementDefinition& element,
                                                          RuleContext& context) const {
    check_subject_parameter_position(element, context);
}

RuleDescriptor RequirementUsageSubjectParameterPosition::descriptor() {
    return make_descriptor("requirement-usage-subject-parameter-position",
                           documentation("requirement-usage-subject-parameter-position"));
}
void RequirementUsageSubjectParameterPosition::check(const RequirementUsage& element, RuleContext& context) const {
    check_subject_parameter_position(element, context);
}

RuleDescriptor CaseDefinitionSubjectParameterPosition::descriptor() {
    return make_descriptor("case-definition-subject-parameter-position",
                           documentation("case-definition-subject-parameter-position"));
}
void CaseDefinitionSubjectParameterPosition::check(const CaseDefinition& element, RuleContext& context) const {
    check_subject_parameter_position(element, context);
}

RuleDescriptor CaseUsageSubjectParameterPosition::descriptor() {
    return make_descriptor("case-usage-subject-parameter-position",
                           documentation("case-usage-subject-parameter-position"));
}
void CaseUsageSubjectParameterPosition::check(const CaseUsage& element, RuleContext& context) const {
    check_subject_parameter_position(element, context);
}

}  // namespace radude::sysml::rules
