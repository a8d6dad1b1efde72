#include "radude/core/fs/handle.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace radude::fs {

std::string Error::message() const {
  if (path.empty()) return code.message();
  return fmt::format("{} [{}]", code.message(), path.native());
}

void throw_exception_from_error(const Error& error, const boost::source_location&) {
  throw std::filesystem::filesystem_error(error.code.message(), error.path, error.code);
}

void Handle::close() noexcept {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

Result<std::filesystem::path> path_of(const Handle& handle) {
  const std::string link = fmt::format("/proc/self/fd/{}", handle.native());
  std::array<char, 4096> buffer{};
  const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
  if (length < 0) return Error{{errno, std::system_category()}, link};
  if (static_cast<std::size_t>(length) == buffer.size()) {
    return Error{std::make_error_code(std::errc::filename_too_long), link};
  }
  return std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(length)));
}

}  // namespace radude::fs
