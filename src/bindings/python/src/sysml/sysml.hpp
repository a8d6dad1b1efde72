#pragma once
// The model layer of `core`: registered at the top level of the module (there
// is no `sysml` submodule), in a fixed order in which every class exists
// before a later step names it as a base, a type-variable bound or a default.

#include <pybind11/pybind11.h>

namespace radude::py {

/// Registers the model layer on `module`; `basic_document_type` becomes the
/// base of `Document`. Every failure raises and fails the import of `core`.
void bind_sysml(pybind11::module_& module, pybind11::handle basic_document_type);

}  // namespace radude::py
