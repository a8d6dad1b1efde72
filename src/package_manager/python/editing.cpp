// Bodies of the project editing functions: add and remove a usage, exclude
// a source file. They work on the project directory as passed and hold the
// interpreter lock throughout.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "convert.hpp"
#include "errors.hpp"
#include "log_bridge.hpp"
#include "operations.hpp"
#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/iri_normalize.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/meta_validation.hpp"
#include "radude/package_manager/semver.hpp"
#include "radude/package_manager/spdx.hpp"
#include "radude/package_manager/project.hpp"

namespace py = pybind11;
namespace fs = std::filesystem;
using namespace pelmar_core;

namespace pelmar_py {

namespace {

using project::put_info;
using project::put_meta;

// The identifier a usage is known by.
std::string usage_identifier(const model::InterchangeProjectUsageRaw& usage) {
    if (auto r = std::get_if<model::UsageResource>(&usage)) return r->resource;
    if (auto d = std::get_if<model::UsageDirectory>(&usage)) return iri_normalize::publisher_name_iri(d->publisher, d->name);
    if (auto k = std::get_if<model::UsageKparPath>(&usage)) return iri_normalize::publisher_name_iri(k->publisher, k->name);
    return {};
}

// "acme/lib" becomes "pkg:pelmar/acme/lib" when that parses; other texts stay.
std::string expand_usage_identifier(const std::string& text) {
    if (text.find(':') != std::string::npos || std::count(text.begin(), text.end(), '/') != 1) return text;
    std::string expanded = "pkg:pelmar/" + text;
    iri_normalize::parse_pelmar_purl(expanded);
    return expanded;
}

model::InterchangeProjectInfoRaw read_info_of(const project::LocalSrcProject& project) {
    auto files = project::get_project(project);
    if (!files.info) throw PmError("UsageError::MissingInfo", "project is missing the interchange project information");
    return *files.info;
}

}  // namespace

bool do_add_usage_py(py::object path_arg, py::object usage_arg) {
    auto path = str_arg(path_arg, "path");
    auto usage = usage_from_py(usage_arg);
    install_log_bridge();
    try {
        project::LocalSrcProject project{path, std::nullopt, std::nullopt};
        auto info = read_info_of(project);
        log::info("pelmar_core::commands::add", fmt::format("{:>12} usage: `{}`", "Adding", usage_identifier(usage)));
        for (auto& existing : info.usage) {
            if (existing == usage) {
                log::warn("pelmar_core::commands::add", "project already contains this usage; nothing to do");
                return false;
            }
        }
        info.usage.push_back(usage);
        put_info(path, info);
        return true;
    } catch (const PmError& e) {
        raise_kind(Kind::Project, format_error_chain(e));
    }
}

py::list do_remove_py(py::object path_arg, py::object iri_arg) {
    auto path = str_arg(path_arg, "path");
    auto iri = str_arg(iri_arg, "iri");
    install_log_bridge();
    std::vector<model::InterchangeProjectUsageRaw> removed;
    try {
        auto identifier = expand_usage_identifier(iri);
        project::LocalSrcProject project{path, std::nullopt, std::nullopt};
        auto info = read_info_of(project);
        log::info("pelmar_core::commands::remove", fmt::format("{:>12} usage: `{}`", "Removing", identifier));
        std::vector<model::InterchangeProjectUsageRaw> kept;
        for (auto& usage : info.usage) (usage_identifier(usage) == identifier ? removed : kept).push_back(usage);
        if (!removed.empty()) {
            info.usage = std::move(kept);
            put_info(path, info);
        }
    } catch (const PmError& e) {
        raise_kind(Kind::Project, format_error_chain(e));
    }
    py::list out;
    for (auto& usage : removed) out.append(usage_to_py(usage));
    return out;
}

void do_exclude_py(py::object path_arg, py::object src_path_arg) {
    auto path = str_arg(path_arg, "path");
    auto src_path = str_arg(src_path_arg, "src_path");
    install_log_bridge();
    try {
        auto files = project::get_project(project::LocalSrcProject{path, std::nullopt, std::nullopt});
        if (!files.meta) throw PmError("LocalSrcError::MissingMeta", "project is missing metadata file `.meta.json`");
        auto meta = *files.meta;
        log::info("pelmar_core::commands::exclude", fmt::format("{:>12} file: `{}`", "Excluding", src_path));
        bool removed = false;
        if (meta.checksum) removed |= std::erase_if(meta.checksum->entries, [&](auto& e) { return e.first == src_path; }) > 0;
        removed |= std::erase_if(meta.index.entries, [&](auto& e) { return e.second == src_path; }) > 0;
        if (!removed) throw PmError("ExcludeError::NotFound", fmt::format("could not find file `{}` in project metadata", src_path));
        put_meta(path, meta);
    } catch (const PmError& e) {
        throw std::runtime_error(format_error_chain(e));
    }
}

}  // namespace pelmar_py

namespace pelmar_py {

namespace {
// Creates `.project.json` and `.meta.json`; neither may exist.
void do_init(const std::string& name, const std::string& publisher, const std::string& version, const std::optional<std::string>& license,
             const std::string& directory) {
    if (auto error = semver_error(version))
        throw PmError("InitError::SemVerParse", fmt::format("failed to parse `{}` as a Semantic Version: {}", version, *error));
    if (license)
        if (auto error = spdx::expression_error(*license))
            throw PmError("InitError::SPDXLicenseParse", fmt::format("failed to parse `{}` as an SPDX license expression:\n{}", *license, *error));
    std::error_code ec;
    if (fs::exists(fs::path(directory) / ".project.json", ec)) throw PmError("LocalSrcError::AlreadyExists", "`.project.json` already exists");
    if (fs::exists(fs::path(directory) / ".meta.json", ec)) throw PmError("LocalSrcError::AlreadyExists", "'.meta.json' already exists");
    model::InterchangeProjectInfoRaw info;
    info.name = name;
    info.publisher = publisher;
    info.version = version;
    info.license = license;
    put_info(directory, info);
    put_meta(directory, model::new_now_metadata());
}
}  // namespace

void do_init_py_local_file(py::object name_arg, py::object publisher_arg, py::object version_arg, py::object path_arg, py::object license_arg) {
    auto name = str_arg(name_arg, "name");
    auto publisher = str_arg(publisher_arg, "publisher");
    auto version = str_arg(version_arg, "version");
    auto path = str_arg(path_arg, "path");
    auto license = opt_str_arg(license_arg, "license");
    install_log_bridge();
    try {
        do_init(name, publisher, version, license, path);
    } catch (const PmError& e) {
        auto message = format_error_chain(e);
        const std::string& kind = e.kind();
        if (kind == "LocalSrcError::AlreadyExists") {
            PyErr_SetString(PyExc_FileExistsError, message.c_str());
            throw py::error_already_set();
        }
        if (kind == "LocalSrcError::MissingMeta" || kind == "LocalSrcError::MissingInfoMeta") {
            PyErr_SetString(PyExc_FileNotFoundError, message.c_str());
            throw py::error_already_set();
        }
        if (kind == "LocalSrcError::Path" || kind == "LocalSrcError::Io") {
            PyErr_SetString(PyExc_OSError, message.c_str());
            throw py::error_already_set();
        }
        throw py::value_error(message);
    }
}

}  // namespace pelmar_py
