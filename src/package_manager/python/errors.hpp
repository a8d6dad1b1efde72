#pragma once
#include <optional>
#include "radude/package_manager/auth.hpp"
// The registry of the eight exception classes handed in by `_register_errors`
// and the raising of an error kind with its message and attributes.
#include <pybind11/pybind11.h>

#include <string>

#include "radude/package_manager/error.hpp"

namespace pelmar_py {

enum class Kind { Project, Env, Resolution, NotFound, Auth, IndexProtocol, Solve, Sync };

void register_errors(pybind11::object project, pybind11::object env, pybind11::object resolution, pybind11::object not_found,
                     pybind11::object auth, pybind11::object index_protocol, pybind11::object solve, pybind11::object sync);

// Raises the class registered for the kind as class(message, **attributes),
// or a RuntimeError with a note when no classes are registered. Needs the GIL.
[[noreturn]] void raise_kind(Kind kind, const std::string& message, pybind11::dict attributes = {});

// A failure met while the GIL is released, raised after it is retaken.
struct Failure {
    Kind kind;
    std::string message;
    pybind11::dict attributes;  // only touched with the GIL held
};

// The kind a failed retrieval is raised as: `auth` (with a hint when no
// credentials were given) for an HTTP 401 or 403 anywhere in the chain,
// `index_protocol` for other HTTP failures, else `resolution`.
struct RetrievalFailure {
    Kind kind;
    std::string message;
};
// The hint names the credentials in use: those given with the call, or the
// `PELMAR_CRED_*` bearer credentials of `policy` whose globs match the URL.
RetrievalFailure retrieval_failure(const pelmar_core::PmError& error, const std::string& message, const std::string& auth_kind,
                                   const std::optional<std::string>& url_glob = std::nullopt,
                                   const pelmar_core::auth::AuthPolicy* policy = nullptr);

}  // namespace pelmar_py
