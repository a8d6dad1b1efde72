#pragma once
// Every conversion the bindings share; text (also with a memory-resource
// allocator) is the binding layer's own string conversion.

#include "casters/rational.hpp"
#include "casters/string_id.hpp"
#include "casters/uuid.hpp"

#include <pybind11/stl.h>
