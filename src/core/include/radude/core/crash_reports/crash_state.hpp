#pragma once
// The process-wide crash state (the crash-handler thread, its start state, the
// crash flag, the wake-up event and the queue of crash contexts) and the crash
// settings that other parts of the system read.

#include <semaphore.h>
#include <pthread.h>
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include <spdlog/logger.h>

namespace radude::crash_reports {

class CrashContext;

// A bounded lock-free FIFO of context pointers (a Michael-Scott queue over a
// fixed pool of nodes). Pushing never allocates or locks, so crash handlers
// running in signal handlers can use it.
class ContextQueue {
public:
  static constexpr std::size_t capacity = 64;

  ContextQueue() noexcept;
  ContextQueue(const ContextQueue&) = delete;
  ContextQueue& operator=(const ContextQueue&) = delete;

  // Stores the pointer as the newest entry; false (nothing stored) when
  // `capacity` entries are already waiting.
  bool push(CrashContext* context) noexcept;
  // The oldest entry, or null when the queue is empty.
  CrashContext* pop() noexcept;

private:
  static constexpr std::uint32_t node_count = capacity + 1;  // one dummy node
  static constexpr std::uint32_t no_node = node_count;

  struct alignas(64) Node {
    std::atomic<std::uint32_t> next{0};
    std::atomic<CrashContext*> payload{nullptr};
  };
  struct alignas(64) Link {
    std::atomic<std::uint32_t> value{0};
  };

  std::uint32_t take_free() noexcept;
  void give_free(std::uint32_t index) noexcept;

  Node nodes_[node_count];
  Link head_, tail_, free_;
};

// Values of CrashState::start_state.
enum class StartState : std::uint8_t { not_started = 0, starting = 1, running = 2, failed = 3 };
// Values of CrashState::crash_flag.
enum class CrashFlag : std::uint8_t { none = 0, crashed = 1, destroying = 2 };

struct CrashState {
  CrashState();
  ~CrashState();
  CrashState(const CrashState&) = delete;
  CrashState& operator=(const CrashState&) = delete;

  // The crash-handler thread; `thread_pid` is the process that started it (a
  // forked child has no such thread).
  pthread_t thread{};
  bool thread_joinable = false;
  pid_t thread_pid = 0;
  std::atomic<StartState> start_state{StartState::not_started};
  std::atomic<CrashFlag> crash_flag{CrashFlag::none};
  // Released once per hand-over (sem_post is async-signal-safe); a post made
  // before the thread waits is kept until it does.
  sem_t wake_event;
  ContextQueue contexts;
};

// Creates the state on first use.
CrashState& crash_state();
// True when the crash state exists and is not being destroyed.
bool crash_state_alive() noexcept;

// True once a crash has been handed over to the crash-handler thread.
bool crashed() noexcept;

void set_crash_logger(std::shared_ptr<spdlog::logger> logger);
std::shared_ptr<spdlog::logger> crash_logger();

// Uploading reports is off until the user's configuration, the command line
// or the Python API turns it on.
void set_upload_enabled(bool enabled) noexcept;
bool upload_enabled() noexcept;

// Whether the calling thread is inside a crash handler (never cleared).
bool& in_crash_handler() noexcept;

}  // namespace radude::crash_reports
