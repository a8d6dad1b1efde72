#pragma once
// Undoing semantic analysis: every resolved reference goes back to the
// placeholder the builder put in its end, what analysis cached on elements
// is cleared, and the reference table is marked unlinked, so that the model
// is again exactly what the builder made and can be analysed anew.

#include <radude/sysml.model/document.hpp>

namespace radude::sysml {

void sema_reset(GeneratedDocument& document);

}  // namespace radude::sysml
