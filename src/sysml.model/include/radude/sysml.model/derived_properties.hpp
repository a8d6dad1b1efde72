#pragma once
// Derived properties read from one element's own lists or owner link: message
// connections, conjugated port definitions, exhibited states and the
// feature a chain or reference expression names.

#include "radude/sysml.model/element.hpp"

namespace radude::sysml {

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

}  // namespace radude::sysml
