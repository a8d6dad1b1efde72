#include "reflection/custom_getters.hpp"

#include "reflection/conversions.hpp"

#include "radude/sysml.interpreter/operators.hpp"

#include "radude/sysml.model/accessor_searches.hpp"
#include "radude/sysml.model/derived_properties.hpp"
#include "radude/sysml.model/featuring_stream.hpp"
#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/feature_walks.hpp"
#include "radude/sysml.model/members.hpp"
#include "radude/sysml.model/paths.hpp"
#include "radude/sysml.model/views.hpp"

namespace radude::sysml::vm::detail::custom {

Value Element__qualifiedName(Context&, const Element& element) {
    auto names = qualified_name(element);
    if (!names || names->empty()) return {};
    return qualified_name_value(*names);
}

namespace {
enum class RelationshipGroup { Model, Association, Connector, None };

RelationshipGroup group_of(const Element& element) {
    if (is<Relationship>(element)) return RelationshipGroup::Model;
    if (is_metamodel_subtype_kind(element.type_id(), Types::Association)) return RelationshipGroup::Association;
    if (is_metamodel_subtype_kind(element.type_id(), Types::Connector)) return RelationshipGroup::Connector;
    return RelationshipGroup::None;
}
}  // namespace

Value Relationship__isImplied(Context&, const Element& element) {
    // The flag is kept in the header of relationships, connectors and
    // associations alike.
    if (group_of(element) == RelationshipGroup::None) return {};
    return Value(element.get_header(header::is_implied) != 0);
}

Value Relationship__target(Context& context, const Element& element) {
    switch (group_of(element)) {
    case RelationshipGroup::Model: return reflect(context, unchecked_as<Relationship>(&element)->target());
    case RelationshipGroup::Association: return reflect(context, accessors::association_targets(*as<Namespace>(&element)));
    case RelationshipGroup::Connector: return reflect(context, accessors::connector_target(*as<Namespace>(&element)));
    case RelationshipGroup::None: break;
    }
    return {};
}

Value Relationship__source(Context& context, const Element& element) {
    switch (group_of(element)) {
    case RelationshipGroup::Model: return reflect(context, unchecked_as<Relationship>(&element)->source());
    case RelationshipGroup::Association: return reflect(context, accessors::association_source(*as<Namespace>(&element)));
    case RelationshipGroup::Connector: return reflect(context, accessors::connector_source(*as<Namespace>(&element)));
    case RelationshipGroup::None: break;
    }
    return {};
}

Value Relationship__owningRelatedElement(Context& context, const Element& element) {
    if (group_of(element) != RelationshipGroup::Model) return {};
    return bind_element(context, unchecked_as<Relationship>(&element)->owning_related_element());
}

Value Relationship__ownedRelatedElement(Context& context, const Element& element) {
    switch (group_of(element)) {
    case RelationshipGroup::Model: {
        std::vector<Value> items;
        projections::OwnedElements::expand(*const_cast<Relationship*>(unchecked_as<Relationship>(&element)),
                                           [&](Element& owned) {
                                               items.push_back(bind_element(context, &owned));
                                               return false;
                                           });
        return list_value(std::move(items));
    }
    case RelationshipGroup::Association:
        return reflect(context, accessors::owned_related_elements(*as<Namespace>(&element)));
    case RelationshipGroup::Connector:
    case RelationshipGroup::None: break;
    }
    return {};
}

Value Relationship__relatedElement(Context& context, const Element& element) {
    switch (group_of(element)) {
    case RelationshipGroup::Model: {
        auto* relationship = unchecked_as<Relationship>(&element);
        std::vector<Value> items;
        for (Element* e : relationship->source()) items.push_back(bind_element(context, e));
        for (Element* e : relationship->target()) items.push_back(bind_element(context, e));
        return list_value(std::move(items));
    }
    case RelationshipGroup::Association: return reflect(context, accessors::related_elements(*as<Namespace>(&element)));
    case RelationshipGroup::Connector: return reflect(context, accessors::related_element(*as<Namespace>(&element)));
    case RelationshipGroup::None: break;
    }
    return {};
}

Value AnnotatingElement__annotatedElement(Context& context, const Element& element) {
    // What the element's own annotations annotate; without any (and always
    // for documentation and textual representations) its owner.
    std::vector<Value> items;
    bool own_annotations = false;
    if (!is_any<Documentation, TextualRepresentation>(element)) {
        for (Element* relationship : owned_annotating_relationship(element)) {
            auto* annotation = as<Annotation>(relationship);
            if (annotation == nullptr) continue;
            own_annotations = true;
            if (Element* annotated = annotation->annotated_element()) items.push_back(bind_element(context, annotated));
        }
    }
    if (!own_annotations) {
        Element* owner = element.owner();
        if (owner != nullptr && is_any<Namespace, Relationship>(*owner)) items.push_back(bind_element(context, owner));
    }
    return list_value(std::move(items));
}

Value Dependency__client(Context& context, const Element& element) {
    auto* dependency = as<Dependency>(&element);
    if (dependency == nullptr) return {};
    return element_list_value(context, dependency->client().elements());
}

Value Dependency__supplier(Context& context, const Element& element) {
    auto* dependency = as<Dependency>(&element);
    if (dependency == nullptr) return {};
    return element_list_value(context, dependency->supplier().elements());
}

Value Feature__type(Context& context, const Element& element) {
    auto* feature = as<Feature>(&element);
    if (feature == nullptr) return {};
    std::vector<Value> items;
    // Each call continues the same walk with the next typed type.
    HeritageStream stream = heritage_stream(*feature, HeritageOptions{true, true, true});
    while (Type* type = first_typing(stream)) items.push_back(bind_element(context, type));
    return list_value(std::move(items));
}

namespace {
// The types of the association's end features after the first `skip` ends.
// The end view's own projection keeps one type per end; an end typed more
// than once contributes all its types here.
Value end_types(Context& context, const Element& element, std::size_t skip) {
    std::vector<Value> items;
    std::size_t ends = 0;
    accessors::association_end(*unchecked_as<Namespace>(&element)).for_each([&](Feature* end) {
        if (ends++ < skip) return false;
        HeritageStream stream = heritage_stream(*end, HeritageOptions{true, true, true});
        while (Type* type = first_typing(stream)) items.push_back(bind_element(context, type));
        return false;
    });
    return list_value(std::move(items));
}
}  // namespace

Value Association__relatedType(Context& context, const Element& element) { return end_types(context, element, 0); }
Value Association__targetType(Context& context, const Element& element) { return end_types(context, element, 1); }

Value FramedConcernMembership__referencedConcern(Context& context, const Element& element) {
    auto* membership = as<FramedConcernMembership>(&element);
    ConcernUsage* concern = membership != nullptr ? owned_concern(*membership) : nullptr;
    if (concern == nullptr) return {};
    const ReferenceSubsetting* subsetting = concern->owned_reference_subsetting();
    if (subsetting == nullptr) return bind_element(context, concern);
    Element* referenced = subsetting->related_element();
    return referenced != nullptr && referenced->type_id() == Types::ConcernUsage ? bind_element(context, referenced)
                                                                                 : Value();
}

Value Feature__featuringType(Context& context, const Element& element) {
    auto* feature = as<Feature>(&element);
    if (feature == nullptr) return {};
    std::vector<Value> items;
    auto stream = featuring_types(*feature);
    while (auto featuring = stream.next())
        if (featuring->type != nullptr) items.push_back(bind_element(context, featuring->type));
    return list_value(std::move(items));
}

Value PortConjugation__conjugatedPortDefinition(Context& context, const Element& element) {
    auto* conjugation = as<PortConjugation>(&element);
    if (conjugation == nullptr) return {};
    return bind_element(context, as<ConjugatedPortDefinition>(conjugation->conjugated_type()));
}

Value EnumerationDefinition__isVariation(Context&, const Element&) { return Value(true); }

Value FeatureMembership__owningType(Context& context, const Element& element) {
    auto* membership = as<Membership>(&element);
    if (membership == nullptr) return {};
    return bind_element(context, as<Type>(membership_owning_namespace(*membership)));
}

Value FeatureValue__isInitial(Context&, const Element& element) {
    return Value(element.get_header(header::is_initial) != 0);
}

Value FeatureValue__isDefault(Context&, const Element& element) {
    return Value(element.get_header(header::is_default) != 0);
}

Value ViewUsage__exposedElement(Context& context, const Element& element) {
    auto* view = as<Namespace>(&element);
    if (view == nullptr) return {};
    // The accessor's view yields the memberships; the property lists what
    // they expose.
    std::vector<Value> items;
    accessors::exposed_element(*view).for_each([&](Membership* membership) {
        if (Element* member = membership->member_element()) items.push_back(bind_element(context, member));
        return false;
    });
    return list_value(std::move(items));
}

Value MultiplicityRange__bound(Context& context, const Element& element) {
    auto* range = as<MultiplicityRange>(&element);
    if (range == nullptr) return {};
    std::vector<Value> items;
    if (Expression* lower = lower_bound(*range)) items.push_back(bind_element(context, lower));
    if (Expression* upper = upper_bound(*range)) items.push_back(bind_element(context, upper));
    return list_value(std::move(items));
}

namespace {
Value operator_text(const Element& element) {
    auto* expression = as<OperatorExpression>(&element);
    if (expression == nullptr) return {};
    return Value(operator_name(static_cast<unsigned>(expression->explicit_operator())));
}
}  // namespace

Value CollectExpression__operator(Context&, const Element& element) { return operator_text(element); }
Value FeatureChainExpression__operator(Context&, const Element& element) { return operator_text(element); }
Value IndexExpression__operator(Context&, const Element& element) { return operator_text(element); }
Value OperatorExpression__operator(Context&, const Element& element) { return operator_text(element); }
Value SelectExpression__operator(Context&, const Element& element) { return operator_text(element); }

}  // namespace radude::sysml::vm::detail::custom
