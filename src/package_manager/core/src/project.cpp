#include "radude/package_manager/project.hpp"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "radude/package_manager/fs_error.hpp"
#include "radude/package_manager/index_location.hpp"

namespace pelmar_core::project {

namespace fs = std::filesystem;

std::string read_text_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw fs_io_error(FsOp::OpenFile, path, std::error_code(errno, std::generic_category()));
    std::stringstream buffer;
    buffer << file.rdbuf();
    if (file.bad()) throw fs_io_error(FsOp::ReadFile, path, std::error_code(EIO, std::generic_category()));
    return buffer.str();
}

namespace {
PmError io_error(const PmError& fs_error) { return PmError("LocalSrcError::Io", fs_error.what(), std::make_shared<PmError>(fs_error)); }

template <class Read>
auto read_file(const LocalSrcProject& project, const char* name, Read read) -> std::optional<decltype(read(std::string_view{}))> {
    auto path = (fs::path(project.directory) / name).string();
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    std::string text;
    try {
        text = read_text_file(path);
    } catch (const PmError& e) {
        throw io_error(e);
    }
    try {
        return read(text);
    } catch (const PmError& e) {
        throw PmError("LocalSrcError::Deserialize",
                      fmt::format("project deserialization error: failed to deserialize `{}`: {}", path, e.what()),
                      std::make_shared<PmError>(e));
    }
}

PmError path_error(const std::string& source_path, const std::string& reason) {
    PmError e("LocalSrcError::Path", fmt::format("path `{}` is unsafe: {}", source_path, reason));
    e.with("path", source_path);
    return e;
}

bool is_within(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p)
        if (p == path.end() || *p != *r) return false;
    return true;
}
}  // namespace

std::string digest_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw fs_io_error(FsOp::OpenFile, path, std::error_code(errno, std::generic_category()));
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
    std::vector<char> buffer(8192, '\0');
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (file.gcount() > 0) EVP_DigestUpdate(context, buffer.data(), static_cast<std::size_t>(file.gcount()));
    }
    bool failed = file.bad();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    if (failed) throw fs_io_error(FsOp::ReadFile, path, std::error_code(EIO, std::generic_category()));
    std::string out;
    for (unsigned int i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
    return out;
}

namespace {
void put_file(const std::string& directory, const char* name, const std::string& text, const char* what) {
    auto path = (fs::path(directory) / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw io_error(fs_io_error(FsOp::CreateFile, path, std::error_code(errno, std::generic_category())));
    out << text;
    out.flush();
    if (!out) throw PmError("LocalSrcError::Serialize", fmt::format("failed to serialize and write {} to `{}`", what, path));
}
}  // namespace

void put_info(const std::string& directory, const model::InterchangeProjectInfoRaw& info) {
    put_file(directory, ".project.json", model::to_pretty_json_text(info), "project info");
}

void put_meta(const std::string& directory, const model::InterchangeProjectMetadataRaw& meta) {
    put_file(directory, ".meta.json", model::to_pretty_json_text(meta), "project metadata");
}

ProjectFiles get_project(const LocalSrcProject& project) {
    ProjectFiles files;
    files.info = read_file(project, ".project.json", [](std::string_view t) { return model::read_info(t); });
    files.meta = read_file(project, ".meta.json", [](std::string_view t) { return model::read_meta(t); });
    return files;
}

std::string source_file_path(const std::string& project_directory, const std::string& source_path) {
    if (!source_path.empty() && source_path[0] == '/') throw path_error(source_path, "the path is absolute");
    fs::path result(project_directory);
    int depth = 0;
    std::size_t start = 0;
    while (start <= source_path.size()) {
        std::size_t slash = source_path.find('/', start);
        if (slash == std::string::npos) slash = source_path.size();
        std::string component = source_path.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            if (depth == 0) throw path_error(source_path, "the path climbs above the project directory");
            result = result.parent_path();
            --depth;
            continue;
        }
        result /= component;
        ++depth;
    }
    // A symbolic link inside the project must not lead out of it.
    std::error_code ec;
    auto real = fs::canonical(result, ec);
    if (!ec) {
        auto root = fs::canonical(project_directory, ec);
        if (!ec && !is_within(real, root))
            throw path_error(source_path, "a symbolic link leads outside the project directory");
    }
    return result.string();
}

std::string read_source(const std::string& project_directory, const std::string& source_path) {
    auto path = source_file_path(project_directory, source_path);
    try {
        return read_text_file(path);
    } catch (const PmError& e) {
        throw io_error(e);
    }
}

std::vector<std::string> source_paths(const model::InterchangeProjectMetadataRaw& meta) {
    std::vector<std::string> out;
    auto add = [&](const std::string& path) {
        if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(path);
    };
    if (meta.checksum)
        for (auto& [path, checksum] : meta.checksum->entries) add(path);
    for (auto& [symbol, path] : meta.index.entries) add(path);
    return out;
}

std::string project_digest(const model::InterchangeProjectInfoRaw& info, const model::InterchangeProjectMetadataRaw& meta) {
    return index_location::sha256_hex(model::to_compact_json_text(info) + model::to_compact_json_text(meta));
}

}  // namespace pelmar_core::project
