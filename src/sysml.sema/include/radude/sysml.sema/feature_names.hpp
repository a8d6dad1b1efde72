#pragma once
// Names of features written without one: such a feature takes the name and
// short name of the feature it stands for (the feature it redefines; for a
// variant, the feature it references; for a perform, exhibit or include
// usage, the usage it performs; for a transition's payload parameter, the
// payload of its trigger). And the record, per type, of the inherited
// names its features redefine.

#include <radude/sysml.model/generated/classes.hpp>

namespace radude::sysml {

/// The feature whose names an unnamed feature takes; none when there is
/// none yet (a placeholder never names anything).
Feature* naming_feature(const Feature& feature);

/// Gives an undeclared-name feature the names of its naming feature.
void name_from_naming_source(Feature& feature);

/// Enters the redefined feature's names in the redefinition map of the
/// redefining feature's owning type.
void register_redefinition(Relationship& redefinition);

}  // namespace radude::sysml
