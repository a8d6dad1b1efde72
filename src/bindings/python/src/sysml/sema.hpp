#pragma once
// Analysis from Python: the static symbol index, the standard-library cache,
// the semantic resolver `Sema`, export collection and model building.

#include <pybind11/pybind11.h>

namespace radude::py {

/// Registers `StaticIndex` (with `insert`, `__len__`, `__bool__`).
void bind_static_index(pybind11::module_& module);
/// Registers `Stdlib` (empty or filled from an index, `update`, `all_complete`).
void bind_stdlib(pybind11::module_& module);
/// Registers `Sema`, `collect_exports` and `build_model`.
void bind_sema(pybind11::module_& module);

}  // namespace radude::py
