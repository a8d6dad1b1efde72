#pragma once
// The package manager's Python functions.
#include <pybind11/pybind11.h>

namespace pelmar_py {

// Adds the package manager's functions and DEFAULT_ENV_NAME to a module.
void add_functions(pybind11::module_& module);

}  // namespace pelmar_py
