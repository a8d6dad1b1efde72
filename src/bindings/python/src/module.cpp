// Entry point of the `core` extension module: builds the module tree in a
// fixed order; nothing is added to it later, and import starts no thread and
// reads no configuration.
#include <pybind11/pybind11.h>
#include <pybind11/stl/filesystem.h>

#include <radude/core/crash_reports/crash_state.hpp>
#include <radude/core/intrusive_refcount.hpp>
#include <radude/core/version.hpp>

#include <fmt/format.h>

#include <dlfcn.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <string>

namespace py = pybind11;

#include "shared/attributes.hpp"
#include "shared/control_block.hpp"
#include "shared/lock_types.hpp"
#include "sysml/document.hpp"
#include "sysml/sysml.hpp"

void register_crash_reporting(py::module_& internal);
void bind_cli(py::module_& cli, const std::filesystem::path& package_dir);
namespace radude::py {
void bind_util(::py::module_& util);
}

namespace {

constexpr const char* kModuleDoc = R"(Radude
======

**Native Radude module for Python.**

Internally, Radude uses ``snake_case`` for all non-type symbols, e.g. attributes and functions, whereas the
language's metamodel uses ``camelCase`` instead.

The standard model uses no multiple inheritance: sum types (``typing.Union`` in Python) stand in for it, which
allows inlining, uses less memory and constrains element types more flexibly.

Child elements are stored in separate members by their position in the textual syntax (in contrast to only
``ownedRelationship`` and ``ownedRelatedElement``), so special members are reachable without filtering and
inserting does not reshuffle child arrays.

Lastly, because textual source files may contain syntax errors, all model elements may return optional elements,
even if the corresponding attribute of the metamodel expects a non-null element. This also allows elements to
be default constructible.
)";

// The directory that holds this module's file (the package directory, where
// the standard library ships). The import machinery sets `__file__` only
// after initialisation, so the loader is asked instead.
std::filesystem::path module_directory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&module_directory), &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::path(info.dli_fname).parent_path();
}

void bind_version(py::module_& module) {
    const auto triple = radude::version_triple();
    using radude::py::set_attr;
    const std::string text = fmt::format("{}.{}.{}", triple[0], triple[1], triple[2]);
    set_attr(module, "__version__", text.data(), text.size());
    auto version = module.def_submodule("version", "Structured access to Radude version");
    set_attr(version, "major", std::uint64_t{triple[0]});
    set_attr(version, "minor", std::uint64_t{triple[1]});
    set_attr(version, "patch", std::uint64_t{triple[2]});
    for (auto [name, value] : {std::pair{"tag", radude::version_tag()}, std::pair{"sha", radude::version_sha()},
                               std::pair{"timestamp", radude::build_timestamp()}})
        set_attr(version, name, value.data(), value.size());
    version.def(
        "date",
        []() {
            return py::module_::import("datetime")
                .attr("datetime")
                .attr("fromisoformat")(std::string(radude::build_timestamp()));
        },
        "Datetime of when Radude was built");
}

void exec_core_module(py::module_& module);

}  // namespace

// The entry point maps every failure of the module's set-up to ImportError:
// a pending Python error becomes its cause, an error raised with one of the
// binding layer's Python exception types keeps that type, and any other
// native exception gives its message.
static ::pybind11::module_::module_def core_module_def;
PYBIND11_PLUGIN_IMPL(core) {
    PYBIND11_CHECK_PYTHON_VERSION
    PYBIND11_ENSURE_INTERNALS_READY
    auto module = ::pybind11::module_::create_extension_module("core", nullptr, &core_module_def);
    try {
        exec_core_module(module);
        return module.ptr();
    } catch (py::error_already_set& e) {
        py::raise_from(e, PyExc_ImportError, "Encountered an error while initializing the extension.");
    } catch (py::builtin_exception& e) {
        e.set_error();
    } catch (const std::exception& e) {
        PyErr_SetString(PyExc_ImportError, e.what());
    }
    return nullptr;
}

namespace {

void exec_core_module(py::module_& module) {
    module.doc() = kModuleDoc;
    bind_version(module);

    auto debug = module.def_submodule("debug",
                                      "\n      Various debugging related utilities.\n\n"
                                      "      Typically, utilities defined here will not be used.\n      ");
    // The binding layer keeps no leak report, so the switch has nothing to turn off.
    debug.def("set_leak_warnings", [](bool) {}, py::arg("arg").noconvert(), "Toggle ``nanobind`` leak reporting.");
    debug.def(
        "set_crash_report_upload", [](bool enabled) { radude::crash_reports::set_upload_enabled(enabled); },
        py::arg("arg").noconvert(),
        "Toggle automatic anonymous crash report uploads. This is disabled by default.");

    auto internal = module.def_submodule("_internal");
    py::class_<radude::py::ControlBlock>(internal, "_ControlBlock");
    register_crash_reporting(internal);

    auto typing = py::module_::import("typing");
    module.attr("T") = typing.attr("TypeVar")("T");
    radude::py::bind_lock_types(module);
    py::object basic_document = radude::py::bind_basic_document(module);
    radude::py::bind_sysml(module, basic_document);

    auto experimental = module.def_submodule(
        "experimental",
        "\n      Umbrella submodule for all experimental implementations.\n\n"
        "      Be warned, that any features in this and children submodules are subject to breakages in both API and\n"
        "      behaviour. Features may also be incomplete.\n\n      Use at your own risk.\n      ");
    experimental.attr("__unstable__") = true;
    experimental.def_submodule("viz");

    auto cli = module.def_submodule("cli", "Internal CLI exposed to Python.");
    bind_cli(cli, module_directory());

    auto util = module.def_submodule("util", "Various Radude utilities");
    radude::py::bind_util(util);
}

}  // namespace
