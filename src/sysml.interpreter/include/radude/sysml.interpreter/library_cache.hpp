#pragma once
// The evaluation's library cache taken from the standard-library cache of a
// resolved model: the scalar types, the library features the evaluator
// treats specially, the metaclass of every element kind and the literals of
// the model enumerations that reflection hands out.

#include "radude/sysml.interpreter/context.hpp"

namespace radude::sysml::stdlib {
class Cached;
}  // namespace radude::sysml::stdlib

namespace radude::sysml::vm {

/// Copies what `cached` holds; entries it has not found stay null, so an
/// evaluation without the library still runs with its built-in fallbacks.
LibraryCache library_cache_from(const stdlib::Cached& cached);

}  // namespace radude::sysml::vm
