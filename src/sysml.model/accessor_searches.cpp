// Metaclass accessors that search.

#include "radude/sysml.model/accessor_searches.hpp"

#include "radude/sysml.model/action_slots.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/member_accessor.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <array>
#include <string_view>


namespace radude::sysml {

namespace {

const GenericRelatedElements* about_list(const Element& element) noexcept {
    if (const auto* mixin = as<AnnotatingElementMixin>(&element)) return &mixin->about();
    return nullptr;
}

/// The member of the first subject membership of the namespace's own list.
Element* own_subject(const Namespace& ns) noexcept {
    const auto& children = ns.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::SubjectMembership) return children.element_at(i);
    return nullptr;
}

bool is_participants_kind(const Element& element) noexcept {
    return is_any<RequirementDefinition, RequirementUsage, CaseDefinition, CaseUsage>(element);
}

}  // namespace

std::span<Element* const> owned_annotating_relationship(const Element& annotating) noexcept {
    if (const auto* about = about_list(annotating)) return about->relationships();
    return {};
}

Annotation* owning_annotating_relationship(const Element& annotating) noexcept {
    return as<Annotation>(annotating.parent());
}

bool set_conjugated_port_definition(PortDefinition& port, OwningMembership& membership,
                                    ConjugatedPortDefinition& conjugated) {
    if (port.type_id() != Types::PortDefinition) return false;
    if (port.conjugated_port_definition() != &conjugated) {
        const auto& heritage = conjugated.heritage();
        bool conjugates = false;
        for (std::uint32_t i = 0; i < heritage.size() && !conjugates; ++i)
            conjugates = heritage.relationship_types()[i] == Types::PortConjugation && heritage.element_at(i) == &port;
        if (!conjugates)
            detail::RelatedElements::create_owned_relationship(
                {&conjugated, &conjugated.heritage()},
                {&port, std::nullopt, Types::PortConjugation, detail::Ownership::Auto, 1});
    }
    Element*& slot = port.conjugated_port_definition_member_slot();
    if (slot != &membership) {
        if (slot != nullptr) detail::SlotOperations::remove(port, slot);
        slot = &membership;
        detail::RelatedElements::link_related_element(port, membership, conjugated, std::nullopt, {1, 1});
    } else if (membership.member_element() != &conjugated) {
        detail::RelatedElements::remove_relationship(port, membership, membership.member_element(), true, false);
        detail::RelatedElements::link_related_element(port, membership, conjugated, std::nullopt, {1, 1});
    }
    return true;
}

std::vector<Annotation*> annotations(const Element& annotating) {
    std::vector<Annotation*> out;
    if (auto* owning = as<Annotation>(annotating.parent())) {
        out.push_back(owning);
        return out;
    }
    if (const auto* about = about_list(annotating))
        for (Element* relationship : about->relationships())
            if (auto* annotation = as<Annotation>(relationship)) out.push_back(annotation);
    return out;
}

std::vector<Element*> annotated_elements(const Element& annotating) {
    std::vector<Element*> out;
    const auto* about = about_list(annotating);
    bool own_text = is_any<Documentation, TextualRepresentation>(annotating);
    if (about != nullptr && about->size() > 0 && !own_text) {
        for (Element* element : about->elements())
            if (element != nullptr) out.push_back(element);
        return out;
    }
    Element* owner = annotating.owner();
    if (owner != nullptr && is_any<Namespace, Relationship>(*owner)) out.push_back(owner);
    return out;
}

std::pair<Expression*, Expression*> multiplicity_bounds(const MultiplicityRange& range) noexcept {
    Expression* bounds = range.bounds_expression();
    if (bounds == nullptr) return {nullptr, nullptr};
    const auto* op = as<OperatorExpression>(bounds);
    if (op == nullptr || op->explicit_operator() != Operator::Range) return {nullptr, bounds};
    Expression* first = positional_argument(*op, 0);
    Expression* second = positional_argument(*op, 1);
    if (second == nullptr) return {nullptr, first};
    return {first, second};
}

