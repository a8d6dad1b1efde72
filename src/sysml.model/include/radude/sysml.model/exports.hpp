#pragma once
// The names a document exports to the build-wide index of global names.

#include "radude/sysml.model/document.hpp"

#include <cstddef>

namespace radude::sysml {

/// Rebuilds the document's exported names: the table is emptied, then every
/// public membership of the root namespace's name index is recorded under its
/// name. Returns the number of exported names. Runs before the document is
/// indexed, with the document held for writing.
std::size_t collect_exports(GeneratedDocument& document);

}  // namespace radude::sysml
