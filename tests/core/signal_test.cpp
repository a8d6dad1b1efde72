#include <radude/core/signal.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

using radude::Signal;
using radude::SlotConnection;
using radude::SlotConnectionRef;

TEST(Signal, SlotsRunInConnectionOrder) {
  Signal<void(int)> signal;
  signal(1);  // no slots: nothing happens
  std::vector<std::string> calls;
  auto a = signal.connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
  auto b = signal.connect([&](int v) { calls.push_back("b" + std::to_string(v)); });
  auto c = signal.connect([&](int v) { calls.push_back("c" + std::to_string(v)); });
  EXPECT_EQ(signal.size(), 3u);
  signal(1);
  EXPECT_TRUE(b.disconnect());
  EXPECT_FALSE(b.disconnect());
  EXPECT_FALSE(b.connected());
  signal(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "c2"}));
  EXPECT_EQ(signal.size(), 2u);
}

TEST(Signal, DroppingTheConnectionKeepsTheSlot) {
  Signal<void()> signal;
  int calls = 0;
  { signal.connect([&] { ++calls; }); }
  signal();
  EXPECT_EQ(calls, 1);
}

TEST(Signal, ChangesDuringAnEmissionApplyFromTheNextOne) {
  Signal<void()> signal;
  std::vector<std::string> calls;
  std::optional<SlotConnection> late;
  std::optional<SlotConnection> victim;
  // The first slot disconnects the third and connects a fourth; the second
  // disconnects itself.
  auto first = signal.connect([&] {
    calls.push_back("first");
    if (victim) victim->disconnect();
    if (!late) late = signal.connect([&] { calls.push_back("late"); });
  });
  std::vector<bool> self_disconnects;
  auto self = signal.connect([&](SlotConnectionRef connection) {
    calls.push_back("self");
    self_disconnects.push_back(connection.disconnect());
    self_disconnects.push_back(connection.disconnect());
  });
  victim = signal.connect([&] { calls.push_back("victim"); });

  signal();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self", "victim"}));
  EXPECT_EQ(self_disconnects, (std::vector<bool>{true, false}));
  EXPECT_FALSE(victim->connected());

  calls.clear();
  signal();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
  EXPECT_EQ(signal.size(), 2u);
}

TEST(Signal, EmissionInsideASlotSeesTheCurrentList) {
  Signal<void(int)> signal;
  std::vector<int> seen;
  auto recursive = signal.connect([&](int depth) {
    seen.push_back(depth);
    if (depth == 0) signal(1);
  });
  signal(0);
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
}

TEST(Signal, DisconnectAllAndSignalDestruction) {
  std::optional<Signal<void()>> signal;
  signal.emplace();
  int calls = 0;
  auto a = signal->connect([&] { ++calls; });
  auto b = signal->connect([&] { ++calls; });
  signal->disconnect_all();
  EXPECT_EQ(signal->size(), 0u);
  EXPECT_FALSE(a.connected());
  (*signal)();
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(a.disconnect());

  auto c = signal->connect([&] { ++calls; });
  EXPECT_TRUE(c.connected());
  signal.reset();
  EXPECT_FALSE(c.connected());
  EXPECT_FALSE(c.disconnect());
}

TEST(Signal, ThrowingSlotEndsTheEmission) {
  Signal<void()> signal;
  int later = 0;
  auto thrower = signal.connect([] { throw std::runtime_error("slot failed"); });
  auto after = signal.connect([&] { ++later; });
  EXPECT_THROW(signal(), std::runtime_error);
  EXPECT_EQ(later, 0);
  thrower.disconnect();
  signal();
  EXPECT_EQ(later, 1);
}

TEST(Signal, ConcurrentEmitConnectAndDisconnect) {
  Signal<void(int&)> signal;
  std::atomic<bool> stop = false;
  std::vector<std::thread> emitters;
  for (int t = 0; t < 4; ++t)
    emitters.emplace_back([&] {
      while (!stop) {
        int calls = 0;
        signal(calls);
      }
    });
  std::vector<std::thread> changers;
  std::atomic<int> removed = 0;
  for (int t = 0; t < 4; ++t)
    changers.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        auto connection = signal.connect([](int& calls) { ++calls; });
        if (connection.disconnect()) removed.fetch_add(1);
      }
    });
  for (auto& thread : changers) thread.join();
  stop = true;
  for (auto& thread : emitters) thread.join();
  EXPECT_EQ(removed.load(), 8000);
  EXPECT_EQ(signal.size(), 0u);
}

}  // namespace
