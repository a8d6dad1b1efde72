#pragma once
// Commands that change a local source project's metadata or turn the project
// into a KPAR archive: including a source file (its checksum and the
// top-level symbols it exports) and building the archive.
#include <optional>
#include <string>

#include "radude/package_manager/symbols.hpp"

namespace pelmar_core::commands {

// Adds or refreshes `src_path` (recorded exactly as passed) in `.meta.json`:
// its checksum record (SHA-256 with `compute_checksum`, else "NONE" with an
// empty value) and, with `index_symbols`, its entries of the symbol index.
// `.meta.json` is written only when everything succeeded. Errors:
// "SymbolIndexError::Project" (reading or writing the project, unsafe path,
// unopenable file), "SymbolIndexError::Io" (unreadable or non-UTF-8 file),
// "SymbolIndexError::UnknownFormat", "SymbolIndexError::Extract".
void include_file(const std::string& project_directory, const std::string& src_path, bool compute_checksum, bool index_symbols,
                  std::optional<symbols::Language> language);

enum class Compression { Stored, Deflated };
// "STORED" or "DEFLATED" exactly; other texts throw `PmError`
// "CompressionError" with the reason.
Compression parse_compression(const std::string& text);

struct BuildOptions {
    Compression compression = Compression::Deflated;
    bool update_index = true;
    bool allow_path_usage = true;
    std::optional<std::string> workspace_metamodel;
};

// Writes the KPAR archive of the project at `output_path`: its source files
// with fresh checksums (and index unless `update_index` is off), README,
// change log and licence texts, `.project.json` and `.meta.json`. Files are
// read through the project so that no symbolic link leads outside it. On any
// failure the archive path is removed. Errors: "KparBuildError::*".
void build_kpar(const std::string& project_directory, const std::string& output_path, const BuildOptions& options);

}  // namespace pelmar_core::commands
