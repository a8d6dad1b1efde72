#include "sysml/lazy_views.hpp"

#include <fmt/format.h>

namespace pyb = pybind11;

namespace radude::py {

namespace {

enum class VisitAction : std::uint8_t { Continue = 0, Stop = 1 };

}  // namespace

bool visit_stops(const pyb::object& answer) {
    if (PyBool_Check(answer.ptr())) return answer.ptr() == Py_False;
    if (pyb::isinstance<VisitAction>(answer)) return answer.cast<VisitAction>() == VisitAction::Stop;
    return false;
}

void bind_lazy_views(pyb::module_& module) {
    pyb::enum_<VisitAction>(module, "VisitAction", "A strongly typed explicit visitation operation")
        .value("Continue", VisitAction::Continue, "Continue visitation")
        .value("Stop", VisitAction::Stop, "Stop visitation");

    pyb::class_<Visitable>(
        module, "LazyIterator",
        "A base type for all internally-iterated objects.\n\n"
        "Such objects are iterable only through ``.for_each``, which calls a visitor with each item:\n\n"
        "    def visitor(value: T) -> None | bool | VisitAction: ...\n\n"
        "Returning ``False`` or ``VisitAction.Stop`` stops the visitation. Internal iteration keeps the cost of "
        "combined sequences low, for example sequences joined while traversing a graph. In most cases, this is not "
        "as easy to implement with external iteration otherwise.")
        .def(
            "at",
            [](const Visitable& self, std::uint64_t index) -> pyb::object {
                bool found = false;
                pyb::object item = self.ops->at(self.owner, index, found);
                return found ? item : pyb::none();
            },
            pyb::arg("index"), "Item at ``index``, or ``None`` when there are fewer items.")
        .def(
            "get",
            [](const Visitable& self, std::uint64_t index) -> pyb::object {
                bool found = false;
                pyb::object item = self.ops->at(self.owner, index, found);
                if (!found) throw pyb::index_error(fmt::format("Index {} out of bounds", index));
                return item;
            },
            pyb::arg("index"), "Item at ``index``; ``IndexError`` when there are fewer items.")
        .def(
            "empty", [](const Visitable& self) { return self.ops->empty(self.owner); },
            "Whether this yields no items.")
        .def(
            "__bool__", [](const Visitable& self) { return !self.ops->empty(self.owner); },
            "Whether this yields any items.")
        .def(
            "count", [](const Visitable& self) { return self.ops->count(self.owner); },
            "The number of items, computed by a full traversal.")
        .def(
            "collect", [](const Visitable& self) { return self.ops->collect(self.owner); },
            "A new list of all items in order.")
        .def(
            "for_each", [](const Visitable& self, const pyb::object& visitor) { self.ops->for_each(self.owner, visitor); },
            pyb::arg("visitor"), "Call ``visitor`` with each item in order until it returns ``False`` or "
                                 "``VisitAction.Stop``.");
    module.attr("LazyIterator").attr("__class_getitem__") =
        pyb::module_::import("builtins").attr("classmethod")(pyb::module_::import("types").attr("GenericAlias"));
}

}  // namespace radude::py
