#pragma once
// The transformations that complete a document once its references are
// resolved and its implicit supertypes are in place: featuring of values,
// multiplicities, variants and connectors; variant, body-expression and
// constructor-result specialisations; transition, for-loop and flow-end
// completion; cross features of end features.

#include "radude/sysml.sema/implicit_specializations.hpp"

#include <radude/sysml.stdlib/cached.hpp>

namespace radude::sysml {

/// Runs the completing transformations over every type of the document, in
/// the document's element order.
void add_document_post_transformations(GeneratedDocument& document, const stdlib::Cached& cache,
                                       const SemaDiagnostic& report);

}  // namespace radude::sysml
