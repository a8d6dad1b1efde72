#pragma once
// Projects held in KPAR archives (ZIP files): reading `.project.json` and
// `.meta.json` from an opened archive, and unpacking an archive's files into
// a directory without letting any entry leave it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/model.hpp"

struct zip;

namespace pelmar_core::kpar {

struct Archive {
    zip* handle = nullptr;
    ~Archive();
};

struct LocalKparProject {
    std::string archive_path;
    std::optional<std::string> directory;  // inside the archive

    // Errors: "LocalKparError::Zip".
    std::unique_ptr<Archive> open_archive() const;
    // The entry name of a project file ("proj/.project.json").
    std::string entry_name(const std::string& file_name) const;
    // Absent when the archive has no such entry. Errors: "LocalKparError::Zip"
    // (field `entry`) and "LocalKparError::Deserialize".
    std::optional<model::InterchangeProjectInfoRaw> read_info_entry(Archive& archive) const;
    std::optional<model::InterchangeProjectMetadataRaw> read_meta_entry(Archive& archive) const;
};

// The whole decompressed content of an entry; nullopt when there is none.
// Integrity failures found at the end of the entry are errors.
std::optional<std::string> read_entry(Archive& archive, const std::string& name);

// Extracts every file of the archive below `target`. Entries with unsafe
// names (absolute, `..`, backslashes) or symbolic links are refused.
void unpack(Archive& archive, const std::string& target);

}  // namespace pelmar_core::kpar