Expression* lower_bound(const MultiplicityRange& range) noexcept { return multiplicity_bounds(range).first; }
Expression* upper_bound(const MultiplicityRange& range) noexcept { return multiplicity_bounds(range).second; }

TypesView<Classifier, Classifier> payload_type(const Element& flow) {
    Relationship* member = nullptr;
    if (const auto* f = as<Flow>(&flow))
        member = f->payload_feature_member();
    else if (const auto* usage = as<FlowUsage>(&flow))
        member = usage->payload_feature_member();
    Element* payload = member != nullptr ? member->related_element() : nullptr;
    if (payload == nullptr) return TypesView<Classifier, Classifier>(nullptr);
    if (!is<PayloadFeature>(*payload)) [[unlikely]]
        ::radude::contract_failure_with_message("Postcondition failed: self", std::source_location::current(), "The payload slot of a flow holds no payload feature");
    return TypesView<Classifier, Classifier>(*payload);
}

Usage* subject_parameter(const Element& element) {
    if (const auto* satisfy = as<SatisfyRequirementUsage>(&element)) {
        ReferenceUsage* subject = satisfy->satisfaction_subject();
        return subject;
    }
    const auto* ns = as<Namespace>(&element);
    if (ns == nullptr) return nullptr;
    auto checked = [](Element* found) -> Usage* {
        if (found == nullptr) return nullptr;
        if (!is<Usage>(*found)) [[unlikely]]
            ::radude::detail::contract_violation_with_message("Postcondition failed: is<T>()", std::source_location::current(),
                                                    "The subject of {} is no usage", found->type_id());
        return unchecked_as<Usage>(found);
    };
    if (Element* own = own_subject(*ns)) return checked(own);
    // The general types in the order the heritage walk (implied
    // relationships included, each type once) yields them.
    const auto* type = as<Type>(&element);
    if (type == nullptr) return nullptr;
    auto stream = heritage_stream(*type, {true, true, true});
    while (auto general = stream.next()) {
        if (!is_participants_kind(*general->target)) continue;
        if (Element* found = own_subject(*general->target)) return checked(found);
    }
    return nullptr;
}

std::vector<std::string_view> text(const Namespace& element) {
    std::vector<std::string_view> out;
    Visitable<OwningMembership, Documentation>(element, 0x2).for_each([&](Documentation* documentation) {
        if (documentation->type_id() == Types::Documentation) out.push_back(documentation->body());
        return false;
    });
    return out;
}

std::vector<PartUsage*> viewpoint_stakeholders(const Namespace& viewpoint) {
    std::vector<PartUsage*> out;
    accessors::framed_concern(viewpoint).for_each([&](ConcernUsage* concern) {
        accessors::stakeholder_parameter(*concern).for_each([&](PartUsage* stakeholder) {
            out.push_back(stakeholder);
            return false;
        });
        return false;
    });
    return out;
}

namespace {
/// The flow's list of declared ends, when it counts: a flow usage's list
/// counts only when it starts with an end feature membership.
const GenericRelatedElements* declared_flow_ends(const Namespace& flow) noexcept {
    if (const auto* connector = as<Connector>(&flow)) return &connector->declared_ends();
    const auto* usage = as<ConnectorAsUsage>(&flow);
    if (usage == nullptr) return nullptr;
    const auto& ends = usage->declared_ends();
    if (ends.size() == 0 || ends.relationship_types()[0] != Types::EndFeatureMembership) return nullptr;
    return &ends;
}

Feature* first_owned_feature(const Feature& end) { return Visitable<FeatureMembership, Feature>(end, 0x3).first(); }
}  // namespace

Feature* flow_end_feature(const Namespace& flow, std::size_t index) {
    // The end written in the flow's declaration comes first; an end missing
    // there, or owning no feature, is taken by position among the flow's own
    // and inherited end features.
    if (const auto* ends = declared_flow_ends(flow); ends != nullptr && index < ends->size())
        if (const auto* end = as<Feature>(ends->element_at(static_cast<std::uint32_t>(index))))
            if (Feature* feature = first_owned_feature(*end)) return feature;
    Feature* end = Visitable<FeatureMembership, Feature, filters::IsEnd>(flow, 0x103).at(index);
    return end != nullptr ? first_owned_feature(*end) : nullptr;
}

