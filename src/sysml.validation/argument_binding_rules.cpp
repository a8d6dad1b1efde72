// Rules on the arguments of invocations and constructions: each argument
// binds (redefines) one input of the invoked behavior, or one public feature
// of the constructed type, and no input is bound twice.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/membership_walk.hpp>
#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/type_operations.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <boost/container/flat_map.hpp>
#include <boost/container/small_vector.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>

namespace radude::sysml::rules {

namespace {

using Inputs = boost::container::small_vector<const Feature*, 32>;

#define RADUDE_CODE(fn, text)              \
    const StringID& fn() {                 \
        static const StringID value(text); \
        return value;                      \
    }
RADUDE_CODE(instantiated_type_code, "invocation-expression-instantiated-type")
RADUDE_CODE(invocation_duplicate_code, "invocation-expression-no-duplicate-parameter-redefinition")
RADUDE_CODE(invocation_owned_code, "invocation-expression-owned-features")
RADUDE_CODE(missing_arguments_code, "invocation-expression-missing-arguments")
RADUDE_CODE(invocation_code, "invocation-expression-parameter-redefinition")
RADUDE_CODE(constructor_duplicate_code, "constructor-expression-no-duplicate-feature-redefinition")
RADUDE_CODE(constructor_owned_code, "constructor-expression-owned-features")
RADUDE_CODE(constructor_code, "constructor-expression-result-feature-redefinition")
#undef RADUDE_CODE

struct ArgumentBindingCodes {
    StringID duplicate;
    StringID main;
    std::optional<std::pair<DiagnosticSeverity, StringID>> missing;
    std::string_view message;
};

bool is_behavior(const Element& element) {
    // The systems language's behavioral definitions count as behaviors too.
    static const RuleKinds behaviors =
        kinds_of<Behavior>() | kinds_of<Function>() | kinds_of<Predicate>() | kinds_of<Interaction>() |
        kinds_of<ConstraintDefinition>() | kinds_of<RequirementDefinition>() | kinds_of<ConcernDefinition>() |
        kinds_of<ActionDefinition>() | kinds_of<CalculationDefinition>() | kinds_of<CaseDefinition>() |
        kinds_of<AnalysisCaseDefinition>() | kinds_of<VerificationCaseDefinition>() | kinds_of<UseCaseDefinition>() |
        kinds_of<ViewpointDefinition>() | kinds_of<FlowDefinition>() | kinds_of<StateDefinition>();
    return behaviors.test(static_cast<std::size_t>(element.type_id()));
}

bool is_owned_feature_membership(Types kind) {
    static const RuleKinds members = kinds_of<FeatureMembership>();
    return members.test(static_cast<std::size_t>(kind));
}

// The invoked or constructed type: a feature stands for the last feature of
// its chain; an unresolved name gives none.
const Type* resolved_instantiated_type(const InstantiationExpression& expression) {
    const Type* type = instantiated_type(expression);
    if (type == nullptr) return nullptr;
    if (const auto* feature = as<Feature>(type)) type = &feature_target(*feature);
    return is_placeholder(*type) ? nullptr : type;
}

// The features of the type (owned and inherited, redefined ones hidden) that
// pass `keep`, in visit order.
template <class Keep>
Inputs collect_inputs(const Type& type, Keep keep) {
    Inputs inputs;
    MembershipWalkOptions options;
    options.inherited = WalkMode::OwnThenOther;
    ReferenceContext seen;
    visit_memberships(
        type, options,
        [&](Membership& membership, Element& element) {
            const auto* feature = as<Feature>(&element);
            if (feature != nullptr && is_owned_feature_membership(membership.type_id()) && keep(membership, *feature))
                inputs.push_back(feature);
            return false;
        },
        &seen);
    return inputs;
}

// The feature and every feature it redefines, directly or through the
// features it redefines (implied redefinitions included).
void add_redefinition_closure(Inputs& out, const Feature& feature) {
    if (std::find(out.begin(), out.end(), &feature) != out.end()) return;
    out.push_back(&feature);
    for (std::size_t i = out.size() - 1; i < out.size(); ++i) {
        const auto& heritage = out[i]->heritage();
        for (std::uint32_t j = 0; j < heritage.size(); ++j) {
            if (heritage.relationship_types()[j] != Types::Redefinition) continue;
            const auto* redefined = as<Feature>(heritage.elements()[j]);
            if (redefined != nullptr && std::find(out.begin(), out.end(), redefined) == out.end())
                out.push_back(redefined);
        }
    }
}

// Whether `feature` is `input` or the two meet along redefinitions. The
// parameters of a specialized behavior redefine those of its general by
// position, and an argument may name either: both stand for one input.
bool same_input(const Feature& feature, const Feature& input) {
    if (&feature == &input) return true;
    Inputs closure;
    add_redefinition_closure(closure, feature);
    if (std::find(closure.begin(), closure.end(), &input) != closure.end()) return true;
    closure.clear();
    add_redefinition_closure(closure, input);
    return std::find(closure.begin(), closure.end(), &feature) != closure.end();
}

// The inputs less those of generals that the invoked type's own inputs
// redefine by position: a behavior's parameters stand for its general's in
// order, without a written redefinition.
Inputs without_positionally_redefined(const Type& invoked, const Inputs& inputs) {
    // The input's position among the inputs its owning type declares.
    const auto index_in_owner = [](const Feature& input) {
        std::size_t index = 0;
        const Type* owner = input.owning_type();
        if (owner == nullptr) return index;
        const auto& list = owner->owned_relationship_list();
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            if (!is_owned_feature_membership(list.relationship_types()[i])) continue;
            const auto* feature = as<Feature>(list.elements()[i]);
            if (feature == &input) return index;
            const auto direction = feature != nullptr ? feature->direction() : std::nullopt;
            if (direction && *direction != FeatureDirectionKind::Out) ++index;
        }
        return index;
    };
    std::size_t own = 0;
    for (const Feature* input : inputs) own += input->owning_type() == &invoked ? 1 : 0;
    Inputs kept;
    for (const Feature* input : inputs)
        if (input->owning_type() == &invoked || index_in_owner(*input) >= own) kept.push_back(input);
    return kept;
}

// Reports the arguments (owned features of `owner`) that bind none of
// `inputs`, the inputs bound twice and, when asked, the inputs left unbound
// without a default.
void check_argument_bindings(const Type& owner, std::span<const Feature* const> inputs,
                             const ArgumentBindingCodes& codes, RuleContext& context) {
    boost::container::small_flat_map<const Feature*, const Feature*, 32> bound;
    std::size_t position = 0;
    const auto& list = owner.owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!is_owned_feature_membership(list.relationship_types()[i])) continue;
        const auto* argument = as<Feature>(list.elements()[i]);
        if (argument == nullptr) continue;
        const auto direction = argument->direction();
        const bool takes_part = list.relationship_types()[i] == Types::ParameterMembership ||
                                (direction && *direction != FeatureDirectionKind::Out);
        if (!takes_part) continue;
        bool binds_input = false;
        const auto& heritage = argument->heritage();
        // Resolution binds positional arguments to the owned features of the
        // invoked type only; one it left unbound while an inherited input
        // stands at its position is not judged.
        const bool redefines_any = std::any_of(heritage.relationship_types().begin(), heritage.relationship_types().end(),
                                               [](Types kind) { return kind == Types::Redefinition; });
        if (!redefines_any && position < inputs.size()) binds_input = true;
        ++position;
        for (std::uint32_t j = 0; j < heritage.size(); ++j) {
            if (heritage.relationship_types()[j] != Types::Redefinition) continue;
            const auto* redefined = as<Feature>(heritage.elements()[j]);
            // An unresolved name is reported by resolution.
            if (redefined == nullptr || is_placeholder(*redefined)) {
                binds_input = true;
                continue;
            }
            binds_input = binds_input || std::any_of(inputs.begin(), inputs.end(), [&](const Feature* input) {
                return same_input(*redefined, *input);
            });
            const auto [at, inserted] = bound.try_emplace(redefined, argument);
            if (inserted) continue;
            const auto* relationship = heritage.relationships()[j];
            DiagnosticArgs args = with_code(
                relationship != nullptr ? at_field(*relationship, "target") : at_node(*argument), codes.duplicate);
            args.related_information.push_back(note_at(*at->second, "Already bound here"));
            context.report(std::move(args), "Feature already bound");
        }
        if (!binds_input) context.report(with_code(at_node(*argument), codes.main), "{}", codes.message);
    }
    if (!codes.missing) return;
    for (const Feature* input : inputs) {
        if (input->value_expression() != nullptr) continue;
        // The subject of an invoked requirement or case is bound by its
        // context when the invocation leaves it out.
        if (is<SubjectMembership>(input->parent())) continue;
        if (std::any_of(bound.begin(), bound.end(), [&](const auto& entry) { return same_input(*entry.first, *input); }))
            continue;
        context.report(with_code(at_node(owner, codes.missing->first), codes.missing->second),
                       "Argument missing for parameter `{:n}`", *input);
    }
}

}  // namespace

