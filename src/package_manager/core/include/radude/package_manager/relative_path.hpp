#pragma once
// The check of project-relative path texts that come from files (lock
// entries, metadata): absolute paths, backslashes, empty components, NUL
// characters and, by mode, `.`/`..` components and trailing separators are
// refused. Modes: 0 strict file path; 1 like 0 but `.`/`..` allowed; 2 like 0
// but one trailing "/" dropped and "." accepted; 3 like 2 with `.`/`..` allowed.
#include <optional>
#include <string>
#include <string_view>

#include "radude/package_manager/error.hpp"

namespace pelmar_core {

enum class RelativePathError { Absolute, ContainsBackslash, ContainsDoubleSlash, ContainsCurrent, ContainsParent, ContainsNull, DirectoryPath, Outside };

std::optional<RelativePathError> check_relative_path(std::string_view path, int mode);
// Like check_relative_path, and also refuses a path whose `..` components
// climb above the directory it is relative to.
std::optional<RelativePathError> check_confined_path(std::string_view path, int mode);

std::string relative_path_error_text(RelativePathError error, std::string_view path);
PmError relative_path_error(RelativePathError error, std::string_view path);

}  // namespace pelmar_core
