#include <radude/core/signal.hpp>

#include <algorithm>

namespace radude::detail {

bool BasicSlotState::disconnect() {
  const std::shared_ptr<BasicSignalState> state = signal.lock();
  if (!state) return false;
  return state->disconnect(this);
}

BasicSignalState::BasicSignalState() : slots_(Ref<SlotVec>::adopt(new SlotVec)) {}

BasicSignalState::~BasicSignalState() {
  for (const auto& slot : slots_->slots) slot->is_connected.store(false, std::memory_order_release);
}

// The list to change: the current one when no emission holds it, otherwise a
// fresh copy that replaces it (the emission keeps the old one).
BasicSignalState::SlotVec& BasicSignalState::writable_list() {
  if (slots_->use_count() == 1) {
    // Pairs with the release decrement of the last emission that held it.
    std::atomic_thread_fence(std::memory_order_acquire);
    return *slots_;
  }
  auto copy = Ref<SlotVec>::adopt(new SlotVec);
  copy->slots = slots_->slots;
  slots_ = std::move(copy);
  return *slots_;
}

void BasicSignalState::connect(Ref<BasicSlotState>&& slot) {
  {
    std::lock_guard lock(mutex_);
    BasicSlotState* raw = slot.get();
    writable_list().slots.push_back(std::move(slot));
    raw->is_connected.store(true, std::memory_order_release);
  }
  size_.fetch_add(1, std::memory_order_relaxed);
}

BasicSignalState::Snapshot BasicSignalState::snapshot() {
  std::lock_guard lock(mutex_);
  Ref<SlotVec> list = slots_;
  const auto* data = list->slots.data();
  const auto count = list->slots.size();
  return Snapshot{std::move(list), data, data + count};
}

bool BasicSignalState::disconnect(BasicSlotState* slot) {
  if (!slot->is_connected.exchange(false, std::memory_order_acq_rel)) return false;
  {
    std::lock_guard lock(mutex_);
    auto& slots = writable_list().slots;
    const auto it = std::find_if(slots.begin(), slots.end(), [&](const auto& held) { return held.get() == slot; });
    if (it == slots.end()) return false;
    slots.erase(it);
  }
  size_.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

void BasicSignalState::disconnect_all() {
  size_.store(0, std::memory_order_relaxed);
  std::lock_guard lock(mutex_);
  for (const auto& slot : slots_->slots) slot->is_connected.store(false, std::memory_order_release);
  writable_list().slots.clear();
}

}  // namespace radude::detail
