#pragma once
// Bodies of the package manager's Python functions.
#include <pybind11/pybind11.h>

namespace pelmar_py {

pybind11::tuple do_lock_py(pybind11::object path, pybind11::object resolution, pybind11::object auth, pybind11::object provided,
                           pybind11::object write);
pybind11::tuple do_sync_py(pybind11::object path, pybind11::object lock_text, pybind11::object resolution, pybind11::object auth,
                           pybind11::object provided, pybind11::object no_prune);
pybind11::tuple do_discover_py(pybind11::object path);
void do_init_py_local_file(pybind11::object name, pybind11::object publisher, pybind11::object version, pybind11::object path,
                           pybind11::object license);
bool do_add_usage_py(pybind11::object path, pybind11::object usage);
pybind11::list do_remove_py(pybind11::object path, pybind11::object iri);
void do_exclude_py(pybind11::object path, pybind11::object src_path);
void do_include_py(pybind11::object path, pybind11::object src_path, pybind11::object compute_checksum, pybind11::object index_symbols,
                   pybind11::object force_format);
void do_build_py(pybind11::object output_path, pybind11::object project_path, pybind11::object compression);
pybind11::tuple do_versions_py(pybind11::object iri, pybind11::object resolution, pybind11::object auth);
pybind11::list do_sources_env_py(pybind11::object env_path, pybind11::object iri, pybind11::object version, pybind11::object no_own,
                                 pybind11::object dependencies);

}  // namespace pelmar_py
