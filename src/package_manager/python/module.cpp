// The package manager's Python functions, added to `_pelmar_core` and to
// `radude._radude_ext.project`.
#include "radude/package_manager_python/module.hpp"

#include "errors.hpp"
#include "operations.hpp"
#include "radude/package_manager/env.hpp"

namespace py = pybind11;

namespace pelmar_py {

void add_functions(py::module_& m) {
    py::options options;
    options.disable_function_signatures();
    m.def("_register_errors", &register_errors, py::kw_only(), py::arg("project"), py::arg("env"), py::arg("resolution"),
          py::arg("not_found"), py::arg("auth"), py::arg("index_protocol"), py::arg("solve"), py::arg("sync"),
          "_register_errors(*, project, env, resolution, not_found, auth, index_protocol, solve, sync)\n--\n\n");
    m.def("do_lock_py", &do_lock_py, py::arg("path"), py::arg("resolution"), py::arg("auth"), py::arg("provided"), py::arg("write"),
          "do_lock_py(path, resolution, auth, provided, write)\n--\n\n");
    m.def("do_sync_py", &do_sync_py, py::arg("path"), py::arg("lock_text"), py::arg("resolution"), py::arg("auth"), py::arg("provided"),
          py::arg("no_prune"), "do_sync_py(path, lock_text, resolution, auth, provided, no_prune)\n--\n\n");
    m.def("do_discover_py", &do_discover_py, py::arg("path"),
          "do_discover_py(path)\n--\n\n`(project_root, workspace_root)`, both canonicalized as `do_root_py` does,\n"
          "found by walking up from `path` exactly as the CLI does before every\ncommand.");
    m.def("do_versions_py", &do_versions_py, py::arg("iri"), py::arg("resolution"), py::arg("auth"),
          "do_versions_py(iri, resolution, auth)\n--\n\n`(iri, versions highest first, ignored non-semver strings)`.");
    m.def("do_init_py_local_file", &do_init_py_local_file, py::arg("name"), py::arg("publisher"), py::arg("version"), py::arg("path"),
          py::arg("license") = py::none(), "do_init_py_local_file(name, publisher, version, path, license=None)\n--\n\n");
    m.def("do_add_usage_py", &do_add_usage_py, py::arg("path"), py::arg("usage"),
          "do_add_usage_py(path, usage)\n--\n\nAdd a usage of any kind, given as the model dict itself rather than an\n"
          "IRI, so that a new usage kind needs no new entry point here.");
    m.def("do_remove_py", &do_remove_py, py::arg("path"), py::arg("iri"),
          "do_remove_py(path, iri)\n--\n\nReturns the usages that were removed, in declaration order.");
    m.def("do_exclude_py", &do_exclude_py, py::arg("path"), py::arg("src_path"),
          "do_exclude_py(path, src_path)\n--\n\n`src_path` must be relative to and under the project root\n"
          "and use Unix separators. No normalization will be performed");
    m.def("do_include_py", &do_include_py, py::arg("path"), py::arg("src_path"), py::arg("compute_checksum"), py::arg("index_symbols"),
          py::arg("force_format"),
          "do_include_py(path, src_path, compute_checksum, index_symbols, force_format)\n--\n\n`src_path` must be relative to and "
          "under the project root\nand use Unix separators. No normalization will be performed");
    m.def("do_build_py", &do_build_py, py::arg("output_path"), py::arg("project_path"), py::arg("compression"),
          "do_build_py(output_path, project_path, compression)\n--\n\n");
    m.def("do_sources_env_py", &do_sources_env_py, py::arg("env_path"), py::arg("iri"), py::arg("version"), py::arg("no_own"),
          py::arg("dependencies"), "do_sources_env_py(env_path, iri, version, no_own, dependencies)\n--\n\n");
    m.attr("DEFAULT_ENV_NAME") = std::string(pelmar_core::env::default_env_name);
    py::list all = py::hasattr(m, "__all__") ? py::list(m.attr("__all__")) : py::list();
    all.append("DEFAULT_ENV_NAME");
    m.attr("__all__") = all;
}

}  // namespace pelmar_py

PYBIND11_MODULE(_pelmar_core, module) {
    module.doc() = "The package manager's functions.";
    pelmar_py::add_functions(module);
}
