// Building a KPAR archive (a ZIP file) from a local source project.
#include <fmt/format.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <set>

#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/index_location.hpp"
#include "radude/package_manager/log.hpp"
#include "radude/package_manager/meta_validation.hpp"
#include "radude/package_manager/project.hpp"
#include "radude/package_manager/project_edit.hpp"
#include "radude/package_manager/semver.hpp"
#include "radude/package_manager/spdx.hpp"
#include "radude/package_manager/utils.hpp"

namespace pelmar_core::commands {

namespace {

namespace fs = std::filesystem;
constexpr const char* target = "pelmar_core::commands::build";

PmError build_error(const char* variant, std::string message, std::shared_ptr<PmError> cause = nullptr) {
    return PmError(std::string("KparBuildError::") + variant, std::move(message), std::move(cause));
}

// The project reader's error, shown unchanged; of the project errors only an
// impossible relative path reports a cause.
PmError project_read(const PmError& e) {
    return build_error("ProjectRead", e.what(), e.kind() == "LocalSrcError::ImpossibleRelativePath" ? e.cause() : nullptr);
}

PmError io_error(FsOp op, const std::string& path, std::error_code ec) { return build_error("Io", fs_io_error(op, path, ec).what()); }

// The licence and exception identifiers an SPDX expression names.
std::set<std::string> license_identifiers(std::string_view expression) {
    std::set<std::string> out;
    std::string word;
    auto flush = [&] {
        if (!word.empty() && word != "AND" && word != "OR" && word != "WITH" && word != "and" && word != "or" && word != "with") {
            if (word.ends_with('+')) word.pop_back();
            out.insert(word);
        }
        word.clear();
    };
    for (char c : expression) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')') flush();
        else word += c;
    }
    flush();
    return out;
}

// A path usage: a local directory or archive, or a `file:` resource.
std::optional<std::string> path_usage(const model::InterchangeProjectUsageRaw& usage) {
    if (auto d = std::get_if<model::UsageDirectory>(&usage)) return d->dir;
    if (auto k = std::get_if<model::UsageKparPath>(&usage)) return k->kpar_path;
    if (auto r = std::get_if<model::UsageResource>(&usage)) {
        if (r->resource.size() >= 5) {
            std::string scheme = r->resource.substr(0, 5);
            for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (scheme == "file:") return r->resource;
        }
    }
    return std::nullopt;
}

// A source file's text, read through the project (no escape from its directory).
std::string read_source_text(const std::string& directory, const std::string& path) {
    std::string text;
    try {
        text = project::read_source(directory, path);
    } catch (const PmError& e) {
        throw project_read(e);
    }
    if (!utils::is_valid_utf8(text)) throw io_error(FsOp::ReadFile, path, std::make_error_code(std::errc::illegal_byte_sequence));
    return text;
}

std::vector<std::string> file_symbols(const std::string& path, const std::string& text) {
    try {
        return symbols::index_file_symbols(path, text);
    } catch (const PmError& e) {
        if (e.kind() == "SymbolIndexError::UnknownFormat") throw build_error("UnknownFormat", e.what());
        throw build_error("Extract", format_error_chain(e));
    }
}

// An optional project file (README, change log, licence text); nothing when
// it does not exist.
std::optional<std::string> include_project_file(const std::string& directory, const std::string& relative, const char* label) {
    std::error_code ec;
    auto full = (fs::path(directory) / relative).string();
    if (!fs::exists(fs::symlink_status(full, ec))) return std::nullopt;
    std::string text;
    try {
        text = project::read_source(directory, relative);
    } catch (const PmError& e) {
        if (e.kind() == "LocalSrcError::Path") throw project_read(e);
        throw io_error(FsOp::ReadFile, full, std::make_error_code(std::errc::io_error));
    }
    log::info(target, fmt::format("{:>12} {} from `{}`", "Including", label, full));
    return text;
}

