#include "radude/package_manager/workspace.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/iri.hpp"
#include "radude/package_manager/json_reader.hpp"
#include "radude/package_manager/log.hpp"

namespace pelmar_core::workspace {

using json::Next;
using json::Reader;

namespace {

std::optional<WorkspaceMeta> read_meta(Reader& r) {
    if (r.read_null()) return std::nullopt;
    WorkspaceMeta meta;
    Next next = r.peek_value();
    if (next == Next::Array) {
        r.begin_array();
        if (!r.next_element()) json::invalid_length(r, 0, "struct WorkspaceMetaG with 1 element");
        meta.metamodel = r.read_optional_string();
        r.end_positional();
        return meta;
    }
    if (next != Next::Object) r.invalid_type("struct WorkspaceMetaG");
    json::Fields fields{"metamodel"};
    r.begin_object();
    std::string key;
    while (r.next_key(key)) {
        if (fields.match(r, key) == 0) meta.metamodel = r.read_optional_string();
        else r.skip_value();
    }
    return meta;
}

std::vector<std::string> read_strings(Reader& r) {
    std::vector<std::string> out;
    r.begin_array();
    while (r.next_element()) out.push_back(r.read_string());
    return out;
}

WorkspaceProjectInfo read_project(Reader& r) {
    WorkspaceProjectInfo project;
    Next next = r.peek_value();
    if (next == Next::Array) {
        r.begin_array();
        if (!r.next_element()) json::invalid_length(r, 0, "struct WorkspaceProjectInfoG with 2 elements");
        project.path = r.read_string();
        if (!r.next_element()) json::invalid_length(r, 1, "struct WorkspaceProjectInfoG with 2 elements");
        project.iris = read_strings(r);
        r.end_positional();
        return project;
    }
    if (next != Next::Object) r.invalid_type("struct WorkspaceProjectInfoG");
    json::Fields fields{"path", "iris"};
    r.begin_object();
    std::string key;
    while (r.next_key(key)) {
        switch (fields.match(r, key)) {
        case 0: project.path = r.read_string(); break;
        case 1: project.iris = read_strings(r); break;
        default: r.skip_value();
        }
    }
    fields.require(r, {0, 1});
    return project;
}

std::vector<WorkspaceProjectInfo> read_projects(Reader& r) {
    std::vector<WorkspaceProjectInfo> out;
    r.begin_array();
    while (r.next_element()) out.push_back(read_project(r));
    return out;
}

}  // namespace

WorkspaceInfo parse_workspace_json(std::string_view text) {
    Reader r(text);
    WorkspaceInfo info;
    Next next = r.peek_value();
    if (next == Next::Array) {
        r.begin_array();
        if (!r.next_element()) json::invalid_length(r, 0, "struct WorkspaceInfoG with 2 elements");
        info.projects = read_projects(r);
        if (!r.next_element()) json::invalid_length(r, 1, "struct WorkspaceInfoG with 2 elements");
        info.meta = read_meta(r);
        r.end_positional();
    } else if (next == Next::Object) {
        json::Fields fields{"meta", "projects"};
        r.begin_object();
        std::string key;
        while (r.next_key(key)) {
            switch (fields.match(r, key)) {
            case 0: info.meta = read_meta(r); break;
            case 1: info.projects = read_projects(r); break;
            default: r.skip_value();
            }
        }
        fields.require(r, {1});
    } else {
        r.invalid_type("struct WorkspaceInfoG");
    }
    r.expect_end();
    return info;
}

LoadedWorkspace read(const std::string& root) {
    auto path = (std::filesystem::path(root) / ".workspace.json").string();
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        auto error = fs_io_error(FsOp::OpenFile, path, std::error_code(errno, std::generic_category()));
        throw PmError("WorkspaceReadError::Io", error.what(), std::make_shared<PmError>(error));
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    LoadedWorkspace loaded;
    loaded.root = root;
    try {
        loaded.info = parse_workspace_json(buffer.str());
    } catch (const PmError& e) {
        throw PmError("WorkspaceReadError::Deserialize",
                      fmt::format("failed to deserialize `.workspace.json`: workspace deserialization error: "
                                  "failed to deserialize `.workspace.json`: {}", e.what()),
                      std::make_shared<PmError>(e));
    }
    auto check_iri = [](const std::string& text) {
        if (auto error = iri::parse_error(text))
            throw PmError("WorkspaceReadError::Validation", fmt::format("invalid workspace configuration in `{}`: {}", text, *error));
    };
    for (auto& project : loaded.info.projects)
        for (auto& text : project.iris) check_iri(text);
    if (loaded.info.meta && loaded.info.meta->metamodel) {
        auto& metamodel = *loaded.info.meta->metamodel;
        if (metamodel != sysml_metamodel && metamodel != kerml_metamodel)
            log::warn("pelmar_core::workspace", fmt::format("workspace uses an unknown metamodel `{}`", metamodel));
        check_iri(metamodel);
    }
    return loaded;
}

}  // namespace pelmar_core::workspace
