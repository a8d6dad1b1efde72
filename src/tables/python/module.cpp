// Entry point of the `_radude_ext` extension module.
#include <pybind11/pybind11.h>

PYBIND11_MODULE(_radude_ext, module) {
    module.doc() = "radude extensions: the package manager and the tables extension.";
}
