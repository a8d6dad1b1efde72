#pragma once
// The document classes of the model API: the least of `BasicDocument`, the
// enumerations `DiagnosticSeverity` and `ModelLanguage`, `Diagnostic`, and
// the model `Document` with its root namespace and text parsing.

#include <pybind11/pybind11.h>

namespace radude::py {

/// Registers `DiagnosticSeverity`, `Diagnostic` and `BasicDocument`; returns
/// the `BasicDocument` class.
pybind11::object bind_basic_document(pybind11::module_& module);

/// Creates `Document` with base `basic_document_type` and fills it.
void bind_model_document(pybind11::module_& module, pybind11::handle basic_document_type);

/// Registers `ModelLanguage`.
void bind_model_language(pybind11::module_& module);

}  // namespace radude::py
