// Whole-file reading, upward file search and program lookup.
#pragma once

#include "radude/core/fs/handle.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace radude::fs {

enum class Mode { read, write, append };

// Receives the file's length and returns the buffer to read into.
using ResizeCallback = std::function<std::span<char>(std::size_t length)>;

// Opens a file relative to base (the current directory for an invalid base):
// write creates or truncates, append creates when needed, read opens an
// existing file.
Result<Handle> open_file(const Handle& base, const std::filesystem::path& path, Mode mode);

// Reads the whole file into the buffer the callback returns and closes the
// handle; an empty file reads as 0 bytes without calling the callback.
Result<std::size_t> read_all(Handle handle, const ResizeCallback& resize);
Result<std::size_t> read_file(const Handle& base, const std::filesystem::path& path, const ResizeCallback& resize);
std::size_t read_file_or_throw(const Handle& base, const std::filesystem::path& path, const ResizeCallback& resize);

Result<std::pmr::string> read_file_to_string(const Handle& base, const std::filesystem::path& path,
                                             std::pmr::memory_resource* resource = std::pmr::get_default_resource());
// Throws on error; a null resource is a contract violation.
std::pmr::string read_file_to_string_or_throw(const Handle& base, const std::filesystem::path& path,
                                              std::pmr::memory_resource* resource);

// The result of the upward search: the opened file or the error, and the
// path concerned either way.
struct FoundFile {
  Result<Handle> file;
  std::filesystem::path path;
};

using StopPredicate = std::function<bool(const std::filesystem::path& directory)>;

// Finds the first of the names in start or its nearest ancestor, going up
// while stop answers false and the root is not reached. A relative or empty
// start is taken against the current directory.
FoundFile find_file_upwards(std::span<const std::filesystem::path> names, const std::filesystem::path& start,
                            const StopPredicate& stop = {}, Mode mode = Mode::read);
FoundFile find_file_upwards(const std::filesystem::path& name, const std::filesystem::path& start,
                            const StopPredicate& stop = {}, Mode mode = Mode::read);

// Extends path by one name; true when the result exists, otherwise cuts the
// path back to its directory part (separator kept) and answers false.
bool probe_file(std::string& path, std::string_view name);

// Finds a program along the search list (':'-separated; $PATH when none is
// given), the way a shell finds a command. Throws std::filesystem::filesystem_error.
std::filesystem::path find_program(std::filesystem::path path, std::optional<std::string_view> search_list = {},
                                   bool follow_link = false);

}  // namespace radude::fs