// The ZIP writer: every entry with the same method and modification time.
class ArchiveWriter {
public:
    ArchiveWriter(const std::string& path, Compression compression) : path_(path), compression_(compression), moment_(std::time(nullptr)) {
        int error = 0;
        handle_ = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!handle_) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            std::string message = zip_error_strerror(&ze);
            zip_error_fini(&ze);
            throw build_error("Zip", fmt::format("failed to finish creating zip archive at `{}`: {}", path, message));
        }
    }
    ~ArchiveWriter() {
        if (handle_) zip_discard(handle_);
    }
    void add(const std::string& name, std::string data) {
        // libzip reads the data when the archive is closed; keep it alive.
        auto& kept = data_.emplace_back(std::move(data));
        zip_source_t* source = zip_source_buffer(handle_, kept.data(), kept.size(), 0);
        zip_int64_t index = source ? zip_file_add(handle_, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            throw build_error("Zip", fmt::format("failed to write file `{}` to zip archive: {}", name, zip_strerror(handle_)));
        }
        auto method = compression_ == Compression::Stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        if (zip_set_file_compression(handle_, static_cast<zip_uint64_t>(index), method, 0) != 0 ||
            zip_file_set_mtime(handle_, static_cast<zip_uint64_t>(index), moment_, 0) != 0)
            throw build_error("Zip", fmt::format("failed to write file `{}` to zip archive: {}", name, zip_strerror(handle_)));
    }
    void finish() {
        if (zip_close(handle_) != 0)
            throw build_error("Zip", fmt::format("failed to finish creating zip archive at `{}`: {}", path_, zip_strerror(handle_)));
        handle_ = nullptr;
    }

private:
    std::string path_;
    Compression compression_;
    std::time_t moment_;
    zip_t* handle_ = nullptr;
    std::deque<std::string> data_;
};

