#pragma once
// Small helpers of the binders: text of a formattable value for `__str__`,
// and attribute setters that raise the pending Python error on failure.

#include <fmt/format.h>
#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace radude::py {

/// The value formatted with "{}" as a new `str`.
template <class T>
pybind11::str format_to_str(const T& value) {
    fmt::basic_memory_buffer<char, 500> buffer;
    fmt::format_to(std::back_inserter(buffer), "{}", value);
    return pybind11::str(buffer.data(), buffer.size());
}

/// Sets `scope.<name>`, taking over the caller's reference.
void set_attr_steal(pybind11::handle scope, const char* name, PyObject* value);
/// Sets `scope.<name>`, taking a new reference.
void set_attr(pybind11::handle scope, const char* name, pybind11::handle value);
void set_attr(pybind11::handle scope, const char* name, bool value);
void set_attr(pybind11::handle scope, const char* name, const char* text);
void set_attr(pybind11::handle scope, const char* name, const char* text, std::size_t size);
void set_attr(pybind11::handle scope, const char* name, std::uint64_t value);

}  // namespace radude::py
