#include "radude/core/platform/platform.hpp"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace radude {
namespace {

std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

// An XDG base directory: the variable when set, else $HOME joined with the
// given default.
std::filesystem::path xdg_dir(const char* variable, const char* below_home) {
  if (auto dir = env_path(variable)) return *dir;
  return env_path("HOME").value() / below_home;
}

}  // namespace

std::filesystem::path home_dir() { return env_path("HOME").value(); }
std::filesystem::path config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path local_data_dir() { return xdg_dir("XDG_STATE_HOME", ".local/state"); }
std::filesystem::path executable_dir() { return home_dir() / ".local" / "bin"; }

std::optional<std::string_view> signal_name(int signal) {
  switch (signal) {
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    default: return std::nullopt;
  }
}

std::error_code last_error() { return make_system_error(errno); }
std::error_code make_system_error(int value) { return {value, std::system_category()}; }
void clear_last_error() { errno = 0; }

std::variant<bool, std::error_code> check_access(const std::filesystem::path& path, int mode) {
  errno = 0;
  if (::access(path.c_str(), mode) == 0) return true;
  const int error = errno;
  if (error == EACCES || (mode == 0 && error == ENOENT)) return false;
  return make_system_error(error);
}

struct Event::State {
  std::mutex mutex;
  std::condition_variable signalled_cv;
  bool signalled = false;

  // Notifies under the lock, so a released waiter cannot destroy the event
  // before this call is done with it.
  void set() {
    std::lock_guard lock(mutex);
    signalled = true;
    signalled_cv.notify_one();
  }
};

std::variant<Event, std::error_code> Event::create() {
  return Event(std::make_shared<State>());
}

Event& Event::operator=(Event&& other) noexcept {
  if (this != &other) {
    if (state_) state_->set();
    state_ = std::move(other.state_);
  }
  return *this;
}

Event::~Event() {
  if (state_) state_->set();
}

std::error_code Event::set() {
  state_->set();
  return {};
}

std::error_code Event::wait() {
  // The waiter keeps the state alive, so destroying the event while this
  // thread waits only wakes it.
  const std::shared_ptr<State> state = state_;
  std::unique_lock lock(state->mutex);
  state->signalled_cv.wait(lock, [&] { return state->signalled; });
  state->signalled = false;
  return {};
}

std::error_code queue_persistent_work_item(WorkItemFunction function, void* context) {
  try {
    std::thread([function, context] { function(context); }).detach();
    return {};
  } catch (const std::system_error& error) {
    return error.code();
  }
}

std::uint32_t run_persistent_work_item(WorkItemFunction function, void* context) {
  if (queue_persistent_work_item(function, context)) return function(context);
  return 0;
}

std::mt19937_64& thread_rng() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

std::uint64_t thread_rng_next(std::mt19937_64& engine) { return engine(); }

std::uint64_t thread_rng_advance(std::mt19937_64& engine, std::uint64_t n) {
  std::uint64_t last = 0;
  for (std::uint64_t i = 0; i < n; ++i) last = engine();
  return last;
}

}  // namespace radude
