// Positional redefinition of inherited ends, parameters and results.

#include "radude/sysml.sema/implied_redefinitions.hpp"

#include "radude/sysml.sema/implicit_specializations.hpp"

#include "radude/sysml.sema/feature_names.hpp"

#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/generated/accessors.hpp>

#include <boost/container/small_vector.hpp>

#include <array>
#include <vector>

namespace radude::sysml {

namespace {

struct RelatedFeatures {
    boost::container::small_vector<Feature*, 8> ends;
    boost::container::small_vector<Feature*, 8> parameters;
    Feature* result = nullptr;
    Feature* objective = nullptr;
    Feature* rendering = nullptr;
};

bool is_behaviour(const Type& type) {
    return is_any<Behavior, Step>(type) || is_any<ActionUsage, ActionDefinition>(type) ||
           is_any<ConstraintUsage, ConstraintDefinition>(type) || is_any<Invariant, Expression>(type);
}

bool is_parameter_membership(Types kind) {
    return kind == Types::ParameterMembership || kind == Types::ReturnParameterMembership ||
           kind == Types::SubjectMembership || kind == Types::ActorMembership || kind == Types::StakeholderMembership;
}

/// Adds the type's owned ends and parameters beyond the positions already
/// filled; true when its supertypes should be visited too. Kinds are read
/// from the list's columns, so a member is loaded only when it may be an end
/// or a parameter of interest.
bool collect(const Type& type, RelatedFeatures& record, bool ends, bool parameters) {
    const std::size_t known_ends = record.ends.size();
    const std::size_t known_parameters = record.parameters.size();
    std::size_t end_index = 0;
    std::size_t parameter_index = 0;
    const bool behaviour = is_behaviour(type);
    const bool wants_parameters = parameters && behaviour;
    const auto& children = type.owned_relationship_list();
    const auto kinds = children.relationship_types();
    const auto elements = children.elements();
    auto feature_at = [&](std::size_t i) -> Feature* {
        auto* feature = as<Feature>(elements[i]);
        return feature == nullptr || is_placeholder(*feature) ? nullptr : feature;
    };
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        if (kinds[i] == Types::ObjectiveMembership) {
            if (record.objective == nullptr) record.objective = feature_at(i);
            continue;
        }
        if (kinds[i] == Types::ViewRenderingMembership) {
            if (record.rendering == nullptr) record.rendering = feature_at(i);
            continue;
        }
        if (!ends && !wants_parameters) continue;
        Feature* feature = feature_at(i);
        if (feature == nullptr) continue;
        if (ends && (kinds[i] == Types::EndFeatureMembership || feature->type_id() == Types::FlowEnd ||
                     feature->is_end())) {
            if (end_index++ >= known_ends) record.ends.push_back(feature);
            continue;
        }
        if (wants_parameters && (is_parameter_membership(kinds[i]) || feature->is_directed())) {
            if (kinds[i] == Types::ReturnParameterMembership) {
                if (record.result == nullptr) record.result = feature;
            } else if (parameter_index++ >= known_parameters) {
                record.parameters.push_back(feature);
            }
        }
    }
    return ends || behaviour || record.objective == nullptr;
}

/// Whether the general's record already holds a counterpart for every own
/// feature that can be paired: supertypes further up only add entries at
/// later positions or fill slots that are already filled.
bool covers(const RelatedFeatures& own, const RelatedFeatures& inherited, bool ends_open, bool parameters_open) {
    return (!ends_open || inherited.ends.size() >= own.ends.size()) &&
           (!parameters_open || inherited.parameters.size() >= own.parameters.size()) &&
           (own.result == nullptr || inherited.result != nullptr) &&
           (own.objective == nullptr || inherited.objective != nullptr) &&
           (own.rendering == nullptr || inherited.rendering != nullptr);
}

/// Open: it redefines nothing by its own declaration. A typing or subsetting
/// written on a parameter or end does not stop it from taking the place of
/// the general's parameter or end at its position; only a written
/// redefinition does.
bool is_open(const Feature& feature) {
    const auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::Redefinition && !list.relationship_at(i)->is_implied()) return false;
    return true;
}

void pair_up(std::span<Feature* const> own, std::span<Feature* const> general) {
    for (std::size_t i = 0; i < own.size() && i < general.size(); ++i)
        if (is_open(*own[i]) && own[i] != general[i]) add_implied_redefinition(*own[i], *general[i]);
}

}  // namespace

bool add_implied_redefinition(Feature& feature, Feature& redefined) {
    auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::Redefinition && list.element_at(i) == &redefined) return false;
    auto created = detail::RelatedElements::create_owned_relationship(
        {&feature, &list}, {&redefined, std::nullopt, Types::Redefinition, detail::Ownership::Referenced});
    mark_implied_by_sema(*created.relationship);
    name_from_naming_source(feature);
    return true;
}

