#pragma once
// Discovery: from a start path, walk up to the first project directory
// (`.project.json` or `.meta.json`) or workspace directory (`.workspace.json`).
// Every step is logged at debug level, target "pelmar_core::discover".
#include <optional>
#include <string>

#include "radude/package_manager/project.hpp"
#include "radude/package_manager/workspace.hpp"

namespace pelmar_core::discover {

std::optional<project::LocalSrcProject> discover_project(const std::string& start);
std::optional<workspace::LoadedWorkspace> discover_workspace(const std::string& start);

}  // namespace pelmar_core::discover
