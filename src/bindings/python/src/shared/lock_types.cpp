#include "shared/lock_types.hpp"

#include <pybind11/stl.h>

#include <optional>

namespace pyb = pybind11;

namespace radude::py {

int SharedMutexPtr::traverse(visitproc visit, void* arg) const {
    if (hooks_ == nullptr) return owner_ ? visit(owner_.ptr(), arg) : 0;
    lock_.acquire();
    int result = owner_ ? visit(owner_.ptr(), arg) : 0;
    if (result == 0) result = hooks_->traverse(owner_.ptr(), visit, arg);
    lock_.release();
    return result;
}

void SharedMutexPtr::clear() {
    if (hooks_ != nullptr) {
        lock_.acquire();
        hooks_->clear(owner_.ptr());
        lock_.release();
        return;
    }
    data_.reset();
    pybind11::object dropped = std::move(owner_);
    owner_ = pybind11::object();
}

pybind11::object WriteLocked::enter() {
    if (!guard_) {
        guard_.emplace(Guard{owner_, false});
        lock_.acquire();
        guard_->held = true;
    }
    return guard_->data;
}

void WriteLocked::reset() {
    if (!guard_) return;
    if (guard_->held) lock_.release();
    guard_.reset();
}

namespace {

// The instance's native value, or none while it is not constructed; the
// collector calls these slots with no Python error to raise into.
SharedMutexPtr* native(PyObject* self) noexcept {
    try {
        return &pyb::cast<SharedMutexPtr&>(pyb::handle(self));
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void bind_lock_types(pyb::module_& module) {
    auto typing = pyb::module_::import("typing");
    module.attr("U") = typing.attr("TypeVar")("U", pyb::arg("covariant") = true);
    // `Cls[U]` in annotations, as for a generic class.
    auto generic_alias = pyb::module_::import("builtins").attr("classmethod")(pyb::module_::import("types").attr("GenericAlias"));

    pyb::class_<WriteLocked> write_locked(module, "WriteLocked",
                                         "A context manager for managing lock acquiry and release.\n\n"
                                         "This will typically be used as ``with mutex.lock() as data: ...`` to ensure that "
                                         "the lock is released at the end of the scope.");
    write_locked.def("__enter__", &WriteLocked::enter);
    write_locked.def(
        "__exit__",
        [](WriteLocked& self, std::optional<pyb::type>, pyb::object, pyb::object) { self.reset(); },
        pyb::arg("exc_type").none(true), pyb::arg("exc").none(true), pyb::arg("traceback").none(true));
    write_locked.attr("__class_getitem__") = generic_alias;

    pyb::class_<SharedMutexPtr> shared_mutex(
        module, "SharedMutex", "A mutex-protected data",
        pyb::custom_type_setup([](PyHeapTypeObject* heap_type) {
            auto* type = &heap_type->ht_type;
            type->tp_flags |= Py_TPFLAGS_HAVE_GC;
            type->tp_traverse = [](PyObject* self, visitproc visit, void* arg) {
                Py_VISIT(Py_TYPE(self));
                const SharedMutexPtr* value = native(self);
                return value != nullptr ? value->traverse(visit, arg) : 0;
            };
            type->tp_clear = [](PyObject* self) {
                if (SharedMutexPtr* value = native(self)) value->clear();
                return 0;
            };
        }));
    shared_mutex.def(
        "lock", [](const SharedMutexPtr& self) { return WriteLocked(self.owner(), self.lock()); }, pyb::keep_alive<0, 1>(),
        "Acquire access to the protected data.\n\n"
        "Returns a context manager that ensures the lock is released at the end of the scope:\n\n"
        "    with mutex.lock() as data:\n        ...");
    shared_mutex.attr("__class_getitem__") = generic_alias;
}

}  // namespace radude::py
