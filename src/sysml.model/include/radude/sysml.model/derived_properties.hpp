#pragma once
// Derived properties read from one element's own lists or owner link: message
// connections, conjugated port definitions, exhibited states and the
// feature a chain or reference expression names.

#include "radude/sysml.model/element.hpp"

#include <optional>

namespace radude::sysml {

class HeritageStream;

/// True when the usage's declared-end list is not empty and starts with a row
/// that is not an end feature membership: the usage declares messages.
bool is_message_connection(const ConnectorAsUsage& usage) noexcept;

/// The definition's owned conjugator when it is exactly a port conjugation.
PortConjugation* owned_port_conjugator(const Type& definition) noexcept;
/// The port definition a conjugated port definition belongs to: its owner
/// link when that is a port definition (conjugated or not).
PortDefinition* original_port_definition(const ConjugatedPortDefinition& definition) noexcept;

/// The state an exhibit usage exhibits: the usage itself without a reference
/// subsetting, else the referenced feature (the end of its chain when it is
/// chained); none unless that is a state usage or an exhibit state usage.
StateUsage* exhibited_state(const ExhibitStateUsage& usage) noexcept;

/// The feature of the first body row whose relationship is a membership but
/// no parameter membership of any sort and whose element is a feature. A
/// row without element is a contract failure.
Feature* target_feature(const FeatureChainExpression& expression);
Feature* referent(const FeatureReferenceExpression& expression);

/// Whether the definition is a variation (an enumeration always is).
bool is_variation(const Definition& definition) noexcept;
/// Stores the variation flag and returns true; an enumeration keeps its flag
/// and the call returns false.
bool set_variation(Definition& definition, bool value) noexcept;

/// The feature a chaining belongs to: its parent when that is a feature.
Feature* feature_chained(const FeatureChaining& chaining) noexcept;
/// The feature a value belongs to: its owner link when that is a feature.
Feature* feature_with_value(const FeatureValue& value) noexcept;
/// The membership's member when it is exactly a concern usage.
ConcernUsage* owned_concern(const FramedConcernMembership& membership) noexcept;
/// The concern the owned concern refers to through its reference subsetting
/// when that is exactly a concern usage; none without reference.
ConcernUsage* referenced_concern(const FramedConcernMembership& membership) noexcept;

/// The function that types the calculation usage (its first typing by a
/// function or calculation definition).
Type* calculation_definition(const CalculationUsage& usage);

/// The feature's first owned cross subsetting (a wrong relationship in its
/// entry is a contract failure).
CrossSubsetting* owned_cross_subsetting(const Feature& feature);
/// The crossing feature of an end: the second chaining feature of the feature
/// its cross subsetting crosses; none without a cross subsetting or when that
/// chain has fewer than two features.
Feature* cross_feature(const Feature& feature);
/// The feature held by the owned cross-feature membership, else the element
/// of the first body row that is exactly an owning membership of a feature
/// able to cross (no multiplicity, metadata or binding connector).
Feature* cross_feature_or_member(const Feature& feature) noexcept;
/// The end of the chain of the feature the feature's reference subsetting
/// references; none without a reference subsetting to a feature.
Feature* referenced_feature_target(const Feature& feature) noexcept;

/// The first type reached through a typing along an open heritage stream:
/// typings end the walk, subsettings, redefinitions, reference subsettings,
/// chainings, conjugations and implied specializations of features are
/// followed depth first, everything else is passed over without expanding.
Type* first_typing(HeritageStream& stream);
/// The same on a stream the call opens over the feature, implied
/// relationships included.
Type* first_typing(const Feature& feature);

/// The feature's value expression, engaged exactly when there is one.
std::optional<Expression*> value_expression_opt(const Feature& feature) noexcept;
/// The argument a body row binds: for a parameter membership row, the value
/// expression of its feature; none for any other row.
std::optional<Expression*> parameter_row_argument(const RelatedEntry& row) noexcept;

/// Flags kept in the element header, for the kinds whose model class does
/// not declare them (a connection usage is an occurrence usage only in the
/// metamodel, a constraint definition a function): a flag never set reads false.
bool is_individual(const Element& element) noexcept;
bool is_model_level_evaluable(const Element& element) noexcept;
/// The portion kind of an occurrence usage; none for any other class.
std::optional<PortionKind> portion_kind(const Element& element) noexcept;

}  // namespace radude::sysml
