#pragma once
// The workspace file `.workspace.json`: its member projects (path and IRIs)
// and optional metadata (the metamodel). Log target "pelmar_core::workspace".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radude/package_manager/error.hpp"

namespace pelmar_core::workspace {

struct WorkspaceProjectInfo {
    std::string path;
    std::vector<std::string> iris;
    bool operator==(const WorkspaceProjectInfo&) const = default;
};

struct WorkspaceMeta {
    std::optional<std::string> metamodel;
    bool operator==(const WorkspaceMeta&) const = default;
};

struct WorkspaceInfo {
    std::optional<WorkspaceMeta> meta;
    std::vector<WorkspaceProjectInfo> projects;
    bool operator==(const WorkspaceInfo&) const = default;
};

struct LoadedWorkspace {
    std::string root;
    WorkspaceInfo info;
};

inline constexpr std::string_view sysml_metamodel = "https://www.omg.org/spec/SysML/20250201";
inline constexpr std::string_view kerml_metamodel = "https://www.omg.org/spec/KerML/20250201";

// Reads the JSON text of the file (errors: `PmError` "JsonError").
WorkspaceInfo parse_workspace_json(std::string_view text);
// Reads and validates `<root>/.workspace.json`. Errors: "WorkspaceReadError::Io"
// (cause: the `FsIoError`), "WorkspaceReadError::Deserialize",
// "WorkspaceReadError::Validation".
LoadedWorkspace read(const std::string& root);

}  // namespace pelmar_core::workspace
