#pragma once
// The bindings generated from the reflection description.

#include "radude/sysml.interpreter/reflection.hpp"

#include <cstddef>
#include <span>

namespace radude::sysml::vm::detail {

std::span<const ReflectionBinding> generated_reflection_bindings() noexcept;
std::size_t generated_reflection_name_count() noexcept;

}  // namespace radude::sysml::vm::detail
