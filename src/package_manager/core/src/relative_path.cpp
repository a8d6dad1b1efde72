#include "radude/package_manager/relative_path.hpp"

#include <fmt/format.h>

namespace pelmar_core {

std::optional<RelativePathError> check_relative_path(std::string_view path, int mode) {
    bool lenient_dirs = mode == 2 || mode == 3;
    bool dots_ok = mode == 1 || mode == 3;
    if (lenient_dirs && path == ".") return std::nullopt;
    if (!path.empty() && path[0] == '/') return RelativePathError::Absolute;
    if (path.find('\\') != std::string_view::npos) return RelativePathError::ContainsBackslash;
    if (path.find('\0') != std::string_view::npos) return RelativePathError::ContainsNull;
    std::string_view body = path;
    if (!body.empty() && body.back() == '/') {
        if (!lenient_dirs) return RelativePathError::DirectoryPath;
        body.remove_suffix(1);
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = body.find('/', start);
        std::string_view component = body.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (component.empty()) return RelativePathError::ContainsDoubleSlash;
        if (!dots_ok && component == ".") return RelativePathError::ContainsCurrent;
        if (!dots_ok && component == "..") return RelativePathError::ContainsParent;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::nullopt;
}

std::optional<RelativePathError> check_confined_path(std::string_view path, int mode) {
    if (auto error = check_relative_path(path, mode)) return error;
    int depth = 0;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view component = path.substr(start, slash - start);
        if (component == "..") {
            if (--depth < 0) return RelativePathError::Outside;
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
        start = slash + 1;
    }
    return std::nullopt;
}

namespace {
std::string escaped_debug(std::string_view path) {
    std::string out = "\"";
    for (char c : path) {
        switch (c) {
        case '\0': out += "\\0"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}
const char* kind_name(RelativePathError error) {
    switch (error) {
    case RelativePathError::Absolute: return "Absolute";
    case RelativePathError::ContainsBackslash: return "ContainsBackslash";
    case RelativePathError::ContainsDoubleSlash: return "ContainsDoubleSlash";
    case RelativePathError::ContainsCurrent: return "ContainsCurrent";
    case RelativePathError::ContainsParent: return "ContainsParent";
    case RelativePathError::ContainsNull: return "ContainsNull";
    case RelativePathError::DirectoryPath: return "DirectoryPath";
    case RelativePathError::Outside: return "Outside";
    }
    return "";
}
}  // namespace

std::string relative_path_error_text(RelativePathError error, std::string_view path) {
    switch (error) {
    case RelativePathError::Absolute: return fmt::format("path `{}` is absolute", path);
    case RelativePathError::ContainsBackslash:
        return fmt::format("path `{}` contains a backslash `\\`;\nbackslash is not allowed in paths to preserve consistent\n"
                           "interpretation across different operating systems;\nbackslash could be present because the path is Windows path", path);
    case RelativePathError::ContainsDoubleSlash:
        return fmt::format("path `{}` contains two consecutive\ndirectory separators `/`, which is forbidden", path);
    case RelativePathError::ContainsCurrent: return fmt::format("path `{}` contains a forbidden relative component `.`", path);
    case RelativePathError::ContainsParent: return fmt::format("path `{}` contains a forbidden relative component `..`", path);
    case RelativePathError::ContainsNull: return fmt::format("path `{}` contains a NULL character", escaped_debug(path));
    case RelativePathError::DirectoryPath:
        return fmt::format("path `{}` is a directory path\n(ends with a separator `/`), but a file path was expected", path);
    case RelativePathError::Outside: return fmt::format("path `{}` leads outside the workspace root", path);
    }
    return {};
}

PmError relative_path_error(RelativePathError error, std::string_view path) {
    PmError e(std::string("RelativePathError::") + kind_name(error), relative_path_error_text(error, path));
    e.with("path", std::string(path));
    return e;
}

}  // namespace pelmar_core