void redefine_inherited_features(Type& type, const stdlib::Cached* cache) {
    RelatedFeatures own;
    collect(type, own, true, true);
    bool ends_open = false;
    for (Feature* end : own.ends) ends_open |= is_open(*end);
    bool parameters_open = own.result != nullptr;
    for (Feature* parameter : own.parameters) parameters_open |= is_open(*parameter);
    if (!ends_open && !parameters_open && own.objective == nullptr && own.rendering == nullptr) return;
    bool rendering_redefined = false;

    boost::container::small_vector<Type*, 8> generals;
    const auto& list = type.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == Types::Conjugation || kinds[i] == Types::PortConjugation) {
            generals.clear();
            if (auto* general = as<Type>(list.element_at(i))) generals.push_back(general);
            break;
        }
        if (auto* general = as<Type>(list.element_at(i))) generals.push_back(general);
    }
    for (Type* general : generals) {
        if (auto* feature = as<Feature>(general)) general = const_cast<Feature*>(&feature_target(*feature));
        if (general == &type || is_placeholder(*general)) continue;
        RelatedFeatures inherited;
        if (collect(*general, inherited, ends_open, parameters_open)) {
            auto stream = heritage_stream(*general);
            while (!covers(own, inherited, ends_open, parameters_open)) {
                auto supertype = stream.next();
                if (!supertype) break;
                if (supertype->target == &type) continue;
                if (!collect(*supertype->target, inherited, ends_open, parameters_open)) stream.prune();
            }
        }
        if (ends_open) pair_up(own.ends, inherited.ends);
        if (parameters_open) pair_up(own.parameters, inherited.parameters);
        if (own.result != nullptr && inherited.result != nullptr && own.result != inherited.result)
            add_implied_redefinition(*own.result, *inherited.result);
        if (own.objective != nullptr && inherited.objective != nullptr && own.objective != inherited.objective)
            add_implied_redefinition(*own.objective, *inherited.objective);
        if (own.rendering != nullptr && inherited.rendering != nullptr && own.rendering != inherited.rendering) {
            add_implied_redefinition(*own.rendering, *inherited.rendering);
            rendering_redefined = true;
        }
    }
    // A rendering with no general rendering to take the place of renders the
    // library view's rendering.
    if (own.rendering != nullptr && !rendering_redefined && cache != nullptr) {
        Element* library = cache->implicit_supertype_for(own.rendering->type_id(), stdlib::ImplicitSpecializationKind::view_rendering);
        if (library != nullptr) add_implied_redefinition(*own.rendering, cast<Feature>(*library));
    }
}

namespace {

/// The payload feature of a flow or flow usage, if it has one.
PayloadFeature* flow_payload(const Element& element) {
    if (const auto* flow = as<Flow>(&element)) return flow->payload_feature();
    if (const auto* usage = as<FlowUsage>(&element)) return usage->payload_feature();
    return nullptr;
}

}  // namespace

void redefine_flow_payload(Type& flow) {
    PayloadFeature* payload = flow_payload(flow);
    if (payload == nullptr) return;
    // The redefinitions go into the payload's heritage, so the flow's list
    // stays as it is while it is walked.
    const auto& list = flow.heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const Element* general = list.element_at(i);
        if (general == nullptr || general == &flow || is_placeholder(*general)) continue;
        if (PayloadFeature* other = flow_payload(*general); other != nullptr && other != payload)
            add_implied_redefinition(*payload, *other);
    }
}

}  // namespace radude::sysml

namespace radude::sysml {

namespace {

bool is_state_kind(const Element* element) {
    return element != nullptr && (element->type_id() == Types::StateUsage || element->type_id() == Types::StateDefinition ||
                                  element->type_id() == Types::ExhibitStateUsage);
}

/// The entry, do and exit actions of a state, in that order.
std::array<ActionUsage*, 3> state_actions(const Type& state) {
    return {accessors::entry_action(state), accessors::do_action(state), accessors::exit_action(state)};
}

/// The trigger, guard and effect of a transition, in that order.
std::array<Feature*, 3> transition_features(const TransitionUsage& transition) {
    return {transition.trigger_action(), transition.guard_expression(), transition.effect_action()};
}

}  // namespace

void redefine_state_actions(Type& state) {
    if (!is_state_kind(&state)) return;
    auto own = state_actions(state);
    std::array<bool, 3> open{};
    bool any_open = false;
    for (std::size_t i = 0; i < own.size(); ++i) {
        open[i] = own[i] != nullptr && is_open(*own[i]);
        any_open |= open[i];
    }
    if (!any_open) return;
    const auto& list = state.heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        auto* general = as<Type>(list.element_at(i));
        if (!is_state_kind(general) || general == &state) continue;
        auto inherited = state_actions(*general);
        for (std::size_t k = 0; k < own.size(); ++k)
            if (open[k] && inherited[k] != nullptr && inherited[k] != own[k])
                add_implied_redefinition(*own[k], *inherited[k]);
    }
}

