#include "radude/package_manager/env.hpp"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <filesystem>
#include <fstream>

#include "radude/package_manager/error_texts.hpp"
#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/iri_normalize.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/utils.hpp"

namespace pelmar_core::env {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view target = "pelmar_core::env::local_directory";

PmError metadata_error(const char* variant, std::vector<std::string> arguments = {}) {
    return make_error(std::string("EnvMetadataError::") + variant, arguments);
}

bool has_dot_component(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        auto component = path.substr(start, slash - start);
        if (component == "." || component == "..") return true;
        start = slash + 1;
    }
    return false;
}

std::string first_component(std::string_view path) {
    auto slash = path.find('/');
    return std::string(path.substr(0, slash));
}
}  // namespace

bool is_installed_entry(const EnvProject& entry) { return first_component(entry.path) == "lib"; }

std::string EnvMetadata::to_toml() const {
    std::string out(lock::generated_header);
    out += "version = " + lock::toml_string(version) + "\n";
    for (auto& p : projects) {
        out += "\n[[project]]\n";
        if (p.publisher) out += "publisher = " + lock::toml_string(*p.publisher) + "\n";
        out += "name = " + lock::toml_string(p.name) + "\n";
        out += "version = " + lock::toml_string(p.version) + "\n";
        out += "path = " + lock::toml_string(p.path) + "\n";
        if (!p.identifiers.empty()) out += "identifiers = " + lock::multiline_string_array(p.identifiers) + "\n";
        if (!p.usages.empty()) out += "usages = " + lock::multiline_string_array(p.usages) + "\n";
        if (p.editable) out += "editable = true\n";
        if (p.workspace) out += "workspace = true\n";
        if (p.checksum)
            out += std::string(p.checksum->kind == EnvProjectChecksum::Kind::Src ? "src_cksum" : "kpar_cksum") + " = " +
                   lock::toml_string(p.checksum->value) + "\n";
    }
    return out;
}

EnvMetadata EnvMetadata::from_toml(std::string_view text) {
    toml::table document;
    try {
        document = toml::parse(text);
    } catch (const toml::parse_error& e) {
        throw metadata_error("Parse");
    }
    EnvMetadata metadata;
    auto version = document.get_as<std::string>("version");
    if (!version) throw metadata_error("Parse");
    if (version->get() != "0.1") throw metadata_error("UnsupportedVersion", {version->get()});
    metadata.version = version->get();
    if (auto projects = document.get("project")) {
        if (!projects->is_array_of_tables()) throw metadata_error("Parse");
        for (auto& element : *projects->as_array()) {
            auto& table = *element.as_table();
            EnvProject p;
            auto text_of = [&](std::string_view key, bool required) -> std::optional<std::string> {
                auto node = table.get(key);
                if (!node) {
                    if (required) throw metadata_error("Parse");
                    return std::nullopt;
                }
                if (!node->is_string()) throw metadata_error("Parse");
                return node->as_string()->get();
            };
            auto list_of = [&](std::string_view key) {
                std::vector<std::string> out;
                if (auto node = table.get(key)) {
                    if (!node->is_array()) throw metadata_error("Parse");
                    for (auto& item : *node->as_array()) {
                        if (!item.is_string()) throw metadata_error("Parse");
                        out.push_back(item.as_string()->get());
                    }
                }
                return out;
            };
            auto flag = [&](std::string_view key) {
                auto node = table.get(key);
                if (!node) return false;
                if (!node->is_boolean()) throw metadata_error("Parse");
                return node->as_boolean()->get();
            };
            p.name = text_of("name", true).value();
            p.version = text_of("version", true).value();
            p.path = text_of("path", true).value();
            p.publisher = text_of("publisher", false);
            p.identifiers = list_of("identifiers");
            p.usages = list_of("usages");
            p.editable = flag("editable");
            p.workspace = flag("workspace");
            if (auto c = text_of("src_cksum", false)) p.checksum = EnvProjectChecksum{EnvProjectChecksum::Kind::Src, *c};
            else if (auto k = text_of("kpar_cksum", false)) p.checksum = EnvProjectChecksum{EnvProjectChecksum::Kind::Kpar, *k};
            // Paths of installed entries stay inside the environment: they
            // are later removed or copied into, so `lib/..` is refused here.
            if (!p.editable) {
                if (!p.path.empty() && (p.path[0] == '/' || p.path.find('\\') != std::string::npos))
                    throw metadata_error("AbsolutePath", {p.path});
                if (has_dot_component(p.path) || p.path.empty())
                    throw metadata_error("RelativeComponent", {p.path});
            }
            metadata.projects.push_back(std::move(p));
        }
    }
    return metadata;
}

