#pragma once
// Conversions between the package manager's records and plain Python
// objects (dict, list, str, bool, int, float, None), and of the arguments of
// the Python functions.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <vector>

#include "radude/package_manager/auth.hpp"
#include "radude/package_manager/commands.hpp"
#include "radude/package_manager/env.hpp"
#include "radude/package_manager/lock.hpp"
#include "radude/package_manager/model.hpp"
#include "radude/package_manager/stdlib.hpp"

namespace pelmar_py {

// Argument conversions; a wrong type raises TypeError naming the argument.
std::string str_arg(pybind11::handle value, const char* name);
std::optional<std::string> opt_str_arg(pybind11::handle value, const char* name);
bool bool_arg(pybind11::handle value, const char* name);

struct ResolutionSpec {
    std::vector<std::string> index, default_index;
    bool no_index = false, include_std = false, use_config = false;
};
// A failed conversion raises TypeError naming the argument "resolution".
ResolutionSpec resolution_from_py(pybind11::handle value);

struct AuthSpec {
    std::string kind = "none";
    std::optional<std::string> url_glob, secret, username, label;
    bool keyring = false;
};
// None gives the "none" record; a failed conversion raises TypeError naming
// the argument "auth".
AuthSpec auth_from_py(pybind11::handle value);
// Checks an AuthSpec as the credential policy is built from it:
// ValueError for an unknown kind or a missing field.
void check_auth(const AuthSpec& spec);
// The credential policy of a checked AuthSpec ("none" and "env" give
// an empty policy here).
pelmar_core::auth::AuthPolicy build_auth_policy(const AuthSpec& spec);

pelmar_core::stdlib::ProjectMap provided_from_py(pybind11::handle value);
pelmar_core::model::InterchangeProjectUsageRaw usage_from_py(pybind11::handle value);
pelmar_core::model::InterchangeProjectInfoRaw info_from_py(pybind11::handle value);
pelmar_core::model::InterchangeProjectMetadataRaw meta_from_py(pybind11::handle value);

pybind11::object json_value_to_py(const boost::json::value& value);
boost::json::value py_to_json_value(pybind11::handle value);
boost::json::object py_dict_to_json_object(pybind11::handle value);

pybind11::dict usage_to_py(const pelmar_core::model::InterchangeProjectUsageRaw& usage);
pybind11::dict info_to_py(const pelmar_core::model::InterchangeProjectInfoRaw& info);
pybind11::dict meta_to_py(const pelmar_core::model::InterchangeProjectMetadataRaw& meta);
pybind11::dict lock_project_to_py(const pelmar_core::lock::Project& project);
pybind11::dict env_project_to_py(const pelmar_core::env::EnvProject& entry);
pybind11::dict sync_outcome_to_py(const pelmar_core::commands::SyncOutcome& outcome);
pybind11::dict conflict_to_py(const pelmar_core::commands::SolveConflict& conflict);
pybind11::list strings_to_py(const std::vector<std::string>& items);

}  // namespace pelmar_py
