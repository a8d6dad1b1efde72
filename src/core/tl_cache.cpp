#include <radude/core/tl_cache.hpp>

#include <sys/syscall.h>
#include <unistd.h>

namespace radude::detail {

std::uint32_t current_thread_number() noexcept {
  thread_local const auto id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
  return id;
}

}  // namespace radude::detail
