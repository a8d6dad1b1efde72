#pragma once
// Relationships that follow from an element's place in the model rather
// than from the standard library: expressions and multiplicities featured
// like the feature they belong to, connectors featured by their default
// featuring type, variants specialising their variation, body expressions
// taking over the heritage of the parameter they are bound to, and the
// result of a constructor expression typed by what it instantiates; and
// whether a usage's values may vary in time. Every
// relationship created is implied and removed again by the semantic reset.

#include <radude/sysml.model/generated/classes.hpp>

namespace radude::sysml {

/// Marks a relationship that analysis created: implied, scoped and (for
/// specialisations) recorded as added by analysis; a redefinition is also
/// registered with its owning type.
void mark_created_by_analysis(Relationship& relationship);

/// A new relationship of `kind` from `owner`, held in `list` (one of the
/// owner's own lists), to `target`, marked as created by analysis.
Relationship& create_by_analysis(Element& owner, GenericRelatedElements& list, Element& target, Types kind);

/// Gives `target` a type featuring by every featuring type of `source`, in
/// the order of its featuring-types stream; no check for an equal one.
void copy_featuring_types(const Feature& source, Feature& target);

/// An expression that is the value of a feature, or a bound of a
/// multiplicity of a feature, is featured like that feature (a bound of the
/// multiplicity of a cross feature like its end feature).
void add_value_featuring(Expression& expression);

/// A multiplicity owned by a feature, a variant owned by a feature, and the
/// succession of a transition are featured like their owner.
void add_owner_featuring(Feature& feature);

/// A connector not owned through a feature membership and without a type
/// featuring is featured by its default featuring type.
void add_default_featuring_type(Feature& connector);

/// A variant of a variation usage subsets it; one of a variation definition
/// is typed by it.
void add_variant_specialization(Usage& usage);

/// The body expression of an argument takes over the parameter's heritage,
/// redefinitions and other subsettings becoming subsettings.
void copy_parameter_heritage_to_body(Expression& expression);

/// The result of a constructor expression subsets the instantiated feature
/// or is typed by the instantiated type.
void type_constructor_result(ConstructorExpression& expression);

/// Whether the values of a usage may change over the life of its owner: a
/// usage of an occurrence that is no portion, binding, succession, composite
/// action or link of its owner to itself.
bool compute_may_time_vary(const Usage& usage);

}  // namespace radude::sysml
