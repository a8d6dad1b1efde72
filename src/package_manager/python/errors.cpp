#include "errors.hpp"

#include <array>
#include <mutex>

namespace py = pybind11;

namespace pelmar_py {

namespace {
std::mutex registry_mutex;
// Owned references, kept for the life of the process.
std::array<PyObject*, 8> registry{};
bool registered = false;
}  // namespace

void register_errors(py::object project, py::object env, py::object resolution, py::object not_found, py::object auth,
                     py::object index_protocol, py::object solve, py::object sync) {
    std::lock_guard lock(registry_mutex);
    if (registered) return;  // the first registration wins
    py::object classes[] = {project, env, resolution, not_found, auth, index_protocol, solve, sync};
    for (std::size_t i = 0; i < 8; ++i) registry[i] = classes[i].release().ptr();
    registered = true;
}

void raise_kind(Kind kind, const std::string& message, py::dict attributes) {
    PyObject* cls = nullptr;
    {
        std::lock_guard lock(registry_mutex);
        if (registered) cls = registry[static_cast<std::size_t>(kind)];
    }
    if (!cls) {
        throw std::runtime_error(message +
                                 "\n\nnote: pelmar's exception classes have not been\nregistered with this extension module. Import the Python\n"
                                 "package that owns it before calling into the bindings.");
    }
    py::object instance = py::reinterpret_borrow<py::object>(cls)(message, **attributes);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(instance.ptr())), instance.ptr());
    throw py::error_already_set();
}

RetrievalFailure retrieval_failure(const pelmar_core::PmError& error, const std::string& message, const std::string& auth_kind) {
    for (const pelmar_core::PmError* e = &error; e; e = e->cause().get()) {
        auto status = e->fields.find("status");
        if (status != e->fields.end() && (status->second == "401" || status->second == "403")) {
            std::string text = message;
            if (auth_kind == "none") {
                auto url = e->fields.find("url");
                text += "\nno credentials were configured for `" + (url == e->fields.end() ? std::string() : url->second) +
                        "`;\npass `auth=AuthPolicy.bearer(...)`, `AuthPolicy.basic(...)` or `AuthPolicy.from_env()`";
            }
            return {Kind::Auth, text};
        }
        if (e->kind().rfind("AuthError::", 0) == 0) return {Kind::Auth, message};
        if (e->kind().rfind("HttpSourceError::", 0) == 0) return {Kind::IndexProtocol, message};
    }
    return {Kind::Resolution, message};
}

}  // namespace pelmar_py
