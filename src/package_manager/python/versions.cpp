// Body of the version listing of a project IRI.
#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "convert.hpp"
#include "errors.hpp"
#include "log_bridge.hpp"
#include "operations.hpp"
#include "radude/package_manager/http.hpp"
#include "radude/package_manager/index_list.hpp"
#include "radude/package_manager/kpar.hpp"
#include "radude/package_manager/iri.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/semver.hpp"

namespace py = pybind11;
using namespace pelmar_core;

namespace pelmar_py {

namespace {
constexpr std::string_view target = "pelmar_core::commands::versions";

// The version an archive's `.project.json` declares.
std::optional<std::string> kpar_version(const std::string& bytes) {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelmar-versions-XXXXXX").string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) return std::nullopt;
    ::close(fd);
    { std::ofstream(pattern, std::ios::binary | std::ios::trunc) << bytes; }
    std::optional<std::string> version;
    try {
        kpar::LocalKparProject project{pattern, std::nullopt};
        auto archive = project.open_archive();
        if (auto info = project.read_info_entry(*archive)) version = info->version;
    } catch (const PmError& e) {
        log::warn(target, fmt::format("ignoring a project because: {}", format_error_chain(e)));
    }
    std::remove(pattern.c_str());
    return version;
}

}  // namespace

py::tuple do_versions_py(py::object iri_arg, py::object resolution_arg, py::object auth_arg) {
    auto iri = str_arg(iri_arg, "iri");
    std::optional<ResolutionSpec> resolution;
    if (!resolution_arg.is_none()) resolution = resolution_from_py(resolution_arg);
    auto auth = auth_from_py(auth_arg);
    install_log_bridge();
    auto policy = build_auth_policy(auth);

    std::optional<RetrievalFailure> failure;
    std::vector<Version> versions;
    std::vector<std::string> ignored;
    {
        py::gil_scoped_release release;
        auth::ScopedPolicy scoped_policy(&policy);
        std::vector<index_location::IndexLocation> locations;
        try {
            if (resolution && !resolution->no_index)
                for (auto& text : index_list::effective_index_list(
                         resolution->index, resolution->use_config ? index_list::load_config(".") : std::vector<index_list::ConfiguredIndex>{},
                         resolution->default_index))
                    locations.push_back(index_location::IndexLocation::parse(text));
        } catch (const PmError& e) {
            py::gil_scoped_acquire gil;
            throw py::value_error(format_error_chain(e));
        }
        if (auto error = iri::parse_error(iri)) {
            py::gil_scoped_acquire gil;
            throw py::value_error(fmt::format("invalid IRI `{}`: {}", iri, *error));
        }
        std::string usage = fmt::format("IRI `{}`", iri);
        bool any_candidate = false, any_version = false;
        try {
            for (auto& location : locations) {
                auto listed = index_list::index_versions(location, iri);
                if (!listed) continue;
                any_candidate = true;
                for (auto& entry : *listed) {
                    if (entry.status == "removed") continue;
                    any_version = true;
                    try {
                        versions.push_back(Version::parse(entry.version));
                    } catch (const PmError&) {
                        ignored.push_back(entry.version);
                    }
                }
            }
            // A project addressed directly by an http(s) URL of its archive.
            if (!any_candidate && (iri.rfind("http://", 0) == 0 || iri.rfind("https://", 0) == 0)) {
                std::string body;
                try {
                    body = http::get(iri);
                } catch (const PmError& e) {
                    if (!e.fields.count("status") || e.fields.at("status") != "404") throw;
                }
                if (body.rfind("PK\x03\x04", 0) == 0) {
                    any_candidate = true;
                    auto version = kpar_version(body);
                    if (!version) {
                        log::warn(target, fmt::format("ignoring a candidate of `{}` that declares no version", iri));
                    } else {
                        any_version = true;
                        try {
                            versions.push_back(Version::parse(*version));
                        } catch (const PmError&) {
                            ignored.push_back(*version);
                        }
                    }
                }
            }
            if (!any_candidate) {
                failure = RetrievalFailure{Kind::NotFound, fmt::format("{} was not found: {}", usage, "no configured index lists this project")};
            } else if (!any_version) {
                failure = RetrievalFailure{Kind::Resolution, "none of the following found versions are valid semantic versions "};
            }
        } catch (const PmError& e) {
            PmError wrapped("ProjectLookupError::Failure", "failure during resolution", std::make_shared<PmError>(e));
            failure = retrieval_failure(e, format_error_chain(wrapped), auth.kind, auth.url_glob, &policy);
        }
    }
    if (failure) raise_kind(failure->kind, failure->message);
    std::sort(versions.begin(), versions.end(), [](const Version& a, const Version& b) { return b < a; });
    versions.erase(std::unique(versions.begin(), versions.end()), versions.end());
    std::vector<std::string> texts;
    for (auto& v : versions) texts.push_back(v.text());
    return py::make_tuple(iri, strings_to_py(texts), strings_to_py(ignored));
}

}  // namespace pelmar_py
