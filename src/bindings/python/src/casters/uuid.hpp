#pragma once
// Element identifiers as `uuid.UUID`: the 16 bytes are the UUID in big-endian
// order, as `uuid.UUID.bytes` gives them.

#include "casters/python_classes.hpp"

#include <boost/uuid/uuid.hpp>
#include <fmt/format.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <iterator>

namespace pybind11::detail {

template <>
struct type_caster<boost::uuids::uuid> {
    PYBIND11_TYPE_CASTER(boost::uuids::uuid, const_name("uuid.UUID"));

    bool load(handle src, bool) {
        int is_uuid = PyObject_IsInstance(src.ptr(), radude::py::uuid_class().ptr());
        if (is_uuid != 1) {
            if (is_uuid < 0) PyErr_Clear();
            return false;
        }
        // A failing `int` or `to_bytes` raises out of the conversion.
        object bytes = src.attr("int").attr("to_bytes")(16);
        if (!PyBytes_Check(bytes.ptr())) throw cast_error("uuid.UUID.int.to_bytes did not give bytes");
        // Only a subclass overriding `int` can give another length: no match.
        if (static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.ptr())) != value.size()) return false;
        std::memcpy(value.data, PyBytes_AS_STRING(bytes.ptr()), value.size());
        return true;
    }

    static handle cast(const boost::uuids::uuid& id, return_value_policy, handle) {
        fmt::memory_buffer hex;
        for (std::uint8_t byte : id) fmt::format_to(std::back_inserter(hex), "{:0>2x}", byte);
        return radude::py::uuid_class()(str(hex.data(), hex.size())).release();
    }
};

}  // namespace pybind11::detail
