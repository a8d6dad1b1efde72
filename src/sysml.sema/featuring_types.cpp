// Featuring, variants, body expressions and constructor results.

#include "radude/sysml.sema/featuring_types.hpp"

#include "radude/sysml.sema/feature_names.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/featuring_stream.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/related_elements.hpp>

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace radude::sysml {

void mark_created_by_analysis(Relationship& relationship) {
    relationship.set_is_implied(true);
    relationship.set_sema_state(SemaState::Scoped);
    if (is<Specialization>(relationship)) relationship.set_header(header::added_by_analysis, 1);
    if (relationship.type_id() == Types::Redefinition) register_redefinition(relationship);
}

Relationship& create_by_analysis(Element& owner, GenericRelatedElements& list, Element& target, Types kind) {
    auto created = detail::RelatedElements::create_owned_relationship(
        {&owner, &list}, {&target, std::nullopt, kind, detail::Ownership::Referenced});
    mark_created_by_analysis(*created.relationship);
    return *created.relationship;
}

void copy_featuring_types(const Feature& source, Feature& target) {
    // The stream reads the source's lists, which may be the target's: collect
    // first, then append.
    std::vector<Type*> types;
    auto stream = featuring_types(source);
    while (auto featuring = stream.next())
        if (featuring->type != nullptr && !is_placeholder(*featuring->type)) types.push_back(featuring->type);
    for (Type* type : types) create_by_analysis(target, target.type_relationships(), *type, Types::TypeFeaturing);
}

void add_value_featuring(Expression& expression) {
    auto* owner = as<Feature>(expression.owner_link());
    if (owner == nullptr) return;
    const Feature* source = owner;
    if (is<Multiplicity>(owner)) {
        // A bound of the multiplicity written on an end belongs to the end's
        // cross feature; it is featured like the end.
        auto* owner2 = as<Feature>(owner->owner_link());
        auto* owner3 = owner2 != nullptr ? as<Feature>(owner2->owner_link()) : nullptr;
        if (owner3 != nullptr && owner3->owned_cross_feature() == owner2) source = owner3;
    } else if (expression.parent() == nullptr || expression.parent()->type_id() != Types::FeatureValue) {
        return;
    }
    copy_featuring_types(*source, expression);
}

void add_owner_featuring(Feature& feature) {
    auto* owner = as<Feature>(feature.owner_link());
    if (owner == nullptr) return;
    const Element* parent = feature.parent();
    if (is<Multiplicity>(feature) || (is<Usage>(feature) && parent != nullptr && parent->type_id() == Types::VariantMembership)) {
        copy_featuring_types(*owner, feature);
        return;
    }
    if (const auto* transition = as<TransitionUsage>(owner);
        transition != nullptr && feature.type_id() == Types::SuccessionAsUsage && transition->succession() == &feature)
        copy_featuring_types(*owner, feature);
}

void add_default_featuring_type(Feature& connector) {
    if (connector.owning_type() != nullptr) return;
    const auto& list = connector.type_relationships();
    for (Types kind : list.relationship_types())
        if (kind == Types::TypeFeaturing) return;
    Type* type = default_featuring_type(connector);
    if (type == nullptr || is_placeholder(*type)) return;
    create_by_analysis(connector, connector.type_relationships(), *type, Types::TypeFeaturing);
}

void add_variant_specialization(Usage& usage) {
    const Element* parent = usage.parent();
    if (parent == nullptr || parent->type_id() != Types::VariantMembership) return;
    Element* owner = usage.owner_link();
    if (auto* variation = as<Usage>(owner)) {
        if (variation->get_header(header::is_variation) != 0)
            create_by_analysis(usage, usage.heritage(), *variation, Types::Subsetting);
        return;
    }
    if (auto* definition = as<Definition>(owner); definition != nullptr && definition->get_header(header::is_variation) != 0)
        create_by_analysis(usage, usage.heritage(), *definition, Types::FeatureTyping);
}

void copy_parameter_heritage_to_body(Expression& expression) {
    if (expression.type_id() != Types::Expression) return;
    auto* reference = as<FeatureReferenceExpression>(expression.owning_type());
    if (reference == nullptr || reference->parent() == nullptr || reference->parent()->type_id() != Types::FeatureValue)
        return;
    auto* parameter = as<Feature>(reference->owner_link());
    if (parameter == nullptr || parameter->type_id() != Types::Feature || !parameter->is_directed() ||
        !is<InvocationExpression>(parameter->owning_type()))
        return;
    const auto& list = parameter->heritage();
    std::vector<std::pair<Types, Element*>> entries;
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        Element* target = list.element_at(i);
        if (target == nullptr || !is<Type>(*target)) continue;
        Types kind = kinds[i];
        if (kind == Types::Redefinition || kind == Types::ReferenceSubsetting || kind == Types::CrossSubsetting)
            kind = Types::Subsetting;
        // The expression is a feature, so only feature relationships fit.
        if (kind != Types::Subsetting && kind != Types::FeatureTyping) continue;
        if (kind == Types::Subsetting && !is<Feature>(*target)) continue;
        entries.emplace_back(kind, target);
    }
    for (const auto& [kind, target] : entries) create_by_analysis(expression, expression.heritage(), *target, kind);
}

