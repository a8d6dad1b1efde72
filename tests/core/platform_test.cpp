#include "radude/core/platform/platform.hpp"
#include "radude/core/platform/threads.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace radude {
namespace {

// Sets or unsets an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(Platform, UserDirectories) {
  {
    ScopedEnv home("HOME", "/home/u");
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", "/data");
    EXPECT_EQ(home_dir(), "/home/u");
    EXPECT_EQ(executable_dir(), "/home/u/.local/bin");
    EXPECT_EQ(config_dir(), "/home/u/.config");
    EXPECT_EQ(data_dir(), "/data");
  }
  ScopedEnv home("HOME", nullptr);
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  EXPECT_THROW(executable_dir(), std::bad_optional_access);
  EXPECT_THROW(config_dir(), std::bad_optional_access);
}

TEST(Platform, SignalNamesAndErrors) {
  EXPECT_EQ(signal_name(SIGSEGV), "SIGSEGV");
  EXPECT_EQ(signal_name(SIGABRT), "SIGABRT");
  EXPECT_EQ(signal_name(SIGINT), std::nullopt);
  EXPECT_EQ(make_system_error(2), std::errc::no_such_file_or_directory);
  errno = EPERM;
  EXPECT_EQ(last_error().value(), EPERM);
  clear_last_error();
  EXPECT_FALSE(last_error());
}

TEST(Platform, CheckAccess) {
  EXPECT_EQ(std::get<bool>(check_access("/", 0)), true);
  EXPECT_EQ(std::get<bool>(check_access("/no/such/file", 0)), false);
  EXPECT_EQ(std::get<std::error_code>(check_access("/no/such/file", R_OK)), std::errc::no_such_file_or_directory);
}

// Whether the thread `tid` of this process is asleep (state 'S' in its stat
// line), i.e. blocked in a wait rather than running or runnable.
bool thread_sleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

TEST(Platform, DestroyingAnEventWakesItsWaiter) {
  auto created = Event::create();
  auto event = std::make_unique<Event>(std::move(std::get<Event>(created)));
  std::atomic<pid_t> waiter_tid = 0;
  std::thread waiter([&waiter_tid, raw = event.get()] {
    waiter_tid = static_cast<pid_t>(::gettid());
    raw->wait();
  });
  // The event may only go once the waiter is blocked inside `wait`: from its
  // announcement until it sleeps there the waiter takes no lock another
  // thread holds, so the first sleep seen is the wait itself.
  while (waiter_tid.load() == 0) std::this_thread::yield();
  for (int i = 0; i < 10000 && !thread_sleeps(waiter_tid.load()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(thread_sleeps(waiter_tid.load())) << "the waiter never blocked";
  event.reset();
  waiter.join();
}

TEST(Platform, EventIsAutoReset) {
  auto event = std::get<Event>(Event::create());
  event.set();
  EXPECT_FALSE(event.wait());  // consumes the signal
  std::atomic<bool> woke = false;
  std::thread waiter([&] {
    event.wait();
    woke = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(woke);
  event.set();
  waiter.join();
  EXPECT_TRUE(woke);
}

TEST(Platform, PersistentWorkItems) {
  static std::atomic<int> runs = 0;
  auto event = std::get<Event>(Event::create());
  const auto work = [](void* context) -> std::uint32_t {
    ++runs;
    static_cast<Event*>(context)->set();
    return 7;
  };
  EXPECT_EQ(run_persistent_work_item(work, &event), 0u);
  event.wait();
  EXPECT_EQ(runs, 1);
}

TEST(Platform, ThreadRandomEngines) {
  std::uint64_t other_first = 0;
  std::thread([&] { other_first = thread_rng_next(thread_rng()); }).join();
  auto& engine = thread_rng();
  EXPECT_EQ(&engine, &thread_rng());
  const std::uint64_t mine = thread_rng_next(engine);
  EXPECT_NE(mine, other_first);
  EXPECT_EQ(thread_rng_advance(engine, 0), 0u);
  std::mt19937_64 copy = engine;
  copy();
  copy();
  EXPECT_EQ(thread_rng_advance(engine, 3), copy());
}

TEST(ThreadNames, NamesTheCallingThread) {
  std::thread([] {
    char name[16] = {};
    EXPECT_EQ(set_thread_name("radude-io"), 0);
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_STREQ(name, "radude-io");
    // Too long: cut at a character boundary, never inside "é".
    EXPECT_EQ(set_thread_name("radude-x\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), 0);
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_STREQ(name, "radude-x\xC3\xA9\xC3\xA9\xC3\xA9");
  }).join();
}

TEST(ThreadNames, Descriptors) {
  EXPECT_TRUE(is_standard_descriptor(0));
  EXPECT_TRUE(is_standard_descriptor(2));
  EXPECT_FALSE(is_standard_descriptor(3));
  EXPECT_FALSE(is_standard_descriptor(-1));
  EXPECT_EQ(descriptor_of(stderr), 2);

  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_FALSE(is_terminal(fds[0]));
  const int copy = duplicate_descriptor(fds[1]);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(write_descriptor(copy, "abc", 3), 3);
  char buffer[3];
  EXPECT_EQ(::read(fds[0], buffer, 3), 3);
  EXPECT_TRUE(redirect_descriptor(fds[1], copy));
  EXPECT_TRUE(close_descriptor(copy));
  EXPECT_FALSE(close_descriptor(copy));
  EXPECT_EQ(write_descriptor(copy, "x", 1), -1);
  close_descriptor(fds[0]);
  close_descriptor(fds[1]);
}

}  // namespace
}  // namespace radude
