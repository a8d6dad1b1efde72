#include "casters/python_classes.hpp"

namespace radude::py {

namespace {
// The reference is leaked on purpose: the class stays alive until the
// interpreter ends, and releasing it at static destruction would run after
// the interpreter is gone.
pybind11::handle lookup(const char* module, const char* name) {
    return pybind11::object(pybind11::module_::import(module).attr(name)).release();
}
}  // namespace

pybind11::handle uuid_class() {
    static const pybind11::handle cls = lookup("uuid", "UUID");
    return cls;
}

pybind11::handle fraction_class() {
    static const pybind11::handle cls = lookup("fractions", "Fraction");
    return cls;
}

}  // namespace radude::py
