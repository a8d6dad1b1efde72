#pragma once
// The Python class family of the model: `AstNode`, `Element` and one final
// class per element kind, each with the one Python base the kind hierarchy
// gives it. A class's element kind is kept beside it (its kind slot), so kind
// tests read a byte and the precomputed subtype table instead of walking
// Python's method resolution order.

#include <radude/sysml.model/element.hpp>

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace radude::py {

/// Registers `AstNode` (bound to the model's AST node type) on `module`.
pybind11::object create_ast_node_class(pybind11::module_& module);

/// Creates the class of kind `kind` on `module` with the given base class and
/// docstring, sets its kind slot and publishes it under the kind's name.
pybind11::object create_model_class(sysml::Types kind, pybind11::module_& module, pybind11::handle base,
                                    const char* doc);

/// The docstring of a kind's class.
std::string model_class_doc(sysml::Types kind);

/// The direct base kind of `kind` in the class tree; `kind` itself for `Element`.
sysml::Types base_kind(sysml::Types kind) noexcept;

/// Makes the registered classes final: Python code cannot derive from them.
/// Runs once every class of the tree exists, since the tree itself is built
/// by deriving from them.
void seal_model_classes();

/// The Python class registered for a kind (a borrowed handle); none before
/// the class tree is built.
pybind11::handle model_class(sysml::Types kind) noexcept;
/// The Python class `AstNode` (a borrowed handle).
pybind11::handle ast_node_class() noexcept;

/// The element kind a class was registered for. `TypeError` "type is not an
/// AstNode" for a class that does not derive from `AstNode`; an error of the
/// subclass test itself propagates.
sysml::Types type_kind(pybind11::handle type);

/// The class's kind and whether the node's kind is it or specialises it.
/// The class is checked before the node is read.
std::pair<sysml::Types, bool> is_instance_of(const sysml::Element& node, pybind11::handle type);

/// A new tuple holding the class registered for each of `kinds`, in order.
pybind11::tuple classes_of_kinds(const sysml::Types* kinds, std::size_t count);

}  // namespace radude::py
