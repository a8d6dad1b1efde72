// Arguments, transition targets and satisfaction subjects.

#include "radude/sysml.model/action_slots.hpp"

#include "radude/sysml.model/related_elements.hpp"

namespace radude::sysml {

namespace {

Expression* value_of(const Element* feature) noexcept {
    const auto* f = as<Feature>(feature);
    return f != nullptr ? f->value_expression() : nullptr;
}

/// The referenced features of a connector's end features, in order.
template <class F>
void for_each_end_reference(const Type& connector, const GenericRelatedElements& declared_ends, F&& f) {
    for (const GenericRelatedElements* list : {&declared_ends, &connector.owned_relationship_list()}) {
        for (Element* e : list->elements()) {
            const auto* feature = as<Feature>(e);
            if (feature == nullptr || !feature->is_end()) continue;
            if (Feature* referenced = feature->referenced_feature())
                if (f(*referenced)) return;
        }
    }
}

const GenericRelatedElements* declared_ends_of(const Element& connector) noexcept {
    if (const auto* c = as<Connector>(&connector)) return &c->declared_ends();
    if (const auto* c = as<ConnectorAsUsage>(&connector)) return &c->declared_ends();
    return nullptr;
}

}  // namespace

Expression* positional_argument(const Namespace& usage, std::size_t n) noexcept {
    const auto& children = usage.owned_relationship_list();
    auto kinds = children.relationship_types();
    std::size_t counted = 0;
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        const auto* feature = as<Feature>(children.element_at(i));
        if (feature == nullptr) continue;
        bool counts = kinds[i] == Types::ParameterMembership;
        if (!counts) {
            auto d = feature->direction();
            counts = d == FeatureDirectionKind::In || d == FeatureDirectionKind::Inout;
        }
        if (counts && counted++ == n) return feature->value_expression();
    }
    return nullptr;
}

Expression* payload_argument(const SendActionUsage& send) noexcept {
    if (Expression* value = value_of(send.payload_parameter())) return value;
    if (send.sender_member() != nullptr || send.receiver_member() != nullptr) return nullptr;
    return positional_argument(send, 0);
}

Expression* sender_argument(const SendActionUsage& send) noexcept {
    if (Expression* value = value_of(send.sender_parameter())) return value;
    if (send.receiver_member() != nullptr) return nullptr;
    return positional_argument(send, send.payload_member() != nullptr ? 0 : 1);
}

Expression* receiver_argument(const SendActionUsage& send) noexcept {
    if (Expression* value = value_of(send.receiver_parameter())) return value;
    std::size_t n = 2 - (send.payload_member() != nullptr ? 1 : 0) - (send.sender_member() != nullptr ? 1 : 0);
    return positional_argument(send, n);
}

Expression* terminated_occurrence_argument(const TerminateActionUsage& terminate) noexcept {
    return value_of(terminate.terminated_occurrence_parameter());
}

Expression* slot_argument(const Relationship* slot) {
    if (slot == nullptr) return nullptr;
    const auto* parameter = as<ReferenceUsage>(slot->related_element());
    if (parameter == nullptr) [[unlikely]]
        ::radude::contract_failure_with_message("Postcondition failed: self", std::source_location::current(), "A parameter slot must hold a reference usage");
    return parameter->value_expression();
}

Expression* payload_argument(const AcceptActionUsage& accept) { return slot_argument(accept.payload_member()); }
Expression* receiver_argument(const AcceptActionUsage& accept) { return slot_argument(accept.receiver_member()); }
Expression* target_argument(const AssignmentActionUsage& assignment) {
    return slot_argument(assignment.target_member());
}
Expression* value_expression(const AssignmentActionUsage& assignment) {
    return slot_argument(assignment.value_member());
}

Expression* seq_argument(const ForLoopActionUsage& loop) noexcept { return value_of(loop.seq_parameter()); }

ActionUsage* transition_source(const TransitionUsage& transition) noexcept {
    auto* source = as<Feature>(transition_source_element(transition));
    return source != nullptr ? as<ActionUsage>(&source->feature_target()) : nullptr;
}

ActionUsage* TransitionUsage::source() const noexcept { return transition_source(*this); }

Element* transition_source_element(const TransitionUsage& transition) noexcept {
    const auto* membership = as<Membership>(transition.source_member());
    return membership != nullptr ? membership->member_element() : nullptr;
}

Membership& set_transition_source(TransitionUsage& transition, Element& source, std::uint8_t name_id,
                                  std::optional<std::uint32_t> reference) {
    auto pair = detail::SlotOperations::set(transition, transition.source_member_slot(), Types::Membership, source,
                                            name_id, reference);
    return static_cast<Membership&>(*pair.relationship);
}

