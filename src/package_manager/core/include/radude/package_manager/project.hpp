#pragma once
// Local source projects: a directory with `.project.json` and `.meta.json`
// and its source files, named by "/"-separated paths relative to it.
// Opening a source file never leaves the project directory: neither by
// `..` components nor through a symbolic link that points outside it.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/model.hpp"

namespace pelmar_core::project {

struct LocalSrcProject {
    std::string directory;
    std::optional<std::string> nominal_path;
    std::optional<std::string> src_checksum;
};

struct ProjectFiles {
    std::optional<model::InterchangeProjectInfoRaw> info;
    std::optional<model::InterchangeProjectMetadataRaw> meta;
};

// Reads `.project.json` and `.meta.json`; a missing file is absent. Errors:
// "LocalSrcError::Deserialize" and "LocalSrcError::Io".
ProjectFiles get_project(const LocalSrcProject& project);

// Write `.project.json` / `.meta.json` as pretty JSON, replacing the file.
// Errors: "LocalSrcError::Io" (cause `FsIoError::CreateFile`) and
// "LocalSrcError::Serialize".
void put_info(const std::string& directory, const model::InterchangeProjectInfoRaw& info);
void put_meta(const std::string& directory, const model::InterchangeProjectMetadataRaw& meta);

// The full path of a project source file, checked to stay inside the
// project directory (lexically, and after resolving symbolic links when the
// file exists). Error: "LocalSrcError::Path".
std::string source_file_path(const std::string& project_directory, const std::string& source_path);
// Reads a project source file whole. Errors: "LocalSrcError::Path" and
// "LocalSrcError::Io" (cause: `FsIoError::OpenFile`).
std::string read_source(const std::string& project_directory, const std::string& source_path);

// The source files named by the metadata (checksum map, then index), each once.
std::vector<std::string> source_paths(const model::InterchangeProjectMetadataRaw& meta);

// SHA-256 (64 lowercase hex digits) over the compact JSON of the
// information followed by that of the metadata.
std::string project_digest(const model::InterchangeProjectInfoRaw& info, const model::InterchangeProjectMetadataRaw& meta);

std::string read_text_file(const std::string& path);

// SHA-256 (64 lowercase hex digits) of a file, read in chunks of 8192 bytes.
// Errors: `FsIoError::OpenFile` / `FsIoError::ReadFile`.
std::string digest_file(const std::string& path);

}  // namespace pelmar_core::project
