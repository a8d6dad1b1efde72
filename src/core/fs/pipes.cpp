#include "radude/core/fs/stdio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace radude::fs {
namespace {

std::filesystem::path named_pipes_directory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') return runtime;
  return std::filesystem::temp_directory_path();
}

[[noreturn]] void throw_errno(const char* what) { throw std::system_error(errno, std::system_category(), what); }

// Builds the stream for an open pipe; the descriptor is closed if that fails.
std::unique_ptr<AsioPipe> make_pipe(const asio::any_io_executor& executor, int fd, const std::string& created = {}) {
  try {
    return std::make_unique<AsioPipe>(executor, fd, created);
  } catch (...) {
    ::close(fd);
    if (!created.empty()) ::unlink(created.c_str());
    throw;
  }
}

}  // namespace

AsioPipe::AsioPipe(const asio::any_io_executor& executor, int pipe, std::string created)
    : AsioMixin(Stream(executor, pipe)), created(std::move(created)) {}

AsioPipe::~AsioPipe() {
  if (!created.empty()) ::unlink(created.c_str());
}

std::unique_ptr<AsyncReader> open_pipe_reader(const asio::any_io_executor& executor, std::string_view name) {
  const std::string path = (named_pipes_directory() / name).native();
  std::string created;
  if (::mkfifo(path.c_str(), 0600) == 0) {
    created = path;
  } else if (errno != EEXIST) {
    throw_errno("mkfifo");
  }
  // Non-blocking, so that opening does not wait for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (!created.empty()) ::unlink(created.c_str());
    throw std::system_error(error, std::system_category(), "open pipe reader");
  }
  return make_pipe(executor, fd, created);
}

std::unique_ptr<AsyncWriter> open_pipe_writer(const asio::any_io_executor& executor, std::string_view name) {
  const std::string path = (named_pipes_directory() / name).native();
  struct ::stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISFIFO(info.st_mode)) {
    throw std::system_error(std::make_error_code(std::errc::invalid_argument), "open pipe writer");
  }
  // Fails with ENXIO when no reader has the pipe open.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw_errno("open pipe writer");
  return make_pipe(executor, fd);
}

std::pair<std::unique_ptr<AsyncReader>, std::unique_ptr<AsyncWriter>> open_pipe(const asio::any_io_executor& executor,
                                                                                 std::string_view name) {
  auto reader = open_pipe_reader(executor, name);
  auto writer = open_pipe_writer(executor, name);
  return {std::move(reader), std::move(writer)};
}

}  // namespace radude::fs
