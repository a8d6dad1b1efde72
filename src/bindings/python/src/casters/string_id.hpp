#pragma once
// Interned strings as `str`: a `str` argument's UTF-8 text is interned.

#include <radude/core/string_id.hpp>

#include <pybind11/pybind11.h>

#include <string_view>

namespace pybind11::detail {

template <>
struct type_caster<radude::StringID> {
    PYBIND11_TYPE_CASTER(radude::StringID, const_name("str"));

    bool load(handle src, bool) {
        if (!PyUnicode_Check(src.ptr())) return false;
        Py_ssize_t size = 0;
        const char* text = PyUnicode_AsUTF8AndSize(src.ptr(), &size);
        if (text == nullptr) {
            // Lone surrogates have no UTF-8 form: no match, and no error left behind.
            PyErr_Clear();
            return false;
        }
        value = radude::StringID(std::string_view(text, static_cast<std::size_t>(size)));
        return true;
    }

    static handle cast(const radude::StringID& id, return_value_policy, handle) {
        return str(id.view().data(), id.view().size()).release();
    }
};

}  // namespace pybind11::detail