void build(const std::string& directory, const std::string& output_path, const BuildOptions& options) {
    log::info(target, fmt::format("{:>12} kpar `{}`", "Building", output_path));
    project::ProjectFiles files;
    try {
        files = project::get_project(project::LocalSrcProject{directory, std::nullopt, std::nullopt});
    } catch (const PmError& e) {
        throw project_read(e);
    }
    if (!files.info && !files.meta) throw build_error("MissingInfoMeta", "missing project info file `.project.json` and metadata file `.meta.json`");
    if (!files.info) throw build_error("MissingInfo", "missing project info file `.project.json`");
    if (!files.meta) throw build_error("MissingMeta", "missing project metadata file `.meta.json`");
    auto& info = *files.info;
    auto meta = *files.meta;
    try {
        model::validate(meta);
    } catch (const PmError& e) {
        throw build_error("Validation", "project's `.meta.json` is invalid", std::make_shared<PmError>(e)).with("name", "meta");
    }
    if (auto error = semver_error(info.version))
        log::warn(target, fmt::format("project's version `{}` is not a valid SemVer version: {}", info.version, *error));
    std::optional<std::set<std::string>> licenses;
    if (info.license) {
        if (auto error = spdx::expression_error(*info.license))
            log::warn(target, fmt::format("project's license `{}` is not a valid SPDX license expression:\n{}", *info.license, *error));
        else
            licenses = license_identifiers(*info.license);
    }
    for (auto& usage : info.usage)
        if (auto unknown = std::get_if<model::UsageUnknown>(&usage))
            throw build_error("Validation", "project's `.project.json` is invalid",
                              std::make_shared<PmError>("InterchangeProjectValidationError::UnknownUsage", model::unknown_usage_message(*unknown)))
                .with("name", "project");
    for (auto& usage : info.usage) {
        auto path = path_usage(usage);
        if (!path) continue;
        if (!options.allow_path_usage)
            throw build_error("PathUsage", fmt::format("project includes a path usage `{}`,\nwhich is unlikely to be available on other "
                                                       "computers at the same path",
                                                       *path));
        log::warn(target, fmt::format("project includes a path usage of `{}`,\nwhich is unlikely to be available on other computers at "
                                      "the same path",
                                      *path));
        break;
    }
    if (options.workspace_metamodel) {
        if (!meta.metamodel) meta.metamodel = options.workspace_metamodel;
        else if (*meta.metamodel != *options.workspace_metamodel)
            throw build_error("WorkspaceMetamodelConflict",
                              fmt::format("workspace sets metamodel `{}`, but project `{}` sets a different metamodel `{}` in `.meta.json`;\n"
                                          "remove the metamodel from the project's `.meta.json` or from `.workspace.json`",
                                          *options.workspace_metamodel, output_path, *meta.metamodel));
    }
    {
        std::ofstream create(output_path, std::ios::binary | std::ios::trunc);
        if (!create) throw io_error(FsOp::CreateFile, output_path, std::error_code(errno, std::generic_category()));
    }
    ArchiveWriter archive(output_path, options.compression);

    auto sources = project::source_paths(meta);
    auto kept_index = meta.index;
    meta.checksum.emplace();
    if (options.update_index) meta.index.entries.clear();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        auto& path = sources[i];
        std::fprintf(stderr, "\rupdating file %s (%zu/%zu)", options.update_index ? "metadata" : "checksums", i + 1, sources.size());
        auto text = read_source_text(directory, path);
        auto digest = index_location::sha256_hex(text);
        auto names = file_symbols(path, text);
        if (!options.update_index) {
            for (auto& [symbol, file] : kept_index.entries)
                if (file == path && std::find(names.begin(), names.end(), symbol) == names.end())
                    throw build_error("MissingIndexSymbol", fmt::format("file `{}` is missing symbol `{}` found in index", path, symbol));
            for (auto& name : names) {
                auto recorded = kept_index.find(name);
                if (!recorded || *recorded != path)
                    log::warn(target, fmt::format("index is missing symbol `{}` found in file `{}`;\nif this is not intentional, include the "
                                                  "file again to update its\nexported symbols, or omit `--keep-index` to do so for all files",
                                                  name, path));
            }
        }
        archive.add(path, std::move(text));
        if (options.update_index)
            for (auto& name : names) meta.index.set(name, path);
        meta.checksum->set(path, {digest, "SHA256"});
    }
    std::fputc('\n', stderr);

    std::vector<std::pair<std::string, std::string>> extra;
    for (auto [name, label] : {std::pair{"README.md", "readme"}, std::pair{"CHANGELOG.md", "changelog"}})
        if (auto text = include_project_file(directory, name, label)) extra.emplace_back(name, std::move(*text));
    if (licenses)
        for (auto& id : *licenses) {
            auto relative = fmt::format("LICENSES/{}.txt", id);
            if (auto text = include_project_file(directory, relative, "license")) extra.emplace_back(relative, std::move(*text));
            else log::warn(target, fmt::format("license file `{}` referenced by project license `{}` was not found", relative, *info.license));
        }
    for (auto& [name, text] : extra) archive.add(name, std::move(text));
    archive.add(".project.json", model::to_pretty_json_text(info));
    archive.add(".meta.json", model::to_pretty_json_text(meta));
    archive.finish();
}

}  // namespace

Compression parse_compression(const std::string& text) {
    if (text == "STORED") return Compression::Stored;
    if (text == "DEFLATED") return Compression::Deflated;
    static const std::pair<const char*, const char*> unavailable[] = {
        {"XZ", "kpar-xz"}, {"ZSTD", "kpar-zstd"}, {"PPMD", "kpar-ppmd"}, {"BZIP2", "kpar-bzip2"}};
    for (auto& [method, feature] : unavailable)
        if (text == method) throw PmError("CompressionError", fmt::format("Compile pelmar with feature {} to use {} compression", feature, method));
    throw PmError("CompressionError", fmt::format("Compression method `{}` is invalid", text));
}

void build_kpar(const std::string& project_directory, const std::string& output_path, const BuildOptions& options) {
    try {
        build(project_directory, output_path, options);
    } catch (...) {
        // A failed build leaves no archive behind.
        std::error_code ec;
        if (!fs::remove(output_path, ec))
            log::debug(target, fmt::format("cleanup: failed to remove archive file `{}`: {}", output_path,
                                           fs_io_error(FsOp::RmFile, output_path, ec ? ec : std::make_error_code(std::errc::no_such_file_or_directory)).what()));
        throw;
    }
}

}  // namespace pelmar_core::commands