RuleDescriptor InvocationExpressionParameterRedefinition::descriptor() {
    static const std::array<RuleCode, 4> extra{
        RuleCode{instantiated_type_code(), std::nullopt, documentation(instantiated_type_code().view())},
        RuleCode{invocation_duplicate_code(), std::nullopt, documentation(invocation_duplicate_code().view())},
        RuleCode{invocation_owned_code(), std::nullopt, documentation(invocation_owned_code().view())},
        RuleCode{missing_arguments_code(), std::nullopt, documentation(missing_arguments_code().view())}};
    return make_descriptor(invocation_code().view(), documentation(invocation_code().view()), extra);
}

void InvocationExpressionParameterRedefinition::check(const InvocationExpression& expression,
                                                      RuleContext& context) const {
    // Invoked behaviors and the features arguments redefine come with resolution.
    if (expression.sema_state() < SemaState::Resolved) return;
    bool check_arguments = true;
    if (const Type* type = instantiated_type(expression); type != nullptr && !is_placeholder(*type) &&
                                                          !is_behavior(*type)) {
        bool single_behavior = false;
        // A step (an expression, an action or calculation usage) is itself
        // a performance of its behavior: it is invoked as it stands.
        if (is<Step>(type)) single_behavior = true;
        else if (const auto* feature = as<Feature>(type)) {
            std::vector<const Type*> types;
            bool unresolved = false;
            auto stream = heritage_stream(*feature, HeritageOptions{true, true, true});
            while (const Type* typed = first_typing(stream)) {
                unresolved = unresolved || is_placeholder(*typed);
                types.push_back(typed);
            }
            const auto specific = most_specific_types(types);
            // An unresolved type is reported by resolution.
            single_behavior = unresolved || (specific.size() == 1 && is_behavior(*specific.front()));
        }
        if (!single_behavior) {
            const Membership* membership = instantiated_type_membership(expression);
            context.report(with_code(membership != nullptr ? at_node(*membership) : at_node(expression),
                                     instantiated_type_code()),
                           "Invocation expression must invoke a `Behavior` or a feature typed by a single `Behavior`");
            check_arguments = false;
        }
    }
    if (check_arguments) {
        if (const Type* invoked = resolved_instantiated_type(expression)) {
            ArgumentBindingCodes codes{invocation_duplicate_code(), invocation_code(), std::nullopt,
                                       "Unexpected argument: invocation expression argument must redefine an input "
                                       "feature"};
            if (missing_severity) codes.missing.emplace(*missing_severity, missing_arguments_code());
            const auto inputs = collect_inputs(*invoked, [](const Membership&, const Feature& feature) {
                const auto direction = feature.direction();
                return direction && *direction != FeatureDirectionKind::Out;
            });
            check_argument_bindings(expression, without_positionally_redefined(*invoked, inputs), codes, context);
        }
    }
    const auto& list = expression.owned_relationship_list();
    bool result_seen = false;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const Types kind = list.relationship_types()[i];
        if (!is_owned_feature_membership(kind)) continue;
        const auto* feature = as<Feature>(list.elements()[i]);
        if (feature == nullptr) continue;
        const auto direction = feature->direction();
        if (direction && *direction == FeatureDirectionKind::In) continue;
        if (kind == Types::ReturnParameterMembership && !result_seen) {
            result_seen = true;
            continue;
        }
        context.report(with_code(at_node(*feature), invocation_owned_code()),
                       "Invocation expression must not have owned non-input features other than its result");
    }
}

