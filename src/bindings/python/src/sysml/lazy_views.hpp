#pragma once
// Internally iterated views: `VisitAction` and `LazyIterator`. A view holds
// its owner's Python object and a static table of operations, and re-runs the
// owner's traversal on every call instead of materialising the items.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>

namespace radude::py {

/// The operations of one kind of view, each given the owner object.
struct VisitableOps {
    pybind11::object (*at)(pybind11::handle owner, std::uint64_t index, bool& found);
    std::uint64_t (*count)(pybind11::handle owner);
    bool (*empty)(pybind11::handle owner);
    pybind11::list (*collect)(pybind11::handle owner);
    void (*for_each)(pybind11::handle owner, const pybind11::object& visitor);
};

struct Visitable {
    const VisitableOps* ops;
    pybind11::object owner;
};

/// True when a visitor's answer asks to stop: `False` or `VisitAction.Stop`.
bool visit_stops(const pybind11::object& answer);

/// Registers `VisitAction` and `LazyIterator`.
void bind_lazy_views(pybind11::module_& module);

}  // namespace radude::py
