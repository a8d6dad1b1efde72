#include "radude/core/platform/threads.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstring>

namespace radude {

std::int32_t set_thread_name(std::string_view name) {
  // The kernel keeps 15 bytes; cut there, never inside a UTF-8 sequence.
  char buffer[16] = {};
  std::size_t length = name.size() < 15 ? name.size() : 15;
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(buffer, name.data(), length);
  return pthread_setname_np(pthread_self(), buffer);
}

bool stdout_is_terminal() { return is_terminal(1); }
bool stderr_is_terminal() { return is_terminal(2); }
bool is_terminal(int fd) { return ::isatty(fd) == 1; }
int descriptor_of(std::FILE* stream) { return ::fileno(stream); }
int duplicate_descriptor(int fd) { return ::dup(fd); }
bool redirect_descriptor(int source, int target) { return ::dup2(source, target) != -1; }
bool close_descriptor(int fd) { return ::close(fd) == 0; }

int write_descriptor(int fd, const char* bytes, std::uint32_t length) {
  const ssize_t written = ::write(fd, bytes, length);
  return written < 0 ? -1 : static_cast<int>(written);
}

bool is_standard_descriptor(int fd) { return fd >= 0 && fd <= 2; }

}  // namespace radude
