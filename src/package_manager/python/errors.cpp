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

namespace {

std::string env_hint(const std::string& url, const pelmar_core::auth::AuthPolicy* policy) {
    std::vector<std::string> labels;
    if (policy)
        for (auto& [glob, entry] : policy->entries)
            if (entry.second.origin == pelmar_core::auth::Credential::Origin::Env &&
                entry.first.kind == pelmar_core::auth::Secret::Kind::Bearer && pelmar_core::auth::glob_matches(glob, url))
                labels.push_back(entry.second.name);
    if (labels.empty()) return "no `PELMAR_CRED_*` bearer token matches `" + url + "`";
    if (labels.size() == 1)
        return "the bearer token in `PELMAR_CRED_" + labels[0] + "_BEARER_TOKEN` (URL glob\n`PELMAR_CRED_" + labels[0] + "`) was rejected by `" +
               url + "`";
    std::string list;
    for (auto& label : labels) list += (list.empty() ? "`PELMAR_CRED_" : ", `PELMAR_CRED_") + label + "`";
    return "several `PELMAR_CRED_*` URL globs match `" + url + "`:\n" + list;
}

}  // namespace

RetrievalFailure retrieval_failure(const pelmar_core::PmError& error, const std::string& message, const std::string& auth_kind,
                                   const std::optional<std::string>& url_glob, const pelmar_core::auth::AuthPolicy* policy) {
    for (const pelmar_core::PmError* e = &error; e; e = e->cause().get()) {
        auto status = e->fields.find("status");
        if (status != e->fields.end() && (status->second == "401" || status->second == "403")) {
            auto found = e->fields.find("url");
            std::string url = found == e->fields.end() ? std::string() : found->second;
            std::string text = message + "\n";
            if (auth_kind == "none")
                text += "no credentials were configured for `" + url +
                        "`;\npass `auth=AuthPolicy.bearer(...)`, `AuthPolicy.basic(...)` or `AuthPolicy.from_env()`";
            else if (auth_kind == "basic" || auth_kind == "bearer")
                text += "the " + auth_kind + " credential for URL glob `" + url_glob.value_or("") + "`\nwas rejected by, or does not match, `" +
                        url + "`";
            else
                text += env_hint(url, policy);
            return {Kind::Auth, text};
        }
        if (e->kind().rfind("AuthError::", 0) == 0) return {Kind::Auth, message};
        if (e->kind().rfind("HttpSourceError::", 0) == 0) return {Kind::IndexProtocol, message};
    }
    return {Kind::Resolution, message};
}

}  // namespace pelmar_py
