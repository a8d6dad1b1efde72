#include "radude/core/fs/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace radude::fs {
namespace {

std::error_code errno_code() { return {errno, std::system_category()}; }

int base_fd(const Handle& base) { return base.is_valid() ? base.native() : AT_FDCWD; }

int open_flags(Mode mode) {
  switch (mode) {
    case Mode::write: return O_WRONLY | O_CREAT | O_TRUNC;
    case Mode::append: return O_WRONLY | O_CREAT | O_APPEND;
    case Mode::read: break;
  }
  return O_RDONLY;
}

// Reads until the buffer is full or the file ends.
ssize_t read_fully(int fd, std::span<char> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t got = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

// std::filesystem throws its error without the operation's own name; the
// callers of find_program see which query failed.
[[noreturn]] void throw_fs(const char* operation, const std::filesystem::path& path, std::error_code code) {
  throw std::filesystem::filesystem_error(operation, path, code);
}

bool means_missing(const std::error_code& code) {
  return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory ||
         code == std::errc::filename_too_long || code == std::errc::invalid_argument;
}

bool is_never_searched(const std::filesystem::path& path) {
  const std::string& text = path.native();
  if (path.is_absolute() || text == ".") return true;
  if (text.starts_with("..") || text.starts_with("./") || text.starts_with(".\\")) return true;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '.' && (text[i + 1] == '.' || text[i + 1] == '/' || text[i + 1] == '\\')) return true;
  }
  return false;
}

std::filesystem::path weakly_canonical_or_throw(const std::filesystem::path& path) {
  std::error_code code;
  auto result = std::filesystem::weakly_canonical(path, code);
  if (code) throw_fs("weakly_canonical", path, code);
  return result;
}

}  // namespace

Result<Handle> open_file(const Handle& base, const std::filesystem::path& path, Mode mode) {
  const int fd = ::openat(base_fd(base), path.c_str(), open_flags(mode) | O_CLOEXEC, 0666);
  if (fd < 0) return Error{errno_code(), path};
  return Handle(fd);
}

Result<std::size_t> read_all(Handle handle, const ResizeCallback& resize) {
  struct ::stat info {};
  if (::fstat(handle.native(), &info) != 0) return Error{errno_code(), {}};
  if (info.st_size <= 0) return std::size_t{0};
  const std::span<char> buffer = resize(static_cast<std::size_t>(info.st_size));
  ssize_t got = read_fully(handle.native(), buffer);
  if (got <= 0) {
    // Objects without positional reads (pipes, some device files) still
    // read from their current position.
    got = ::read(handle.native(), buffer.data(), buffer.size());
    if (got < 0) return Error{errno_code(), {}};
  }
  return static_cast<std::size_t>(got);
}

Result<std::size_t> read_file(const Handle& base, const std::filesystem::path& path, const ResizeCallback& resize) {
  auto file = open_file(base, path, Mode::read);
  if (!file) return file.error();
  auto count = read_all(std::move(*file), resize);
  if (!count) return Error{count.error().code, path};
  return count;
}

std::size_t read_file_or_throw(const Handle& base, const std::filesystem::path& path, const ResizeCallback& resize) {
  return read_file(base, path, resize).value();
}

Result<std::pmr::string> read_file_to_string(const Handle& base, const std::filesystem::path& path,
                                             std::pmr::memory_resource* resource) {
  std::pmr::string text(resource);
  auto count = read_file(base, path, [&](std::size_t length) {
    text.resize(length);
    return std::span<char>(text.data(), text.size());
  });
  if (!count) return count.error();
  text.resize(*count);
  return text;
}

std::pmr::string read_file_to_string_or_throw(const Handle& base, const std::filesystem::path& path,
                                              std::pmr::memory_resource* resource) {
  if (resource == nullptr) std::terminate();
  return read_file_to_string(base, path, resource).value();
}

FoundFile find_file_upwards(std::span<const std::filesystem::path> names, const std::filesystem::path& start,
                            const StopPredicate& stop, Mode mode) {
  if (names.empty()) return {Error{std::make_error_code(std::errc::no_such_file_or_directory), {}}, {}};
  std::filesystem::path directory = start;
  if (directory.empty() || !directory.is_absolute()) directory = std::filesystem::current_path() / directory;
  directory = directory.lexically_normal();
  if (directory.has_relative_path() && !directory.has_filename()) directory = directory.parent_path();

  while (true) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return {Error{errno_code(), directory}, directory};
    const Handle handle(fd);
    for (const auto& name : names) {
      auto file = open_file(handle, name, mode);
      if (file) return {std::move(file), directory / name};
      if (file.error().code != std::errc::no_such_file_or_directory) {
        return {Error{file.error().code, directory / name}, directory / name};
      }
    }
    const bool at_root = directory == directory.root_path();
    if (at_root || !directory.has_parent_path() || (stop && stop(directory))) break;
    directory = directory.parent_path();
  }
  const auto missing = directory / names.front();
  return {Error{std::make_error_code(std::errc::no_such_file_or_directory), missing}, missing};
}

FoundFile find_file_upwards(const std::filesystem::path& name, const std::filesystem::path& start,
                            const StopPredicate& stop, Mode mode) {
  return find_file_upwards(std::span<const std::filesystem::path>(&name, 1), start, stop, mode);
}

bool probe_file(std::string& path, std::string_view name) {
  const std::size_t cut = path.find_last_of('/');
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  struct ::stat info {};
  if (::stat(path.c_str(), &info) == 0) return true;
  path.resize(cut == std::string::npos ? 0 : cut + 1);
  return false;
}

std::filesystem::path find_program(std::filesystem::path path, std::optional<std::string_view> search_list,
                                   bool follow_link) {
  if (!is_never_searched(path)) {
    std::string_view list;
    if (search_list) {
      list = *search_list;
    } else if (const char* variable = std::getenv("PATH")) {
      list = variable;
    }
    // Entries are ':'-separated; empty entries count, an empty list has none.
    std::size_t begin = 0;
    while (!list.empty() && begin <= list.size()) {
      std::size_t end = list.find(':', begin);
      if (end == std::string_view::npos) end = list.size();
      const std::filesystem::path entry(list.substr(begin, end - begin));
      const auto candidate = entry / path;
      std::error_code code;
      const bool exists = std::filesystem::exists(candidate, code);
      if (code && !means_missing(code)) throw_fs("exists", candidate, code);
      if (exists) {
        path = (entry.empty() ? entry : weakly_canonical_or_throw(entry)) / path;
        break;
      }
      begin = end + 1;
    }
  }
  if (follow_link) {
    std::error_code code;
    if (std::filesystem::is_symlink(path, code)) {
      auto target = std::filesystem::read_symlink(path, code);
      if (!code) return target;
    }
  }
  if (!path.is_absolute()) {
    std::error_code code;
    auto absolute = std::filesystem::absolute(path, code);
    if (code) throw_fs("absolute", path, code);
    path = weakly_canonical_or_throw(absolute);
  }
  return path.lexically_normal();
}

}  // namespace radude::fs
