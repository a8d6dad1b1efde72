// Entry point of the `core` extension module.
#include <pybind11/pybind11.h>

namespace py = pybind11;

void register_crash_reporting(py::module_& module);

PYBIND11_MODULE(core, module) {
    module.doc() = "The radude language engine.";
    module.attr("__version__") = RADUDE_VERSION_TEXT;
    register_crash_reporting(module);
}
