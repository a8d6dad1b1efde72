#include <radude/core/crash_reports/crash_state.hpp>

#include <unistd.h>

#include <exception>
#include <mutex>
#include <system_error>

namespace radude::crash_reports {
namespace {

constexpr std::uint32_t index_of(std::uint32_t tagged) noexcept { return tagged & 0xFFFFu; }
constexpr std::uint32_t tag_of(std::uint32_t tagged) noexcept { return tagged >> 16; }
// The counter in the high half changes whenever a link moves, so a
// compare-and-swap based on a stale read fails.
constexpr std::uint32_t tagged(std::uint32_t index, std::uint32_t tag) noexcept {
  return ((tag & 0xFFFFu) << 16) | (index & 0xFFFFu);
}

std::atomic<bool> state_alive{false};

std::mutex settings_mutex;
std::shared_ptr<spdlog::logger> logger_setting;
std::atomic<bool> upload_setting{false};

}  // namespace

ContextQueue::ContextQueue() noexcept {
  free_.value.store(tagged(no_node, 0));
  for (std::uint32_t i = 0; i < node_count; ++i) give_free(i);
  const std::uint32_t dummy = take_free();
  nodes_[dummy].next.store(tagged(no_node, 0));
  head_.value.store(tagged(dummy, 0));
  tail_.value.store(tagged(dummy, 0));
}

std::uint32_t ContextQueue::take_free() noexcept {
  std::uint32_t top = free_.value.load();
  for (;;) {
    const std::uint32_t index = index_of(top);
    if (index == no_node) return no_node;
    const std::uint32_t next = index_of(nodes_[index].next.load());
    if (free_.value.compare_exchange_weak(top, tagged(next, tag_of(top) + 1))) return index;
  }
}

void ContextQueue::give_free(std::uint32_t index) noexcept {
  std::uint32_t top = free_.value.load();
  for (;;) {
    nodes_[index].next.store(tagged(index_of(top), tag_of(nodes_[index].next.load()) + 1));
    if (free_.value.compare_exchange_weak(top, tagged(index, tag_of(top) + 1))) return;
  }
}

bool ContextQueue::push(CrashContext* context) noexcept {
  const std::uint32_t node = take_free();
  if (node == no_node) return false;
  nodes_[node].payload.store(context);
  nodes_[node].next.store(tagged(no_node, tag_of(nodes_[node].next.load()) + 1));
  for (;;) {
    std::uint32_t tail = tail_.value.load();
    std::uint32_t next = nodes_[index_of(tail)].next.load();
    if (tail != tail_.value.load()) continue;
    if (index_of(next) == no_node) {
      if (nodes_[index_of(tail)].next.compare_exchange_weak(next, tagged(node, tag_of(next) + 1))) {
        tail_.value.compare_exchange_strong(tail, tagged(node, tag_of(tail) + 1));
        return true;
      }
    } else {
      tail_.value.compare_exchange_weak(tail, tagged(index_of(next), tag_of(tail) + 1));
    }
  }
}

CrashContext* ContextQueue::pop() noexcept {
  for (;;) {
    std::uint32_t head = head_.value.load();
    std::uint32_t tail = tail_.value.load();
    const std::uint32_t next = nodes_[index_of(head)].next.load();
    if (head != head_.value.load()) continue;
    if (index_of(head) == index_of(tail)) {
      if (index_of(next) == no_node) return nullptr;
      tail_.value.compare_exchange_weak(tail, tagged(index_of(next), tag_of(tail) + 1));
      continue;
    }
    CrashContext* value = nodes_[index_of(next)].payload.load();
    if (head_.value.compare_exchange_weak(head, tagged(index_of(next), tag_of(head) + 1))) {
      give_free(index_of(head));
      return value;
    }
  }
}

CrashState::CrashState() {
  if (::sem_init(&wake_event, 0, 0) != 0) {
    // Without the event no crash can be reported; this is a start-up failure.
    std::terminate();
  }
  state_alive.store(true);
}

CrashState::~CrashState() {
  state_alive.store(false);
  crash_flag.store(CrashFlag::destroying);
  ::sem_post(&wake_event);
  while (start_state.load() == StartState::starting) start_state.wait(StartState::starting);
  if (thread_joinable && thread_pid == ::getpid()) {
    if (::pthread_equal(thread, ::pthread_self())) std::terminate();
    if (::pthread_join(thread, nullptr) != 0) std::terminate();
  }
  thread_joinable = false;
  while (contexts.pop() != nullptr) {
  }
  ::sem_post(&wake_event);
  ::sem_destroy(&wake_event);
}

CrashState& crash_state() {
  static CrashState state;
  return state;
}

bool crash_state_alive() noexcept { return state_alive.load(); }

bool crashed() noexcept {
  return crash_state_alive() && crash_state().crash_flag.load() == CrashFlag::crashed;
}

void set_crash_logger(std::shared_ptr<spdlog::logger> logger) {
  const std::lock_guard lock(settings_mutex);
  logger_setting = std::move(logger);
}

std::shared_ptr<spdlog::logger> crash_logger() {
  const std::lock_guard lock(settings_mutex);
  return logger_setting;
}

void set_upload_enabled(bool enabled) noexcept { upload_setting.store(enabled); }
bool upload_enabled() noexcept { return upload_setting.load(); }

bool& in_crash_handler() noexcept {
  // The default TLS model: an initial-exec variable would make the whole TLS
  // block of the Python module static, which the loader cannot always place
  // ("cannot allocate memory in static TLS block"). The block of a thread is
  // allocated on its first TLS access, which every thread of the engine makes
  // long before it could crash.
  static thread_local bool flag = false;
  return flag;
}

}  // namespace radude::crash_reports
