// Owned file and directory descriptors and the error record of filesystem
// operations.
#pragma once

#include <boost/system/result.hpp>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace radude::fs {

// A failed filesystem operation: the system error and the path concerned.
struct Error {
  std::error_code code;
  std::filesystem::path path;

  // The error's message followed by the path in square brackets.
  std::string message() const;
};

// Throws std::filesystem::filesystem_error; lets Result::value() throw.
[[noreturn]] void throw_exception_from_error(const Error& error, const boost::source_location& location);

template <class T>
using Result = boost::system::result<T, Error>;

// An owned descriptor, closed on destruction. The default (invalid) handle
// used as a base means the process's current directory.
class Handle {
 public:
  Handle() = default;
  explicit Handle(int fd) noexcept : fd_(fd) {}
  Handle(Handle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Handle& operator=(Handle&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  ~Handle() { close(); }

  int native() const noexcept { return fd_; }
  bool is_valid() const noexcept { return fd_ >= 0; }
  int release() noexcept { return std::exchange(fd_, -1); }
  void close() noexcept;

 private:
  int fd_ = -1;
};

// The path of an open handle, as the kernel reports it.
Result<std::filesystem::path> path_of(const Handle& handle);

}  // namespace radude::fs