void redefine_transition_features(Type& type) {
    auto* transition = as<TransitionUsage>(&type);
    if (transition == nullptr) return;
    auto own = transition_features(*transition);
    if (own[0] == nullptr && own[1] == nullptr && own[2] == nullptr) return;
    const auto& list = transition->heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        auto* general = as<TransitionUsage>(list.element_at(i));
        if (general == nullptr || general == transition) continue;
        auto inherited = transition_features(*general);
        for (std::size_t k = 0; k < own.size(); ++k)
            if (own[k] != nullptr && inherited[k] != nullptr && inherited[k] != own[k])
                add_implied_redefinition(*own[k], *inherited[k]);
    }
}

}  // namespace radude::sysml

namespace radude::sysml {

namespace {

/// Functions, expressions and what is built on them: their invocations
/// redefine parameters by position like any other specialisation.
bool is_expression_like(const Element& element) {
    return is_metamodel_subtype_kind(element.type_id(), Types::Expression) ||
           is_metamodel_subtype_kind(element.type_id(), Types::Function);
}

bool is_public(const Relationship& membership) {
    const auto visibility = static_cast<VisibilityKind>(membership.get_header(header::visibility));
    return visibility == VisibilityKind::Public || visibility == VisibilityKind::Unset;
}

/// The type to redefine the features of: a feature stands for its target.
Type* invoked_type(Type* type) {
    if (type == nullptr || is_placeholder(*type)) return nullptr;
    if (auto* feature = as<Feature>(type)) return &feature->feature_target();
    return type;
}

}  // namespace

void redefine_ctor_args(const Type& type, Feature& feature) {
    std::vector<Feature*> arguments;
    const auto& owned = feature.owned_relationship_list();
    auto owned_kinds = owned.relationship_types();
    for (std::uint32_t i = 0; i < owned_kinds.size(); ++i)
        if (owned_kinds[i] == Types::ParameterMembership)
            if (auto* argument = as<Feature>(owned.element_at(i))) arguments.push_back(argument);
    if (arguments.empty() || !is_open(*arguments.front())) return;
    std::size_t next = 0;
    const auto& members = type.owned_relationship_list();
    auto kinds = members.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size() && next < arguments.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        auto* member = as<Feature>(members.element_at(i));
        if (member == nullptr || !is_public(*members.relationship_at(i))) continue;
        Feature& argument = *arguments[next++];
        auto created = detail::RelatedElements::create_owned_relationship(
            {&argument, &argument.heritage()}, {member, std::nullopt, Types::Redefinition, detail::Ownership::Referenced});
        created.relationship->set_is_implied(true);
        created.relationship->set_sema_state(SemaState::Scoped);
        // Recorded as added by analysis so that the semantic reset removes it.
        created.relationship->set_header(header::added_by_analysis, 1);
        register_redefinition(*created.relationship);
    }
}

void redefine_invocation_arguments(Expression& expression) {
    auto* invocation = as<InstantiationExpression>(&expression);
    if (invocation == nullptr) return;
    Type* invoked = invoked_type(instantiated_type(*invocation));
    if (invoked == nullptr) return;
    if (expression.type_id() == Types::ConstructorExpression) {
        if (Feature* result = own_result_parameter(expression)) redefine_ctor_args(*invoked, *result);
        return;
    }
    // An invocation of a function redefines its parameters through the
    // expression's typing by the function.
    if (!is_expression_like(*invoked)) redefine_ctor_args(*invoked, expression);
}

}  // namespace radude::sysml

namespace radude::sysml {

namespace {

/// The operator expression's operator is a classification test (`istype`,
/// `hastype`, `@`, `@@`).
bool is_classification_test(const Element* element) {
    const auto* expression = as<OperatorExpression>(element);
    if (expression == nullptr) return false;
    const auto op = static_cast<unsigned>(expression->explicit_operator());
    return op >= static_cast<unsigned>(Operator::IsType) && op <= static_cast<unsigned>(Operator::AtAt);
}

/// The type operand of a classification test: its first feature owned
/// through a plain feature membership.
Feature* type_operand(const Type& expression) {
    const auto& list = expression.owned_relationship_list();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::FeatureMembership)
            if (auto* feature = as<Feature>(list.element_at(i))) return feature;
    return nullptr;
}

}  // namespace

void redefine_classification_operands(Expression& expression) {
    if (!is_classification_test(&expression)) return;
    Feature* operand = type_operand(expression);
    if (operand == nullptr) return;
    const auto& list = expression.heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        Element* general = list.element_at(i);
        if (general == &expression || !is_classification_test(general)) continue;
        if (Feature* other = type_operand(*static_cast<Type*>(general)); other != nullptr && other != operand)
            add_implied_redefinition(*operand, *other);
    }
}

}  // namespace radude::sysml
