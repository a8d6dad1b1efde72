#include "radude/package_manager/discover.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <functional>

#include "radude/package_manager/log.hpp"
#include "radude/package_manager/model.hpp"

namespace pelmar_core::discover {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view target = "pelmar_core::discover";

std::optional<fs::path> walk(const std::string& start, const char* what, const std::function<bool(const fs::path&)>& test) {
    log::debug(target, fmt::format("trying to discover {} in `{}`", what, start));
    fs::path current(start);
    for (;;) {
        if (test(current)) {
            log::debug(target, fmt::format("discover: found in `{}`", current.string()));
            return current;
        }
        fs::path parent = current.has_relative_path() ? current.parent_path() : fs::path();
        if (current.empty() || !current.has_relative_path()) {
            log::debug(target, "discover: not found");
            return std::nullopt;
        }
        if (parent.empty()) {
            log::debug(target, "discover: hit empty relative path, trying to canonicalize");
            std::error_code ec;
            fs::path canonical = fs::canonical(current, ec);
            if (ec) {
                log::debug(target, fmt::format("discover: unable to canonicalize path `{}`: {}", current.string(), ec.message()));
                return std::nullopt;
            }
            if (!canonical.has_relative_path()) {
                log::debug(target, fmt::format("discover: canonicalized path `{}` has no parent either", canonical.string()));
                return std::nullopt;
            }
            current = canonical.parent_path();
            continue;
        }
        log::debug(target, fmt::format("discover: checking in `{}`", parent.string()));
        current = parent;
    }
}
}  // namespace

std::optional<project::LocalSrcProject> discover_project(const std::string& start) {
    auto found = walk(start, "project", [](const fs::path& dir) { return model::project_files_exist(dir.string()); });
    if (!found) return std::nullopt;
    return project::LocalSrcProject{found->string(), std::string("."), std::nullopt};
}

std::optional<workspace::LoadedWorkspace> discover_workspace(const std::string& start) {
    auto found = walk(start, "workspace", [](const fs::path& dir) { return model::is_existing_file((dir / ".workspace.json").string()); });
    if (!found) return std::nullopt;
    return workspace::read(found->string());
}

}  // namespace pelmar_core::discover
