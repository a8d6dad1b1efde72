#include "shared/attributes.hpp"

namespace radude::py {

void set_attr_steal(pybind11::handle scope, const char* name, PyObject* value) {
    // A conversion that made no object left its error pending.
    if (value == nullptr) throw pybind11::error_already_set();
    auto owned = pybind11::reinterpret_steal<pybind11::object>(value);
    if (PyObject_SetAttrString(scope.ptr(), name, owned.ptr()) < 0) throw pybind11::error_already_set();
}

void set_attr(pybind11::handle scope, const char* name, pybind11::handle value) {
    set_attr_steal(scope, name, value.inc_ref().ptr());
}

void set_attr(pybind11::handle scope, const char* name, bool value) {
    set_attr(scope, name, pybind11::handle(value ? Py_True : Py_False));
}

void set_attr(pybind11::handle scope, const char* name, const char* text) {
    set_attr_steal(scope, name, PyUnicode_FromString(text));
}

void set_attr(pybind11::handle scope, const char* name, const char* text, std::size_t size) {
    set_attr_steal(scope, name, PyUnicode_FromStringAndSize(text, static_cast<Py_ssize_t>(size)));
}

void set_attr(pybind11::handle scope, const char* name, std::uint64_t value) {
    set_attr_steal(scope, name, PyLong_FromUnsignedLongLong(value));
}

}  // namespace radude::py
