// Entry point of the `core` extension module.
#include <pybind11/pybind11.h>

namespace py = pybind11;

PYBIND11_MODULE(core, module) {
    module.doc() = "The radude language engine.";
    module.attr("__version__") = RADUDE_VERSION_TEXT;
}
