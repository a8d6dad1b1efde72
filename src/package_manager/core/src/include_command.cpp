// Including one source file in a project's metadata.
#include <fmt/format.h>

#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/index_location.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/meta_validation.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/project_edit.hpp"
#include "radude/package_manager/utils.hpp"

namespace pelmar_core::commands {

namespace {

constexpr const char* target = "pelmar_core::commands::include";

// The components of a "/"-separated path as they are compared: doubled and
// trailing separators and inner "." components vanish, a leading "." stays.
std::vector<std::string_view> path_components(std::string_view path) {
    std::vector<std::string_view> out;
    if (path.starts_with('/')) out.push_back("/");
    std::size_t start = 0;
    while (start <= path.size()) {
        auto slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        auto part = path.substr(start, slash - start);
        start = slash + 1;
        if (part.empty()) continue;
        if (part == "." && !out.empty()) continue;
        out.push_back(part);
    }
    return out;
}

// The project's own error, shown with its text; of the project errors only
// an impossible relative path reports a cause.
PmError project_error(const PmError& e) {
    return PmError("SymbolIndexError::Project", e.what(), e.kind() == "LocalSrcError::ImpossibleRelativePath" ? e.cause() : nullptr);
}

}  // namespace

void include_file(const std::string& project_directory, const std::string& src_path, bool compute_checksum, bool index_symbols,
                  std::optional<symbols::Language> language) {
    model::InterchangeProjectMetadataRaw meta;
    std::string text;
    try {
        auto files = project::get_project(project::LocalSrcProject{project_directory, std::nullopt, std::nullopt});
        meta = files.meta ? *files.meta : model::new_now_metadata();
        log::info(target, fmt::format("{:>12} file `{}`", "Including", src_path));
        text = project::read_source(project_directory, src_path);
    } catch (const PmError& e) {
        throw project_error(e);
    }
    if (!utils::is_valid_utf8(text)) {
        // The read failure names the path as recorded, not the joined one.
        auto io = fs_io_error(FsOp::ReadFile, src_path, std::make_error_code(std::errc::illegal_byte_sequence));
        throw PmError("SymbolIndexError::Io", io.what());
    }
    if (!meta.checksum) meta.checksum.emplace();
    meta.checksum->set(src_path, compute_checksum ? model::InterchangeProjectChecksumRaw{index_location::sha256_hex(text), "SHA256"}
                                                  : model::InterchangeProjectChecksumRaw{"", "NONE"});
    if (index_symbols) {
        auto wanted = path_components(src_path);
        std::erase_if(meta.index.entries, [&](const auto& entry) {
            if (path_components(entry.second) != wanted) return false;
            log::debug(target, fmt::format("meta.index: removing obsolete symbol `{}` (file `{}`)", entry.first, entry.second));
            return true;
        });
        for (auto& name : symbols::index_file_symbols(src_path, text, language)) meta.index.set(name, src_path);
    }
    try {
        project::put_meta(project_directory, meta);
    } catch (const PmError& e) {
        throw project_error(e);
    }
}

}  // namespace pelmar_core::commands
