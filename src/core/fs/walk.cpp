#include "radude/core/fs/walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <memory_resource>
#include <string>
#include <vector>

namespace radude::fs {
namespace {

constexpr int max_read_attempts = 6;

struct PendingDir {
  std::shared_ptr<const Handle> base;  // what `relative` is relative to
  std::string relative;                // leaf name, or the given root
  std::string full;                    // the directory's full path
};

struct ListedEntry {
  std::size_t name_offset;
  std::size_t name_length;
  unsigned char d_type;
};

// Reused for every directory of one walk.
struct WalkState {
  std::pmr::unsynchronized_pool_resource pool;
  std::pmr::vector<ListedEntry> entries{&pool};
  std::pmr::string names{&pool};
};

std::filesystem::file_type type_of(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return std::filesystem::file_type::regular;
    case S_IFDIR: return std::filesystem::file_type::directory;
    case S_IFLNK: return std::filesystem::file_type::symlink;
    case S_IFBLK: return std::filesystem::file_type::block;
    case S_IFCHR: return std::filesystem::file_type::character;
    case S_IFIFO: return std::filesystem::file_type::fifo;
    case S_IFSOCK: return std::filesystem::file_type::socket;
    default: return std::filesystem::file_type::unknown;
  }
}

std::filesystem::file_type type_of_dirent(unsigned char d_type) {
  switch (d_type) {
    case DT_REG: return std::filesystem::file_type::regular;
    case DT_DIR: return std::filesystem::file_type::directory;
    case DT_LNK: return std::filesystem::file_type::symlink;
    case DT_BLK: return std::filesystem::file_type::block;
    case DT_CHR: return std::filesystem::file_type::character;
    case DT_FIFO: return std::filesystem::file_type::fifo;
    case DT_SOCK: return std::filesystem::file_type::socket;
    default: return std::filesystem::file_type::unknown;
  }
}

std::string display_path(const Handle& handle) {
  return path_of(handle).value().native();
}

// Lists the directory's entries into the state; false after repeated
// failures (already reported on standard error).
bool list_entries(WalkState& state, const Handle& directory) {
  int error = 0;
  for (int attempt = 0; attempt < max_read_attempts; ++attempt) {
    state.entries.clear();
    state.names.clear();
    // The stream owns its own descriptor so the handle stays usable for
    // opening children relative to it.
    const int fd = ::openat(directory.native(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* stream = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (stream == nullptr) {
      error = errno;
      if (fd >= 0) ::close(fd);
      continue;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
      const std::string_view name(entry->d_name);
      if (name == "." || name == "..") continue;
      state.entries.push_back({state.names.size(), name.size(), entry->d_type});
      state.names.append(name);
    }
    error = errno;
    ::closedir(stream);
    if (error == 0) return true;
  }
  std::fprintf(stderr, "%s", fmt::format("Error reading directory '{}': {}\n", display_path(directory),
                                         std::error_code(error, std::system_category()).message())
                                 .c_str());
  state.entries.clear();
  return false;
}

Result<Handle> open_directory(const Handle* base, const std::string& path) {
  const int base_fd = (base != nullptr && base->is_valid()) ? base->native() : AT_FDCWD;
  // Below the starting directory, links are never followed.
  const int no_follow = base != nullptr ? O_NOFOLLOW : 0;
  const int fd = ::openat(base_fd, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | no_follow);
  if (fd < 0) return Error{{errno, std::system_category()}, path};
  return Handle(fd);
}

// Reports the listed entries: files to on_file, directories to enter (when
// given), which may queue them.
template <class OnDirectory>
void report_entries(WalkState& state, const std::shared_ptr<const Handle>& directory, std::string_view full,
                    FunctionRef<void(const WalkEntry&)> on_file, OnDirectory&& on_directory) {
  for (const ListedEntry& listed : state.entries) {
    const std::string name(state.names.data() + listed.name_offset, listed.name_length);
    struct ::stat info {};
    std::filesystem::file_type type = type_of_dirent(listed.d_type);
    if (::fstatat(directory->native(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
      type = type_of(info.st_mode);
    } else if (errno == ENOENT) {
      continue;  // removed since it was listed
    }
    const WalkEntry entry{directory, full, name, type, &info};
    if (type == std::filesystem::file_type::directory) {
      on_directory(entry);
    } else {
      on_file(entry);
    }
  }
}

std::string join(std::string_view directory, std::string_view name) {
  std::string result(directory);
  if (!result.empty() && result.back() != '/') result.push_back('/');
  result.append(name);
  return result;
}

}  // namespace

Result<void> walk_directory(const std::filesystem::path& root, FunctionRef<void(const WalkEntry&)> on_file,
                            const WalkOptions& options) {
  const std::string start_full = (std::filesystem::current_path() / root).native();
  WalkState state;

  if (!options.recursive) {
    auto handle = open_directory(nullptr, root.native());
    if (!handle) return handle.error();
    const auto directory = std::make_shared<const Handle>(std::move(*handle));
    list_entries(state, *directory);
    report_entries(state, directory, start_full, on_file, [](const WalkEntry&) {});
    return {};
  }

  std::deque<PendingDir> queue;
  queue.push_back({nullptr, root.native(), start_full});
  bool first = true;
  while (!queue.empty()) {
    const PendingDir pending = std::move(queue.front());
    queue.pop_front();
    auto handle = open_directory(pending.base.get(), pending.relative);
    if (!handle) {
      if (first) return handle.error();
      continue;
    }
    first = false;
    const auto directory = std::make_shared<const Handle>(std::move(*handle));
    list_entries(state, *directory);
    report_entries(state, directory, pending.full, on_file, [&](const WalkEntry& entry) {
      if (options.enter_directory(entry)) {
        queue.push_back({directory, std::string(entry.name), join(pending.full, entry.name)});
      }
    });
  }
  return {};
}

}  // namespace radude::fs
