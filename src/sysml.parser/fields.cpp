// Field dispatch: every child of a built node reaches the model through the
// handler of its grammar field, which first checks that the parent's kind
// takes the field.
#include "radude/sysml.parser/model_builder.hpp"

#include "radude/sysml.parser/comment_lines.hpp"
#include "kind_sets.hpp"
#include "radude/sysml.parser/strings.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/members.hpp>

namespace radude::sysml {
namespace {

using kind_sets::Set;

template <class... T>
bool parent_is(const Element& parent) {
    return is_any<T...>(parent);
}

/// The exact kinds a field takes, when it takes a list rather than classes.
bool kind_in(const Element& parent, std::initializer_list<Types> kinds) {
    for (Types kind : kinds)
        if (parent.type_id() == kind) return true;
    return false;
}

}  // namespace

Element* ModelBuilder::dispatch_field(Element& parent, const BuildChild& child) {
    if (!child.field) {
        report_orphan_node(child.node);
        return nullptr;
    }
    const auto& fields = tables().fields;
    RADUDE_PRECONDITION(child.field->value < fields.size(), "invalid vector subscript");
    const auto index = fields[child.field->value];
    if (!index) {
        report_orphan_node(child.node);
        return nullptr;
    }
    const FieldName handler = language_->handlers[*index];
    // KerML's payload feature is named "payload" in messages.
    std::string_view name = language_->field_names[*index];
    if (language_->language == ModelLanguage::KerML && handler == FieldName::payload_feature) name = "payload";
    return handle_field(handler, name, parent, child);
}

Element* ModelBuilder::handle_field(FieldName field, std::string_view name, Element& parent, const BuildChild& child) {
    const auto& node = child.node;
    auto unknown = [&] { return report_unknown_field(name, parent.type_id(), node); };
    using F = FieldName;
    switch (field) {
    // ---- names and texts
    case F::declared_name: parent.set_declared_name(decode_name(node)); return nullptr;
    case F::declared_short_name: parent.set_declared_short_name(decode_name(node)); return nullptr;
    case F::body: {
        auto* comment = as<Comment>(&parent);
        auto* representation = as<TextualRepresentation>(&parent);
        if (comment == nullptr && representation == nullptr) return unknown();
        const auto text = comment_body(node_text(node));
        if (comment != nullptr)
            comment->set_body(text);
        else
            representation->set_body(text);
        return nullptr;
    }
    case F::locale: {
        auto* comment = as<Comment>(&parent);
        if (comment == nullptr) return unknown();
        comment->set_locale(std::string_view(decode_string(node)));
        return nullptr;
    }
    case F::language: {
        auto* representation = as<TextualRepresentation>(&parent);
        if (representation == nullptr) return unknown();
        representation->set_language(StringID(decode_string(node)));
        return nullptr;
    }
    case F::value: return build_value(parent, child);

    // ---- flags
    case F::imports_all:
    case F::is_abstract:
    case F::is_composite:
    case F::is_constant:
    case F::is_default:
    case F::is_derived:
    case F::is_end:
    case F::is_individual:
    case F::is_initial:
    case F::is_initial_node:
    case F::is_negated:
    case F::is_nonunique:
    case F::is_ordered:
    case F::is_parallel:
    case F::is_portion:
    case F::is_recursive:
    case F::is_reference:
    case F::is_standard:
    case F::is_sufficient:
    case F::is_variable:
    case F::is_variation: {
        auto set = [&](bool accepted, auto&& apply) -> Element* {
            if (!accepted) return unknown();
            apply();
            return nullptr;
        };
        auto header = [&](bool accepted, HeaderField flag) { return set(accepted, [&] { parent.set_header(flag, 1); }); };
        auto feature = [&]() -> Feature& { return static_cast<Feature&>(parent); };
        const bool is_feature = is<Feature>(parent);
        switch (field) {
        case F::imports_all:
            return set(is<Import>(parent), [&] { static_cast<Import&>(parent).set_is_import_all(true); });
        case F::is_recursive: return header(is<Import>(parent), header::is_recursive);
        case F::is_abstract: return header(is<Type>(parent), header::declared_abstract);
        case F::is_sufficient: return header(is<Type>(parent), header::is_sufficient);
        case F::is_composite: return set(is_feature, [&] { feature().set_is_composite(true); });
        case F::is_constant: return set(is_feature, [&] { feature().set_is_constant(true); });
        case F::is_derived: return set(is_feature, [&] { feature().set_is_derived(true); });
        case F::is_end: return set(is_feature, [&] { feature().set_is_end(true); });
        case F::is_ordered: return set(is_feature, [&] { feature().set_is_ordered(true); });
        case F::is_nonunique: return set(is_feature, [&] { feature().set_is_unique(false); });
        case F::is_portion: return set(is_feature, [&] { feature().set_is_portion(true); });
        case F::is_variable: return set(is_feature, [&] { feature().set_is_variable(true); });
        case F::is_default: return header(is<FeatureValue>(parent), header::is_default);
        case F::is_initial: return header(is<FeatureValue>(parent), header::is_initial);
        case F::is_individual:
            return header(parent_is<OccurrenceUsage, OccurrenceDefinition>(parent), header::is_individual);
        case F::is_initial_node:
            return set(is<Membership>(parent), [&] { set_is_initial_node(static_cast<Membership&>(parent), true); });
        case F::is_negated:
            return header(kind_in(parent, {Types::Invariant, Types::AssertConstraintUsage,
                                           Types::SatisfyRequirementUsage}),
                          header::is_negated);
        case F::is_parallel:
            return header(kind_in(parent, {Types::StateUsage, Types::ExhibitStateUsage, Types::StateDefinition}),
                          header::is_parallel);
        case F::is_reference: return set(is<Usage>(parent), [&] { feature().set_is_composite(false); });
        case F::is_standard: return header(is<LibraryPackage>(parent), header::is_standard);
        case F::is_variation:
            // An enumeration definition is a variation by nature and keeps its flag clear.
            return set(parent_is<Usage, Definition>(parent), [&] {
                if (parent.type_id() != Types::EnumerationDefinition) parent.set_header(header::is_variation, 1);
            });
        default: return nullptr;
        }
    }

    // ---- keywords
    case F::direction: {
        if (!is<Feature>(parent)) return unknown();
        if (auto value = parse_enum<FeatureDirectionKind>(node)) static_cast<Feature&>(parent).set_direction(*value);
        return nullptr;
    }
    case F::visibility: {
        if (!is<Relationship>(parent)) return unknown();
        if (kind_in(parent, {Types::MembershipExpose, Types::NamespaceExpose})) {
            report_expose_visibility(node);
            return nullptr;
        }
        if (auto value = parse_enum<VisibilityKind>(node)) try_set_visibility(static_cast<Relationship&>(parent), *value);
        return nullptr;
    }
    case F::operator_: {
        auto* expression = as<OperatorExpression>(&parent);
        if (expression == nullptr) return unknown();
        if (auto value = parse_enum<Operator>(node)) expression->set_operator(*value);
        return nullptr;
    }
    case F::portion_kind: {
        auto* usage = as<OccurrenceUsage>(&parent);
        if (usage == nullptr) return unknown();
        if (auto value = parse_enum<PortionKind>(node)) usage->set_portion_kind(*value);
        return nullptr;
    }
    case F::kind: return build_kind(parent, child);

    // ---- relationship lists
    case F::children: return build_children(parent, child);
    case F::heritage: {
        auto* type = as<Type>(&parent);
        if (type == nullptr) return unknown();
        auto built = build_relationship_node(parent, child, kind_sets::heritage());
        if (!built.valid || !append(parent, type->heritage(), built, node)) return nullptr;
        return built.relationship;
    }
    case F::type_relationships: {
        auto* type = as<Type>(&parent);
        if (type == nullptr) return unknown();
        auto built = build_relationship_node(parent, child, kind_sets::type_relationships());
        if (!built.valid || !append(parent, type->type_relationships(), built, node)) return nullptr;
        return built.relationship;
    }
    case F::about: {
        auto* annotating = as<AnnotatingElementMixin>(&parent);
        if (annotating == nullptr || !parent_is<Comment, MetadataFeature, MetadataUsage>(parent)) return unknown();
        return build_annotation(parent, child, annotating->about());
    }
    case F::prefixes: {
        if (!parent_is<Dependency, Namespace>(parent)) return unknown();
        return build_prefix(parent, child);
    }
    case F::ends: {
        if (auto* connector = as<Connector>(&parent))
            return build_owned_in_list(parent, child, Types::EndFeatureMembership, kind_sets::feature(),
                                       connector->declared_ends());
        if (auto* usage = as<ConnectorAsUsage>(&parent))
            return build_owned_in_list(parent, child, Types::EndFeatureMembership, kind_sets::feature(),
                                       usage->declared_ends());
        return unknown();
    }
    case F::messages: {
        if (!kind_in(parent, {Types::FlowUsage, Types::SuccessionFlowUsage})) return unknown();
        return build_owned_in_list(parent, child, Types::ParameterMembership, Set<EventOccurrenceUsage>::get(),
                                   static_cast<Namespace&>(parent).owned_relationship_list());
    }
    case F::client:
    case F::supplier: {
        auto* dependency = as<Dependency>(&parent);
        if (dependency == nullptr) return unknown();
        build_dependency_end(*dependency, child, field == F::supplier);
        return nullptr;
    }
    case F::source: {
        if (auto* transition = as<TransitionUsage>(&parent)) return build_transition_source(*transition, child);
        if (parent.type_id() == Types::Annotation) return nullptr;
        if (!parent_is<Specialization, TypeFeaturing, FeatureInverting, Conjugation, Disjoining>(parent))
            return unknown();
        return build_end(parent, child, false);
    }
    case F::target: {
        if (auto* assignment = as<AssignmentActionUsage>(&parent))
            return build_owned(parent, child, Types::ParameterMembership, Set<ReferenceUsage>::get(),
                               assignment->target_member_accessor().slot());
        if (parent_is<Membership, Annotation, FeatureChaining, Intersecting, Unioning, Differencing>(parent))
            return nullptr;
        if (is<Import>(parent)) {
            // The import inside the package of a filtered import is public.
            Element* package = parent.parent();
            if (package != nullptr && is<Namespace>(*package) && is<NamespaceImport>(package->parent()))
                try_set_visibility(static_cast<Relationship&>(parent), VisibilityKind::Public);
            return nullptr;
        }
        if (!parent_is<Specialization, TypeFeaturing, FeatureInverting, Conjugation, Disjoining>(parent))
            return unknown();
        return build_end(parent, child, true);
    }
    case F::referent: {
        if (parent.type_id() == Types::FeatureReferenceExpression) return build_namespace_child(parent, child);
        if (auto* assignment = as<AssignmentActionUsage>(&parent)) return build_assignment_referent(*assignment, child);
        return unknown();
    }
    case F::result_expression: return build_result_expression(parent, child);

    // ---- slots
    case F::bounds_expression: {
        auto* range = as<MultiplicityRange>(&parent);
        if (range == nullptr) return unknown();
        return build_owned(parent, child, Types::OwningMembership, kind_sets::expression(),
                           range->bounds_expression_member_accessor().slot());
    }
    case F::cross_feature: {
        auto* feature = as<Feature>(&parent);
        if (feature == nullptr) return unknown();
        return build_owned(parent, child, Types::OwningMembership, kind_sets::feature(),
                           feature->owned_cross_feature_member_accessor().slot());
    }
    case F::feature_value: {
        auto* feature = as<Feature>(&parent);
        if (feature == nullptr) return unknown();
        return build_owned(parent, child, Types::FeatureValue, kind_sets::expression(),
                           feature->feature_value_member_accessor().slot());
    }
    case F::multiplicity: {
        auto* type = as<Type>(&parent);
        if (type == nullptr) return unknown();
        return build_owned(parent, child, Types::OwningMembership, Set<Multiplicity>::get(),
                           type->multiplicity_member_accessor().slot());
    }
    case F::referenced_element: {
        auto* access = as<MetadataAccessExpression>(&parent);
        if (access == nullptr) return unknown();
        return build_owned(parent, child, Types::Membership, kind_sets::everything(),
                           access->referenced_element_member_accessor().slot());
    }
    case F::payload_feature: {
        if (auto* flow = as<Flow>(&parent))
            return build_owned(parent, child, Types::FeatureMembership, Set<PayloadFeature>::get(),
                               flow->payload_feature_member_accessor().slot());
        if (auto* flow = as<FlowUsage>(&parent))
            return build_owned(parent, child, Types::FeatureMembership, Set<PayloadFeature>::get(),
                               flow->payload_feature_member_accessor().slot());
        return unknown();
    }
    case F::payload:
    case F::sender:
    case F::receiver: {
        const auto reference_usage = Set<ReferenceUsage>::get();
        if (auto* send = as<SendActionUsage>(&parent)) {
            // Parameters keep their positions: a later one makes the earlier ones exist.
            if (field != F::payload) send->payload_member_accessor().add_member_element();
            if (field == F::receiver) send->sender_member_accessor().add_member_element();
            auto slot = field == F::payload  ? send->payload_member_accessor()
                        : field == F::sender ? send->sender_member_accessor()
                                             : send->receiver_member_accessor();
            return build_owned(parent, child, Types::ParameterMembership, reference_usage, slot.slot());
        }
        if (auto* accept = as<AcceptActionUsage>(&parent); accept != nullptr && field != F::sender) {
            auto slot = field == F::payload ? accept->payload_member_accessor() : accept->receiver_member_accessor();
            return build_owned(parent, child, Types::ParameterMembership, reference_usage, slot.slot());
        }
        return unknown();
    }
    case F::body_action: {
        auto* loop = as<LoopActionUsage>(&parent);
        if (loop == nullptr) return unknown();
        return build_owned(parent, child, Types::ParameterMembership, Set<ActionUsage>::get(),
                           loop->body_action_member_accessor().slot());
    }
    case F::if_argument:
    case F::then_action:
    case F::else_action: {
        auto* action = as<IfActionUsage>(&parent);
        if (action == nullptr) return unknown();
        if (field == F::if_argument)
            return build_owned(parent, child, Types::ParameterMembership, kind_sets::expression(),
                               action->if_argument_member_accessor().slot());
        auto slot = field == F::then_action ? action->then_action_member_accessor() : action->else_action_member_accessor();
        return build_owned(parent, child, Types::ParameterMembership, Set<ActionUsage>::get(), slot.slot());
    }
    case F::while_argument:
    case F::until_argument: {
        auto* loop = as<WhileLoopActionUsage>(&parent);
        if (loop == nullptr) return unknown();
        auto slot = field == F::while_argument ? loop->while_argument_member_accessor()
                                                : loop->until_argument_member_accessor();
        return build_owned(parent, child, Types::ParameterMembership, kind_sets::expression(), slot.slot());
    }
    case F::loop_variable:
    case F::seq: {
        auto* loop = as<ForLoopActionUsage>(&parent);
        if (loop == nullptr) return unknown();
        if (field == F::loop_variable)
            return build_owned(parent, child, Types::FeatureMembership, Set<ReferenceUsage>::get(),
                               loop->loop_variable_member_accessor().slot());
        return build_owned(parent, child, Types::ParameterMembership, Set<ReferenceUsage>::get(),
                           loop->seq_member_accessor().slot());
    }
    case F::trigger_action:
    case F::guard_expression:
    case F::effect_action:
    case F::succession: {
        auto* transition = as<TransitionUsage>(&parent);
        if (transition == nullptr) return unknown();
        // Every transition takes the occurrence it leaves as its first input.
        transition->transition_link_source_member_accessor().add_member_element();
        Element* made = nullptr;
        TransitionFeatureKind kind = TransitionFeatureKind::Trigger;
        switch (field) {
        case F::trigger_action:
            transition->payload_member_accessor().add_member_element();
            made = build_owned(parent, child, Types::TransitionFeatureMembership, Set<AcceptActionUsage>::get(),
                               transition->trigger_action_member_accessor().slot());
            break;
        case F::guard_expression:
            kind = TransitionFeatureKind::Guard;
            made = build_owned(parent, child, Types::TransitionFeatureMembership, kind_sets::expression(),
                               transition->guard_expression_member_accessor().slot());
            break;
        case F::effect_action:
            kind = TransitionFeatureKind::Effect;
            made = build_owned(parent, child, Types::TransitionFeatureMembership, Set<ActionUsage>::get(),
                               transition->effect_action_member_accessor().slot());
            break;
        default:
            return build_owned(parent, child, Types::OwningMembership, Set<SuccessionAsUsage>::get(),
                               transition->succession_member_accessor().slot());
        }
        if (made != nullptr) made->set_header(header::transition_feature_kind, static_cast<unsigned>(kind));
        return made;
    }
    case F::satisfaction_subject: {
        auto* satisfy = as<SatisfyRequirementUsage>(&parent);
        if (satisfy == nullptr) return unknown();
        return build_owned(parent, child, Types::SubjectMembership, Set<ReferenceUsage>::get(),
                           satisfy->satisfaction_subject_member_accessor().slot());
    }
    case F::terminated_occurrence: {
        auto* terminate = as<TerminateActionUsage>(&parent);
        if (terminate == nullptr) return unknown();
        return build_owned(parent, child, Types::ParameterMembership, Set<ReferenceUsage>::get(),
                           terminate->terminated_occurrence_member_accessor().slot());
    }
    }
    return unknown();
}

Element* ModelBuilder::build_kind(Element& parent, const BuildChild& child) {
    const auto& node = child.node;
    if (auto* membership = as<RequirementConstraintMembership>(&parent)) {
        if (auto first = node.child(0)) {
            membership->set_kind(node_text(*first) == "assume" ? RequirementConstraintKind::Assumption
                                                               : RequirementConstraintKind::Requirement);
        }
        return nullptr;
    }
    if (auto* trigger = as<TriggerInvocationExpression>(&parent)) {
        if (auto value = parse_enum<TriggerKind>(node)) trigger->set_kind(*value);
        return nullptr;
    }
    if (auto* subaction = as<StateSubactionMembership>(&parent)) {
        if (auto value = parse_enum<StateSubactionKind>(node)) subaction->set_kind(*value);
        return nullptr;
    }
    if (parent.type_id() == Types::TransitionFeatureMembership) return nullptr;
    return report_unknown_field("kind", parent.type_id(), node);
}

Element* ModelBuilder::build_value(Element& parent, const BuildChild& child) {
    const auto& node = child.node;
    switch (parent.type_id()) {
    case Types::LiteralString: static_cast<LiteralString&>(parent).set_value(decode_string(node)); return nullptr;
    case Types::LiteralRational: static_cast<LiteralRational&>(parent).set_value(to_double(node)); return nullptr;
    case Types::LiteralInteger: static_cast<LiteralInteger&>(parent).set_value(to_uint64(node)); return nullptr;
    case Types::LiteralBoolean: static_cast<LiteralBoolean&>(parent).set_value(to_bool(node)); return nullptr;
    case Types::AssignmentActionUsage:
        return build_owned(parent, child, Types::ParameterMembership, Set<ReferenceUsage>::get(),
                           static_cast<AssignmentActionUsage&>(parent).value_member_accessor().slot());
    default: return report_unknown_field("value", parent.type_id(), node);
    }
}

}  // namespace radude::sysml
