// Entry point of the `core` extension module: builds the module tree in a
// fixed order; nothing is added to it later, and import starts no thread and
// reads no configuration.
#include <pybind11/pybind11.h>
#include <pybind11/stl/filesystem.h>

#include <radude/core/version.hpp>

#include <fmt/format.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace py = pybind11;

void register_crash_reporting(py::module_& module);
void bind_cli(py::module_& cli, const std::filesystem::path& package_dir);

namespace {

constexpr const char* kModuleDoc = R"(Radude
======

**Native Radude module for Python.**

Internally, Radude uses ``snake_case`` for all non-type symbols, e.g. attributes and functions, whereas the
specification and the Pilot implementation both use ``camelCase`` instead.

The standard model uses no multiple inheritance: sum types (``typing.Union`` in Python) stand in for it, which
allows inlining, uses less memory and constrains element types more flexibly.

Child elements are stored in separate members by their position in the textual syntax (in contrast to only
``ownedRelationship`` and ``ownedRelatedElement``), so special members are reachable without filtering and
inserting does not reshuffle child arrays.

Lastly, because textual source files may contain syntax errors, all model elements may return optional elements,
even if the corresponding attribute in the specification expects a non-null element. This also allows elements to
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
    module.attr("__version__") = fmt::format("{}.{}.{}", triple[0], triple[1], triple[2]);
    auto version = module.def_submodule("version", "Structured access to Radude version");
    version.attr("major") = triple[0];
    version.attr("minor") = triple[1];
    version.attr("patch") = triple[2];
    version.attr("tag") = std::string(radude::version_tag());
    version.attr("sha") = std::string(radude::version_sha());
    version.attr("timestamp") = std::string(radude::build_timestamp());
    version.def(
        "date",
        []() {
            return py::module_::import("datetime")
                .attr("datetime")
                .attr("fromisoformat")(std::string(radude::build_timestamp()));
        },
        "Datetime of when Radude was built");
}

}  // namespace

PYBIND11_MODULE(core, module) {
    module.doc() = kModuleDoc;
    bind_version(module);
    register_crash_reporting(module);
    module.attr("T") = py::module_::import("typing").attr("TypeVar")("T");

    auto experimental = module.def_submodule(
        "experimental",
        "\n      Umbrella submodule for all experimental implementations.\n\n"
        "      Be warned, that any features in this and children submodules are subject to breakages in both API and\n"
        "      behaviour. Features may also be incomplete.\n\n      Use at your own risk.\n      ");
    experimental.attr("__unstable__") = true;
    experimental.def_submodule("viz");

    auto cli = module.def_submodule("cli", "Internal CLI exposed to Python.");
    bind_cli(cli, module_directory());

    module.def_submodule("util", "Various Radude utilities");
}
