#pragma once
// The per-kind stages the semantic worker runs on an element: the feature
// preparation (before its transform is scheduled), the transform (once its
// prerequisites are done) and the post transformation (after its children).
// Each is chosen from a table over the element kinds, one routine serving
// every kind that behaves alike.

#include "radude/sysml.sema/ast_worker.hpp"
#include "radude/sysml.sema/implicit_specializations.hpp"

namespace radude::sysml::sema {

void prepare_feature(Element& element, SemaContext& context);
void transform(Element& element, SemaContext& context);
void post_transform(Element& element, SemaContext& context);
[[nodiscard]] bool has_post_transform(Types kind) noexcept;

/// Analysis diagnostics of the document at `document_index` of a run, as
/// errors with this toolkit as their source.
[[nodiscard]] SemaDiagnostic document_diagnostics(SemaReporter reporter, std::uint32_t document_index);

}  // namespace radude::sysml::sema
