#include <radude/core/crash_reports/handlers.hpp>

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <radude/core/crash_reports/report_files.hpp>
#include <radude/core/platform/threads.hpp>

namespace radude::crash_reports {

namespace {

static_assert(crash_signals[0] == SIGABRT && crash_signals[1] == SIGSEGV && crash_signals[2] == SIGBUS &&
              crash_signals[3] == SIGILL && crash_signals[4] == SIGFPE);

constexpr int signal_count = sizeof crash_signals / sizeof crash_signals[0];
struct sigaction previous_actions[signal_count];
bool have_previous[signal_count] = {};

// The alternate signal stack of the thread that installed the handlers, so a
// stack overflow there can still be reported.
alignas(16) char alternate_stack[64 * 1024];

void write_fd2(const char* text) noexcept {
  std::size_t length = std::strlen(text);
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void enter_crash_handler() noexcept {
  bool& flag = in_crash_handler();
  if (flag) {
    write_fd2("Radude has crashed while generating a crash trace... Aborting immediately.");
    ::_exit(1);
  }
  flag = true;
}

// Whether the crash-handler thread of this process is waiting for a crash.
bool handler_thread_running() noexcept {
  if (!crash_state_alive()) return false;
  CrashState& state = crash_state();
  return state.start_state.load() == StartState::running && state.thread_joinable && state.thread_pid == ::getpid();
}

// Passes a signal on to the handler that was installed before ours (a Python
// host may have faulthandler), or to the default action.
void chain_signal(int signal, siginfo_t* info, void* context) noexcept {
  for (int i = 0; i < signal_count; ++i) {
    if (crash_signals[i] != signal) continue;
    const struct sigaction& previous = previous_actions[i];
    if (have_previous[i] && (previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
      previous.sa_sigaction(signal, info, context);
      return;
    }
    if (have_previous[i] && previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
      previous.sa_handler(signal);
      return;
    }
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

[[noreturn]] void park_and_exit() noexcept {
  timespec remaining{600, 0};
  while (::nanosleep(&remaining, &remaining) != 0) {
  }
  ::_exit(1);
}

// Hands the context to the crash-handler thread and parks the calling thread
// until that thread ends the process.
[[noreturn]] void hand_over_crash(CrashContext& context) noexcept {
  CrashState& state = crash_state();
  state.contexts.push(&context);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  state.crash_flag.store(CrashFlag::crashed);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  ::sem_post(&state.wake_event);
  park_and_exit();
}

void on_signal(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (!handler_thread_running()) {
    // No report can be made here (a forked child, or the process is ending):
    // leave the signal to whoever handled it before.
    chain_signal(signal, info, context);
    errno = saved_errno;
    return;
  }
  enter_crash_handler();
  SignalContext crash(signal);
  hand_over_crash(crash);
}

[[noreturn]] void on_terminate() {
  enter_crash_handler();
  MaybeExceptionContext crash("Terminate called without an active exception",
                              "Terminate called after throwing an instance of");
  if (!handler_thread_running()) {
    write_fd2("Radude has crashed: terminate was called.\n");
    ::_exit(1);
  }
  hand_over_crash(crash);
}

void* handler_thread_main(void*) {
  set_thread_name("crash-handler");
  CrashState& state = crash_state();
  state.start_state.store(StartState::running);
  state.start_state.notify_all();
  while (::sem_wait(&state.wake_event) != 0) {
  }
  if (state.crash_flag.load() != CrashFlag::crashed) return nullptr;
  // A crash while reporting ends the process at once instead of waiting for
  // itself.
  in_crash_handler() = true;
  ReportTextOptions options;
  options.colour = crash_colour_wanted();
  report_crash(&next_queued_context, nullptr, options);
}

void start_handler_thread() {
  try {
    // Warm up the unwinder (its first use may allocate) before a signal
    // handler needs it.
    RawFrames warm_up;
    warm_up.capture(0);
    Trace trace;
    warm_up.resolve(trace);
    if (!trace.empty()) (void)trace.front().name();

    CrashState& state = crash_state();
    state.start_state.store(StartState::starting);
    pthread_t thread;
    if (const int error = ::pthread_create(&thread, nullptr, &handler_thread_main, nullptr); error != 0)
      throw std::system_error(error, std::generic_category(), "cannot start the crash-handler thread");
    if (state.thread_joinable) std::terminate();
    state.thread = thread;
    state.thread_pid = ::getpid();
    state.thread_joinable = true;
    // Wait until the thread runs, so a crash right after start-up is reported.
    while (state.start_state.load() == StartState::starting) state.start_state.wait(StartState::starting);
  } catch (const std::exception& error) {
    CrashState& state = crash_state();
    StartState starting = StartState::starting;
    state.start_state.compare_exchange_strong(starting, StartState::failed);
    state.start_state.notify_all();
    std::fprintf(stderr, "Crash-handler warmup failed: %s", error.what());
    print_stack_trace(stderr, 0);
    std::fflush(stderr);
    ::_exit(1);
  }
}

// A forked child has no crash-handler thread; forget the parent's.
void forget_thread_in_child() {
  if (!crash_state_alive()) return;
  CrashState& state = crash_state();
  state.thread_joinable = false;
  state.start_state.store(StartState::not_started);
}

void install_alternate_stack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  ::sigaltstack(&stack, nullptr);
}

void install_handlers() {
  (void)crash_state();
  std::set_terminate(&on_terminate);
  install_alternate_stack();
  for (int i = 0; i < signal_count; ++i) {
    struct sigaction action {};
    action.sa_sigaction = &on_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    have_previous[i] = ::sigaction(crash_signals[i], &action, &previous_actions[i]) == 0;
  }
  ::pthread_atfork(nullptr, nullptr, &forget_thread_in_child);
  start_handler_thread();
}

}  // namespace

int ensure_handlers_installed() {
  static const int installed = (install_handlers(), 0);
  return installed;
}

std::terminate_handler terminate_handler() noexcept { return &on_terminate; }

}  // namespace radude::crash_reports
