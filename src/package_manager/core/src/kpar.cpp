#include "radude/package_manager/kpar.hpp"

#include <fmt/format.h>
#include <zip.h>

#include <filesystem>
#include <fstream>

#include "radude/package_manager/error_texts.hpp"
#include "radude/package_manager/relative_path.hpp"

namespace pelmar_core::kpar {

namespace fs = std::filesystem;

Archive::~Archive() {
    if (handle) zip_discard(handle);
}

namespace {
PmError zip_failure(const std::string& entry, const std::string& message) {
    PmError e("LocalKparError::Zip", fmt::format("failed to retrieve file from zip archive: {}", message));
    e.with("entry", entry);
    return e;
}
}  // namespace

std::unique_ptr<Archive> LocalKparProject::open_archive() const {
    int error = 0;
    zip* handle = zip_open(archive_path.c_str(), ZIP_RDONLY, &error);
    if (!handle) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        std::string message = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw PmError("LocalKparError::Zip", fmt::format("failed to parse zip archive `{}`: {}", archive_path, message));
    }
    auto archive = std::make_unique<Archive>();
    archive->handle = handle;
    return archive;
}

std::string LocalKparProject::entry_name(const std::string& file_name) const {
    if (!directory || directory->empty()) return file_name;
    if (directory->back() == '/') return *directory + file_name;
    return *directory + "/" + file_name;
}

std::optional<std::string> read_entry(Archive& archive, const std::string& name) {
    zip_int64_t index = zip_name_locate(archive.handle, name.c_str(), 0);
    if (index < 0) {
        if (zip_error_code_zip(zip_get_error(archive.handle)) == ZIP_ER_NOENT) return std::nullopt;
        throw zip_failure(name, zip_strerror(archive.handle));
    }
    zip_file_t* file = zip_fopen_index(archive.handle, static_cast<zip_uint64_t>(index), 0);
    if (!file) throw zip_failure(name, zip_strerror(archive.handle));
    std::string content;
    char buffer[8192];
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            std::string message = zip_file_strerror(file);
            zip_fclose(file);
            throw zip_failure(name, message).with("stage", "read");
        }
        if (n == 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    if (int rc = zip_fclose(file); rc != 0) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, rc);
        std::string message = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw zip_failure(name, message).with("stage", "read");
    }
    return content;
}

namespace {
template <class Read>
auto read_project_entry(const LocalKparProject& project, Archive& archive, const char* file_name, Read read)
    -> std::optional<decltype(read(std::string_view{}))> {
    std::optional<std::string> text;
    try {
        text = read_entry(archive, project.entry_name(file_name));
    } catch (const PmError& e) {
        // A failure while reading the entry's bytes (an integrity failure
        // found at its end, say) is a failure to read the document.
        if (e.fields.count("stage"))
            throw PmError("LocalKparError::Deserialize",
                          fmt::format("project deserialization error: failed to deserialize `{}`: {}", file_name, e.what()), std::make_shared<PmError>(e));
        throw;
    }
    if (!text) return std::nullopt;
    try {
        return read(*text);
    } catch (const PmError& e) {
        throw PmError("LocalKparError::Deserialize", fmt::format("project deserialization error: failed to deserialize `{}`: {}", file_name, e.what()),
                      std::make_shared<PmError>(e));
    }
}
}  // namespace

std::optional<model::InterchangeProjectInfoRaw> LocalKparProject::read_info_entry(Archive& archive) const {
    return read_project_entry(*this, archive, ".project.json", [](std::string_view t) { return model::read_info(t); });
}

std::optional<model::InterchangeProjectMetadataRaw> LocalKparProject::read_meta_entry(Archive& archive) const {
    return read_project_entry(*this, archive, ".meta.json", [](std::string_view t) { return model::read_meta(t); });
}

void unpack(Archive& archive, const std::string& target) {
    zip_int64_t count = zip_get_num_entries(archive.handle, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw_name = zip_get_name(archive.handle, static_cast<zip_uint64_t>(i), 0);
        if (!raw_name) throw zip_failure("", zip_strerror(archive.handle));
        std::string name(raw_name);
        if (!name.empty() && name.back() == '/') continue;  // directory entry
        if (auto error = check_relative_path(name, 0)) throw relative_path_error(*error, name);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.handle, static_cast<zip_uint64_t>(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & 0170000) == 0120000)
            throw kpar_check_error("Symlink", {name});
        auto content = read_entry(archive, name);
        auto path = fs::path(target) / name;
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << *content;
        if (!out) throw PmError("LocalKparError::Io", fmt::format("failed to write file\n  `{}`:\n  write failed", path.string()));
    }
}

}  // namespace pelmar_core::kpar
