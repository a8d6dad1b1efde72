#pragma once
// Python classes the conversions construct, looked up once per process and
// kept for its rest.

#include <pybind11/pybind11.h>

namespace radude::py {

/// `uuid.UUID`, imported on first use.
pybind11::handle uuid_class();
/// `fractions.Fraction`, imported on first use.
pybind11::handle fraction_class();

}  // namespace radude::py
