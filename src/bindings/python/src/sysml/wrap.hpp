#pragma once
// How documents and elements reach Python. A document has at most one Python
// object at a time, which holds the document through a `_ControlBlock`; an
// element has at most one wrapper at a time, of the class of its own kind,
// which never owns the element and keeps its document's Python object alive.

#include "shared/lock_types.hpp"

#include <radude/basic_parser/document.hpp>
#include <radude/sysml.model/element.hpp>

#include <pybind11/pybind11.h>

namespace radude::py {

/// The Python object of a document: the existing one, or a new non-owning
/// `Document` kept alive together with a control block holding `document`.
pybind11::object wrap_document(const Ref<BasicDocument>& document);

/// The Python object of an element (never null): the existing wrapper, or a
/// new one of the class of the element's kind that keeps the Python object
/// of the element's document alive.
pybind11::object wrap_element(sysml::Element& element);

/// A new `SharedMutex` holding the document's Python object and its lock.
pybind11::object wrap_shared_document(const basic_shared_document_t& handle);

}  // namespace radude::py