void type_constructor_result(ConstructorExpression& expression) {
    Type* instantiated = instantiated_type(expression);
    if (instantiated == nullptr || is_placeholder(*instantiated)) return;
    Feature* result = own_result_parameter(expression);
    if (result == nullptr) return;
    create_by_analysis(*result, result->heritage(), *instantiated, is<Feature>(*instantiated) ? Types::Subsetting : Types::FeatureTyping);
}

}  // namespace radude::sysml

namespace radude::sysml {

namespace {

bool is_action_usage_kind(Types kind) {
    return is_metamodel_subtype_kind(kind, Types::ActionUsage);
}

bool is_action_kind(const Element* element) {
    return element != nullptr && (is_action_usage_kind(element->type_id()) ||
                                  is_metamodel_subtype_kind(element->type_id(), Types::ActionDefinition));
}

/// The kinds of classes: a usage owned by one of them may vary in time.
bool is_class_kind(Types kind) {
    switch (kind) {
    case Types::Class:
    case Types::Structure:
    case Types::Behavior:
    case Types::Function:
    case Types::Metaclass:
    case Types::AssociationStructure:
    case Types::Predicate:
    case Types::Interaction: return true;
    default: return is_metamodel_subtype_kind(kind, Types::OccurrenceDefinition);
    }
}

bool specializes_library(const Type& type, std::string_view package, std::string_view name) {
    const std::array<std::string_view, 2> path{package, name};
    return specializes(type, std::span<const std::string_view>(path));
}

}  // namespace

bool compute_may_time_vary(const Usage& usage) {
    if (usage.is_portion()) return false;
    const Types kind = usage.type_id();
    if (kind == Types::BindingConnector || kind == Types::BindingConnectorAsUsage || kind == Types::SuccessionAsUsage)
        return false;
    if (usage.is_composite() && is_action_usage_kind(kind)) return false;
    const Type* owner = usage.owning_type();
    if (owner == nullptr) return false;
    if (!is_class_kind(owner->type_id()) && !specializes_library(*owner, "Occurrences", "Occurrence")) return false;
    if (usage.is_composite()) {
        const auto& list = usage.heritage();
        for (std::uint32_t i = 0; i < list.size(); ++i)
            if (is_action_kind(list.element_at(i))) return false;
    }
    // Self links, happens links and composite actions do not vary in time;
    // the three are looked for in one walk of the usage's heritage.
    static constexpr std::array<std::string_view, 2> self_links{"Links", "SelfLinks"};
    static constexpr std::array<std::string_view, 2> happens_link{"Occurrences", "HappensLink"};
    static constexpr std::array<std::string_view, 2> action{"Actions", "Action"};
    const std::array<std::span<const std::string_view>, 3> fixed{self_links, happens_link, action};
    return !specializes_any(usage, std::span(fixed).first(usage.is_composite() ? 3 : 2));
}

}  // namespace radude::sysml
