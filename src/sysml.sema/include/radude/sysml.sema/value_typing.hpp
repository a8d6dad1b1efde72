#pragma once

// Implied typing of a feature from the result type of its value.

#include <radude/sysml.model/generated/classes.hpp>

namespace radude::sysml::stdlib {
class Cached;
}

namespace radude::sysml::sema {

/// True when the feature takes its type from its value: it has a value, and
/// nothing written in source types or specialises it (its heritage is empty
/// or begins with an implied relationship). A directed feature that
/// redefines something explicitly qualifies only as a for-loop variable.
bool needs_type_from_value(const Feature& feature);

/// Gives a qualifying feature an implied typing by its value's result type
/// (an implied specialisation when that type is a feature). Does nothing
/// when the value has no result type yet. True when a relationship was added.
bool type_from_value(Feature& feature, const stdlib::Cached* cache);

/// Whether the heritage entry at `index` is the typing `type_from_value`
/// gave the feature: it stands in for a written type, not for an implicit
/// supertype.
bool is_typing_from_value(const Feature& feature, std::uint32_t index);

}  // namespace radude::sysml::sema