void EnvMetadata::add_project(const std::vector<std::string>& identifiers, const project::LocalSrcProject& source, bool editable,
                              bool in_workspace, std::optional<EnvProjectChecksum> checksum) {
    auto files = project::get_project(source);
    if (!files.info) {
        throw make_error("LocalEnvError::MissingInfoAt", {source.directory}).with("path", source.directory);
    }
    if (!source.nominal_path) internal_error("no nominal path for project");
    std::vector<std::string> usages;
    for (auto& usage : files.info->usage) {
        if (auto r = std::get_if<model::UsageResource>(&usage)) usages.push_back(r->resource);
        else if (auto d = std::get_if<model::UsageDirectory>(&usage)) usages.push_back(iri_normalize::publisher_name_iri(d->publisher, d->name));
        else if (auto k = std::get_if<model::UsageKparPath>(&usage)) usages.push_back(iri_normalize::publisher_name_iri(k->publisher, k->name));
    }
    for (auto& entry : projects) {
        if (entry.version != files.info->version) continue;
        bool shares = std::any_of(identifiers.begin(), identifiers.end(), [&](const std::string& id) {
            return std::find(entry.identifiers.begin(), entry.identifiers.end(), id) != entry.identifiers.end();
        });
        if (!shares) continue;
        for (auto& id : identifiers)
            if (std::find(entry.identifiers.begin(), entry.identifiers.end(), id) == entry.identifiers.end()) entry.identifiers.push_back(id);
        return;
    }
    EnvProject entry;
    entry.checksum = std::move(checksum);
    entry.name = files.info->name;
    entry.version = files.info->version;
    entry.publisher = files.info->publisher;
    entry.path = *source.nominal_path;
    entry.identifiers = identifiers;
    entry.usages = std::move(usages);
    entry.editable = editable;
    entry.workspace = in_workspace;
    projects.push_back(std::move(entry));
}

std::string choose_install_path(const std::vector<EnvProject>& entries, std::string_view iri, std::string_view version) {
    std::string iri_part = iri_normalize::readable_iri_name(iri);
    std::string version_part = iri_normalize::readable_version(version);
    std::string candidate = iri_part + "_" + version_part;
    std::uint32_t counter = 0;
    for (bool clash = true; clash;) {
        clash = false;
        for (auto& entry : entries) {
            if (!is_installed_entry(entry)) continue;
            std::string name = fs::path(entry.path).filename().string();
            if (name == candidate) {
                if (counter == UINT32_MAX) internal_error("install name counter overflows");
                candidate = iri_part + "_" + std::to_string(++counter) + "_" + version_part;
                clash = true;
                break;
            }
        }
    }
    return "lib/" + candidate;
}

void warn_obsolete_env_dir(const std::string& root) {
    auto old = fs::path(root).parent_path() / "pelmar_env";
    std::error_code ec;
    auto status = fs::status(old, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        log::debug(target, fmt::format("failed to get metadata of old env at `{}`: {}", old.string(), ec.message()));
        return;
    }
    if (!ec && fs::is_directory(status))
        log::warn(target, "`pelmar_env` directory was found; it is no longer used by pelmar and should be removed");
}

LocalDirectoryEnvironment LocalDirectoryEnvironment::open(const std::string& path) {
    std::error_code ec;
    auto canonical = fs::canonical(path, ec);
    if (ec) throw fs_io_error(FsOp::Canonicalize, path, ec);
    if (!utils::is_valid_utf8(canonical.string()))
        throw PmError("Io", fmt::format("invalid data: the environment path `{}` is not valid UTF-8", canonical.string()));
    LocalDirectoryEnvironment env;
    env.root = canonical.string();
    warn_obsolete_env_dir(env.root);
    env.metadata = EnvMetadata::from_toml(project::read_text_file((canonical / "env.toml").string()));
    return env;
}

void LocalDirectoryEnvironment::write_metadata() const {
    auto path = (fs::path(root) / "env.toml").string();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) throw fs_io_error(FsOp::WriteFile, path, std::error_code(errno, std::generic_category()));
    file << metadata.to_toml();
    file.close();
    if (!file) throw fs_io_error(FsOp::WriteFile, path, std::error_code(EIO, std::generic_category()));
}

void LocalDirectoryEnvironment::ensure_lib_dir() const {
    auto lib = fs::path(root) / "lib";
    std::error_code ec;
    fs::create_directory(lib, ec);
    if (ec && ec != std::errc::file_exists) throw fs_io_error(FsOp::MkDir, lib.string(), ec);
}

void LocalDirectoryEnvironment::sync_editable_entries(const lock::Lock& lock, const workspace::LoadedWorkspace* ws) {
    std::erase_if(metadata.projects, [](const EnvProject& e) { return !is_installed_entry(e); });
    for (auto& project : lock.projects) {
        if (project.sources.empty() || project.sources.front().kind != lock::Source::Kind::Editable) continue;
        EnvProject entry;
        entry.name = project.name;
        entry.version = project.version;
        entry.publisher = project.publisher;
        entry.identifiers = project.identifiers;
        entry.usages = project.usages;
        entry.path = project.sources.front().location;
        entry.editable = true;
        if (ws)
            for (auto& member : ws->info.projects)
                if (fs::path(member.path).lexically_normal() == fs::path(entry.path).lexically_normal()) entry.workspace = true;
        metadata.projects.push_back(std::move(entry));
    }
}

project::LocalSrcProject LocalDirectoryEnvironment::entry_location(const EnvProject& entry) const {
    project::LocalSrcProject location;
    fs::path root_path(root);
    if (!is_installed_entry(entry)) {
        fs::path dir = root_path.parent_path();
        for (auto& component : fs::path(entry.path)) {
            if (component == "..") dir = dir.parent_path();
            else if (component != "." && !component.empty()) dir /= component;
        }
        location.directory = dir.string();
        location.nominal_path = entry.path;
    } else {
        location.directory = (root_path / entry.path).string();
        location.nominal_path = (root_path.filename() / entry.path).string();
        if (entry.checksum && entry.checksum->kind == EnvProjectChecksum::Kind::Src) location.src_checksum = entry.checksum->value;
    }
    return location;
}

}  // namespace pelmar_core::env
