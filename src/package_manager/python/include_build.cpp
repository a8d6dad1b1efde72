// Bodies of the include and build functions: adding a source file to a
// project's metadata, and building a project's KPAR archive. Both hold the
// interpreter lock throughout and raise built-in exceptions.
#include <fmt/format.h>

#include "convert.hpp"
#include "log_bridge.hpp"
#include "operations.hpp"
#include "radude/package_manager/project_edit.hpp"

namespace py = pybind11;
using namespace pelmar_core;

namespace pelmar_py {

namespace {

[[noreturn]] void raise_builtin(PyObject* type, const std::string& message) {
    PyErr_SetString(type, message.c_str());
    throw py::error_already_set();
}

bool equals_ignoring_ascii_case(const std::string& text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

}  // namespace

void do_include_py(py::object path_arg, py::object src_path_arg, py::object compute_checksum_arg, py::object index_symbols_arg,
                   py::object force_format_arg) {
    auto path = str_arg(path_arg, "path");
    auto src_path = str_arg(src_path_arg, "src_path");
    auto compute_checksum = bool_arg(compute_checksum_arg, "compute_checksum");
    auto index_symbols = bool_arg(index_symbols_arg, "index_symbols");
    auto force_format = opt_str_arg(force_format_arg, "force_format");
    install_log_bridge();
    std::optional<symbols::Language> language;
    if (force_format) {
        if (equals_ignoring_ascii_case(*force_format, "sysml")) language = symbols::Language::SysML;
        else if (equals_ignoring_ascii_case(*force_format, "kerml")) language = symbols::Language::KerML;
        else raise_builtin(PyExc_TypeError, fmt::format("invalid language identifier: {}", *force_format));
    }
    try {
        commands::include_file(path, src_path, compute_checksum, index_symbols, language);
    } catch (const PmError& e) {
        raise_builtin(PyExc_RuntimeError, format_error_chain(e));
    }
}

void do_build_py(py::object output_path_arg, py::object project_path_arg, py::object compression_arg) {
    auto output_path = str_arg(output_path_arg, "output_path");
    auto project_path = opt_str_arg(project_path_arg, "project_path");
    auto compression = opt_str_arg(compression_arg, "compression");
    install_log_bridge();
    if (!project_path) raise_builtin(PyExc_NotImplementedError, "TODO");
    commands::BuildOptions options;
    if (compression) {
        try {
            options.compression = commands::parse_compression(*compression);
        } catch (const PmError& e) {
            raise_builtin(PyExc_ValueError, e.what());
        }
    }
    try {
        commands::build_kpar(*project_path, output_path, options);
    } catch (const PmError& e) {
        const auto& kind = e.kind();
        auto message = format_error_chain(e);
        if (kind == "KparBuildError::ProjectRead" || kind == "KparBuildError::WorkspaceRead") raise_builtin(PyExc_RuntimeError, message);
        if (kind == "KparBuildError::Io" || kind == "KparBuildError::Zip") raise_builtin(PyExc_OSError, message);
        raise_builtin(PyExc_ValueError, message);
    }
}

}  // namespace pelmar_py
