#pragma once
// The local environment directory (`.pelmar`): `env.toml` with one entry per
// project and `lib/<install name>/` per installed project version; editable
// projects are referenced by path. Log target "pelmar_core::env::local_directory".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/lock.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/workspace.hpp"

namespace pelmar_core::env {

inline constexpr std::string_view default_env_name = ".pelmar";

struct EnvProjectChecksum {
    enum class Kind { Src, Kpar } kind;
    std::string value;
    // "src:..." / "kpar:..."
    std::string text() const { return (kind == Kind::Src ? "src:" : "kpar:") + value; }
    bool operator==(const EnvProjectChecksum&) const = default;
};

struct EnvProject {
    std::optional<EnvProjectChecksum> checksum;
    std::string name;
    std::string version;
    std::string path;
    std::vector<std::string> identifiers;
    std::vector<std::string> usages;
    std::optional<std::string> publisher;
    bool editable = false;
    bool workspace = false;
    bool operator==(const EnvProject&) const = default;
};

struct EnvMetadata {
    std::string version = "0.1";
    std::vector<EnvProject> projects;

    static EnvMetadata new_empty() { return {}; }
    std::string to_toml() const;
    // Errors: "EnvMetadataError::*".
    static EnvMetadata from_toml(std::string_view text);
    // Adds or merges the entry of an installed project.
    void add_project(const std::vector<std::string>& identifiers, const project::LocalSrcProject& project, bool editable,
                     bool workspace, std::optional<EnvProjectChecksum> checksum);
    bool operator==(const EnvMetadata&) const = default;
};

bool is_installed_entry(const EnvProject& entry);

struct LocalDirectoryEnvironment {
    std::string root;  // canonical
    EnvMetadata metadata;

    static LocalDirectoryEnvironment open(const std::string& path);
    void write_metadata() const;
    void ensure_lib_dir() const;
    void sync_editable_entries(const lock::Lock& lock, const workspace::LoadedWorkspace* workspace);
    project::LocalSrcProject entry_location(const EnvProject& entry) const;
};

// "lib/<install name>", unique among the entries.
std::string choose_install_path(const std::vector<EnvProject>& entries, std::string_view iri, std::string_view version);
void warn_obsolete_env_dir(const std::string& root);

}  // namespace pelmar_core::env
