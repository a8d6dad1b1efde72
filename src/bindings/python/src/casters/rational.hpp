#pragma once
// Rational numbers as `fractions.Fraction`; no binding takes one as an
// argument, so there is no conversion from Python.

#include "casters/python_classes.hpp"

#include <radude/core/rational.hpp>

#include <pybind11/pybind11.h>

namespace pybind11::detail {

template <>
struct type_caster<radude::Rational> {
    PYBIND11_TYPE_CASTER(radude::Rational, const_name("fractions.Fraction"));

    bool load(handle, bool) { return false; }

    static handle cast(const radude::Rational& value, return_value_policy, handle) {
        return radude::py::fraction_class()(value.numerator(), value.denominator()).release();
    }
};

}  // namespace pybind11::detail