bool has_neither_source_nor_guard(const TransitionUsage& transition) noexcept {
    return transition.source_member() == nullptr && transition.guard_expression_member() == nullptr;
}

ActionUsage* transition_target(const TransitionUsage& transition) noexcept {
    const SuccessionAsUsage* succession = transition.succession();
    if (succession == nullptr) return nullptr;
    Feature* found = nullptr;
    int seen = 0;
    for_each_end_reference(*succession, succession->declared_ends(), [&](Feature& referenced) {
        if (seen++ == 1) {
            found = &referenced;
            return true;
        }
        return false;
    });
    return as<ActionUsage>(found);
}

Element* feature_reference_referent(const Namespace& expression) noexcept {
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::Membership) return children.element_at(i);
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (is_subtype_kind(kinds[i], Types::OwningMembership))
            if (auto* feature = as<Feature>(children.element_at(i))) return feature;
    return nullptr;
}

Element* satisfaction_subject_referent(const SatisfyRequirementUsage& usage) noexcept {
    if (usage.satisfaction_subject_member() == nullptr) return nullptr;
    const ReferenceUsage* subject = usage.satisfaction_subject();
    RADUDE_PRECONDITION(subject != nullptr, "The satisfaction subject slot must hold a reference usage");
    const auto* expression = as<FeatureReferenceExpression>(subject->value_expression());
    return expression != nullptr ? feature_reference_referent(*expression) : nullptr;
}

Element* satisfying_feature(const SatisfyRequirementUsage& usage) noexcept {
    if (Element* referent = satisfaction_subject_referent(usage)) return referent;
    const auto& children = usage.owned_relationship_list();
    auto kinds = children.relationship_types();
    const Element* subject = nullptr;
    for (std::uint32_t i = 0; i < kinds.size() && subject == nullptr; ++i)
        if (kinds[i] == Types::SubjectMembership) subject = children.element_at(i);
    if (subject == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::OwningMembership)) continue;
        const Element* connector = children.element_at(i);
        if (connector == nullptr || !is_any<BindingConnector, BindingConnectorAsUsage>(*connector)) continue;
        Feature* other = nullptr;
        bool binds_subject = false;
        for_each_end_reference(static_cast<const Type&>(*connector), *declared_ends_of(*connector),
                               [&](Feature& referenced) {
                                   if (&referenced == subject)
                                       binds_subject = true;
                                   else
                                       other = &referenced;
                                   return binds_subject && other != nullptr;
                               });
        if (binds_subject && other != nullptr) return other;
    }
    return nullptr;
}

FeatureReferenceExpression& satisfaction_subject_expression(SatisfyRequirementUsage& usage) {
    auto slot = usage.satisfaction_subject_member_accessor().add_member_element();
    auto& subject = cast<ReferenceUsage>(*slot.element);
    if (auto* existing = as<FeatureReferenceExpression>(subject.value_expression())) return *existing;
    if (subject.feature_value_member() != nullptr) subject.feature_value_member_accessor().remove_member_element();
    auto made = subject.feature_value_member_accessor().set_member_element(Types::FeatureReferenceExpression);
    RADUDE_PRECONDITION(made.element != nullptr, "The subject value could not be made");
    return cast<FeatureReferenceExpression>(*made.element);
}

Membership& set_satisfaction_subject(SatisfyRequirementUsage& usage, Element& element) {
    auto& expression = satisfaction_subject_expression(usage);
    auto made = detail::RelatedElements::create_owned_relationship(
        {&expression, &expression.owned_relationship_list()},
        {&element, std::nullopt, Types::Membership, detail::Ownership::Auto});
    return cast<Membership>(*made.relationship);
}

void clear_satisfaction_subject(SatisfyRequirementUsage& usage) {
    if (usage.satisfaction_subject_member() != nullptr)
        usage.satisfaction_subject_member_accessor().remove_member_element();
}

OwningMembership& set_satisfaction_subject_chain(SatisfyRequirementUsage& usage, std::span<Feature* const> features) {
    auto& expression = satisfaction_subject_expression(usage);
    auto made = detail::RelatedElements::create_owned_element({&expression, &expression.owned_relationship_list()},
                                                              Types::Feature, Types::OwningMembership);
    auto& chain = cast<Feature>(*made.element);
    for (Feature* feature : features) {
        RADUDE_PRECONDITION(feature != nullptr, "A chained feature must be given");
        detail::RelatedElements::create_owned_relationship(
            {&chain, &chain.type_relationships()},
            {feature, std::nullopt, Types::FeatureChaining, detail::Ownership::Auto});
    }
    return cast<OwningMembership>(*made.relationship);
}

}  // namespace radude::sysml
