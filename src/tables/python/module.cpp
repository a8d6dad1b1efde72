// Entry point of the `_radude_ext` extension module.
#include <pybind11/pybind11.h>

#include "radude/package_manager_python/module.hpp"

PYBIND11_MODULE(_radude_ext, module) {
    module.doc() = "radude extensions: the package manager and the tables extension.";
    // The package manager's functions, also importable as `_pelmar_core`.
    auto project = module.def_submodule("project", "The package manager's functions.");
    pelmar_py::add_functions(project);
}
