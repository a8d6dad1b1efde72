// Small wrappers that give the rest of the system one form for user
// directories, signal names, error codes, access tests, events, persistent
// work items and a per-thread random engine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <system_error>
#include <variant>

namespace radude {

// User directories. Each throws std::bad_optional_access when the variables
// it is built from are not set.
std::filesystem::path home_dir();        // $HOME
std::filesystem::path config_dir();      // $XDG_CONFIG_HOME, else $HOME/.config
std::filesystem::path data_dir();        // $XDG_DATA_HOME, else $HOME/.local/share
std::filesystem::path local_data_dir();  // $XDG_STATE_HOME, else $HOME/.local/state
std::filesystem::path executable_dir();  // $HOME/.local/bin

// "SIGILL", "SIGFPE", "SIGSEGV" or "SIGABRT" for those four signals.
std::optional<std::string_view> signal_name(int signal);

// The calling thread's last C library error (errno) in the system category.
std::error_code last_error();
std::error_code make_system_error(int value);
void clear_last_error();

// true when access is granted; false when denied, or when mode is 0 and the
// path does not exist; any other failure as an error code.
std::variant<bool, std::error_code> check_access(const std::filesystem::path& path, int mode);

// An auto-reset event, initially not signalled. Destroying it signals it once
// more so that a thread still waiting is released.
class Event {
 public:
  static std::variant<Event, std::error_code> create();
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept;
  ~Event();

  std::error_code set();
  std::error_code wait();

 private:
  struct State;
  explicit Event(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

using WorkItemFunction = std::uint32_t (*)(void* context);

// Runs the function on a thread of its own, detached from the caller.
std::error_code queue_persistent_work_item(WorkItemFunction function, void* context);
// As above; when no thread can be started the function runs on the calling
// thread and its result is returned, otherwise 0.
std::uint32_t run_persistent_work_item(WorkItemFunction function, void* context);

// The calling thread's engine, seeded once from the system's random device.
std::mt19937_64& thread_rng();
std::uint64_t thread_rng_next(std::mt19937_64& engine);
// Draws n values and returns the last (0 and nothing drawn for n = 0).
std::uint64_t thread_rng_advance(std::mt19937_64& engine, std::uint64_t n);

}  // namespace radude
