#pragma once
// The getters whose reading is no plain accessor call. Each runs after the
// generated getter has checked the element's kind against its metaclass.

#include "radude/sysml.interpreter/context.hpp"
#include "radude/sysml.interpreter/value.hpp"

namespace radude::sysml {
class Element;
}

namespace radude::sysml::vm::detail::custom {

/// The names from the document root down, joined by "::"; null when some
/// element on the way has no name its namespace resolves back to it.
Value Element__qualifiedName(Context& context, const Element& element);
/// The properties of a relationship by kind group: the model's
/// relationships read their ends; associations (types in the model) read
/// their end features; connectors the features their ends reference.
Value Relationship__isImplied(Context& context, const Element& element);
Value Relationship__target(Context& context, const Element& element);
Value Relationship__source(Context& context, const Element& element);
Value Relationship__owningRelatedElement(Context& context, const Element& element);
Value Relationship__ownedRelatedElement(Context& context, const Element& element);
Value Relationship__relatedElement(Context& context, const Element& element);
/// The elements annotated by the annotating element's own annotations;
/// without any, and always for documentation and textual representations,
/// its owner when that is a namespace or a relationship.
Value AnnotatingElement__annotatedElement(Context& context, const Element& element);
/// The client and the supplier ends of a dependency.
Value Dependency__client(Context& context, const Element& element);
Value Dependency__supplier(Context& context, const Element& element);
/// Every type reached through the feature's typings in heritage order,
/// implied relationships included.
Value Feature__type(Context& context, const Element& element);
/// The featuring types of a feature, implied type featurings included.
Value Feature__featuringType(Context& context, const Element& element);
/// The conjugated type of a port conjugation when it is a conjugated port
/// definition.
Value PortConjugation__conjugatedPortDefinition(Context& context, const Element& element);
/// An enumeration definition is always a variation.
Value EnumerationDefinition__isVariation(Context& context, const Element& element);
/// The membership's owning namespace when it is a type.
Value FeatureMembership__owningType(Context& context, const Element& element);
/// The flags of a feature value.
Value FeatureValue__isInitial(Context& context, const Element& element);
Value FeatureValue__isDefault(Context& context, const Element& element);
/// Every type of every end feature, ends in view order, each end's types in
/// heritage order.
Value Association__relatedType(Context& context, const Element& element);
/// As `relatedType` without the first end feature, typed or not.
Value Association__targetType(Context& context, const Element& element);
/// The concern the owned concern refers to, or the owned concern itself when
/// it refers to nothing; a reference through a chain is not followed.
Value FramedConcernMembership__referencedConcern(Context& context, const Element& element);
/// The member elements of the memberships the view usage's exposes bring in.
Value ViewUsage__exposedElement(Context& context, const Element& element);
/// The bounds that are present, lower first.
Value MultiplicityRange__bound(Context& context, const Element& element);
/// The text of the expression's operator ("unknown" from code 39 on).
Value CollectExpression__operator(Context& context, const Element& element);
Value FeatureChainExpression__operator(Context& context, const Element& element);
Value IndexExpression__operator(Context& context, const Element& element);
Value OperatorExpression__operator(Context& context, const Element& element);
Value SelectExpression__operator(Context& context, const Element& element);

}  // namespace radude::sysml::vm::detail::custom