MultiplicityRange* declared_multiplicity(const Type& type) noexcept {
    Multiplicity* multiplicity = type.multiplicity();
    return multiplicity != nullptr && multiplicity->type_id() == Types::MultiplicityRange
               ? unchecked_as<MultiplicityRange>(multiplicity)
               : nullptr;
}

std::vector<RequirementUsage*> case_verified_requirements(const Namespace& verification_case) {
    std::vector<RequirementUsage*> out;
    RequirementUsage* objective = accessors::objective_requirement(verification_case);
    if (objective == nullptr) return out;
    Visitable<RequirementVerificationMembership, RequirementUsage>(*objective, 0x103).for_each([&](RequirementUsage* r) {
        out.push_back(r);
        return false;
    });
    return out;
}

SuccessionSteps succession_steps(const Element& succession) {
    SuccessionSteps steps;
    Element* owner = succession.owner();
    if (owner == nullptr || !is_any<Step, ActionUsage, ConstraintUsage, Flow, FlowUsage>(*owner)) return steps;
    static constexpr std::array<std::string_view, 2> kTransitionPerformance{"TransitionPerformances",
                                                                          "TransitionPerformance"};
    const auto& step = *unchecked_as<Type>(owner);
    if (!specializes(step, kTransitionPerformance)) return steps;
    steps.transition_step = owner;
    auto is_step_like = [](const Element* e) {
        return e != nullptr && is_any<Step, ActionUsage, ConstraintUsage, Flow, FlowUsage>(*e);
    };
    auto features = Visitable<FeatureMembership, Feature>(step, 0x3);
    if (Feature* trigger = features.at(1); is_step_like(trigger)) steps.trigger_step = trigger;
    if (Feature* guard = features.at(2); guard != nullptr && is<Expression>(*guard))
        steps.guard_expression = unchecked_as<Expression>(static_cast<Element*>(guard));
    if (Feature* effect = features.at(3); is_step_like(effect)) steps.effect_step = effect;
    return steps;
}

namespace {

/// The first body row whose relationship is one of the plain membership
/// kinds that name an instantiated type.
std::optional<RelatedEntry> instantiated_type_row(const InstantiationExpression& expression) noexcept {
    const auto& body = expression.owned_relationship_list();
    auto kinds = body.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        switch (kinds[i]) {
        case Types::Membership:
        case Types::OwningMembership:
        case Types::ElementFilterMembership:
        case Types::FeatureValue:
        case Types::VariantMembership: return body.entry_at(i);
        default: break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<StringID> req_id(const Element& requirement) noexcept { return requirement.declared_short_name(); }
void set_req_id(Element& requirement, StringID id) { requirement.set_declared_short_name(std::move(id)); }

Type* instantiated_type(const InstantiationExpression& expression) noexcept {
    if (const auto* op = as<OperatorExpression>(&expression)) return op->instantiated_type();
    if (expression.type_id() == Types::TriggerInvocationExpression)
        return static_cast<const TriggerInvocationExpression&>(static_cast<const Element&>(expression))
            .instantiated_type();
    auto row = instantiated_type_row(expression);
    return row ? as<Type>(row->element) : nullptr;
}

Membership* instantiated_type_membership(const InstantiationExpression& expression) {
    auto row = instantiated_type_row(expression);
    return row ? &cast<Membership>(*row->relationship) : nullptr;
}

UseCaseUsage* use_case_included(const IncludeUseCaseUsage& include) noexcept {
    Element* result = const_cast<IncludeUseCaseUsage*>(&include);
    if (const ReferenceSubsetting* subsetting = include.owned_reference_subsetting()) {
        result = subsetting->related_element();
        if (auto* feature = as<Feature>(result)) result = &feature->feature_target();
    }
    if (result == nullptr) return nullptr;
    Types kind = result->type_id();
    if (kind != Types::UseCaseUsage && kind != Types::IncludeUseCaseUsage) return nullptr;
    return static_cast<UseCaseUsage*>(result);
}

}  // namespace radude::sysml
