// Interning under contention: StringID's sharded store against one mutex
// around a std::unordered_set, measured in the same run with 15 threads.
//
// "Held" interns texts that stay alive elsewhere (the common case: names
// already known), so every intern is a lookup. "Churn" interns texts that no
// one else holds, so entries are made and erased all the time; the baseline
// then keeps its own use counts under the same mutex.
#include <radude/core/string_id.hpp>

#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr int thread_count = 15;
constexpr std::size_t text_count = 4096;

const std::vector<std::string>& texts() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text_count; ++i) out.push_back("element_name_" + std::to_string(i * 7919));
    return out;
  }();
  return all;
}

// Each thread walks the texts in its own order.
std::size_t pick(std::size_t step, int thread) { return (step * 31 + static_cast<std::size_t>(thread) * 977) % text_count; }

class MutexSet {
public:
  const std::string* intern(std::string_view text) {
    std::lock_guard lock(mutex_);
    return &*set_.emplace(text).first;
  }

private:
  std::mutex mutex_;
  std::unordered_set<std::string> set_;
};

class MutexCountedSet {
public:
  const std::string* intern(std::string_view text) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = map_.try_emplace(std::string(text), 0);
    ++it->second;
    return &it->first;
  }
  void release(const std::string* text) {
    std::lock_guard lock(mutex_);
    auto it = map_.find(*text);
    if (--it->second == 0) map_.erase(it);
  }

private:
  std::mutex mutex_;
  std::unordered_map<std::string, int> map_;
};

void StringIDHeld(benchmark::State& state) {
  static const std::vector<radude::StringID> held(texts().begin(), texts().end());
  std::size_t step = 0;
  for (auto _ : state) {
    radude::StringID id(std::string_view(texts()[pick(step++, state.thread_index())]));
    benchmark::DoNotOptimize(id);
  }
  state.SetItemsProcessed(state.iterations());
}

void MutexSetHeld(benchmark::State& state) {
  static MutexSet set;
  std::size_t step = 0;
  for (auto _ : state) benchmark::DoNotOptimize(set.intern(texts()[pick(step++, state.thread_index())]));
  state.SetItemsProcessed(state.iterations());
}

void StringIDChurn(benchmark::State& state) {
  std::size_t step = 0;
  for (auto _ : state) {
    radude::StringID id(std::string_view(texts()[pick(step++, state.thread_index())]));
    benchmark::DoNotOptimize(id);
  }
  state.SetItemsProcessed(state.iterations());
}

void MutexSetChurn(benchmark::State& state) {
  static MutexCountedSet set;
  std::size_t step = 0;
  for (auto _ : state) {
    const std::string* text = set.intern(texts()[pick(step++, state.thread_index())]);
    benchmark::DoNotOptimize(text);
    set.release(text);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(StringIDHeld)->Threads(thread_count)->UseRealTime();
BENCHMARK(MutexSetHeld)->Threads(thread_count)->UseRealTime();
BENCHMARK(StringIDChurn)->Threads(thread_count)->UseRealTime();
BENCHMARK(MutexSetChurn)->Threads(thread_count)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