RuleDescriptor ConstructorExpressionParameterRedefinition::descriptor() {
    static const std::array<RuleCode, 2> extra{
        RuleCode{constructor_duplicate_code(), std::nullopt, documentation(constructor_duplicate_code().view())},
        RuleCode{constructor_owned_code(), std::nullopt, documentation(constructor_owned_code().view())}};
    return make_descriptor(constructor_code().view(), documentation(constructor_code().view()), extra);
}

void ConstructorExpressionParameterRedefinition::check(const ConstructorExpression& expression,
                                                       RuleContext& context) const {
    if (expression.sema_state() < SemaState::Resolved) return;
    const auto& list = expression.owned_relationship_list();
    const Feature* result = nullptr;
    for (std::uint32_t i = 0; i < list.size() && result == nullptr; ++i)
        if (list.relationship_types()[i] == Types::ReturnParameterMembership) result = as<Feature>(list.elements()[i]);
    if (result == nullptr) return;
    if (const Type* constructed = resolved_instantiated_type(expression)) {
        const ArgumentBindingCodes codes{
            constructor_duplicate_code(), constructor_code(), std::nullopt,
            "Unexpected argument: constructor expression argument must redefine a public feature"};
        const auto inputs = collect_inputs(*constructed, [](const Membership& membership, const Feature&) {
            return visibility(membership) == VisibilityKind::Public;
        });
        check_argument_bindings(*result, inputs, codes, context);
    }
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!is_owned_feature_membership(list.relationship_types()[i])) continue;
        const Element* element = list.elements()[i];
        if (element == nullptr || element == result) continue;
        context.report(with_code(at_node(*element), constructor_owned_code()),
                       "Constructor expression must not have owned features other than its result");
    }
}

}  // namespace radude::sysml::rules
