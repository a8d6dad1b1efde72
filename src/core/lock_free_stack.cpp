#include <radude/core/lock_free_stack.hpp>

namespace radude::detail {

void LockFreeStackStorage::push(BasicNode* node) noexcept {
  RADUDE_PRECONDITION(node != nullptr);
  std::uint64_t head = head_.load(std::memory_order_relaxed);
  do {
    node->next.store(pointer_of(head), std::memory_order_relaxed);
  } while (!head_.compare_exchange_weak(head, with_next_tag(head, node), std::memory_order_seq_cst,
                                        std::memory_order_relaxed));
  size_.fetch_add(1, std::memory_order_relaxed);
}

BasicNode* LockFreeStackStorage::pop() noexcept {
  pops_running_.fetch_add(1, std::memory_order_seq_cst);
  std::uint64_t head = head_.load(std::memory_order_seq_cst);
  BasicNode* top;
  for (;;) {
    top = pointer_of(head);
    if (!top) break;
    // `top` may have been popped by another thread meanwhile; it cannot have
    // been freed (frees wait for running pops), and the version in the head
    // makes the exchange fail if it was popped and pushed back.
    BasicNode* next = top->next.load(std::memory_order_relaxed);
    if (head_.compare_exchange_weak(head, with_next_tag(head, next), std::memory_order_seq_cst,
                                    std::memory_order_seq_cst)) {
      size_.fetch_sub(1, std::memory_order_relaxed);
      break;
    }
  }
  leave_pop();
  return top;
}

void LockFreeStackStorage::retire(BasicNode* node) noexcept {
  if (pops_running_.load(std::memory_order_seq_cst) == 0) {
    // No pop can reach the node: it is off the stack and no pop was running.
    deleter_(node, deleter_context_);
    return;
  }
  BasicNode* parked = retired_.load(std::memory_order_relaxed);
  do {
    node->next.store(parked, std::memory_order_relaxed);
  } while (!retired_.compare_exchange_weak(parked, node, std::memory_order_seq_cst, std::memory_order_relaxed));
}

// The last pop to leave frees the parked nodes if no pop started meanwhile;
// otherwise it puts them back for a later one.
void LockFreeStackStorage::leave_pop() noexcept {
  if (pops_running_.load(std::memory_order_seq_cst) == 1) {
    BasicNode* parked = retired_.exchange(nullptr, std::memory_order_seq_cst);
    if (pops_running_.fetch_sub(1, std::memory_order_seq_cst) == 1) {
      while (parked) {
        BasicNode* next = parked->next.load(std::memory_order_relaxed);
        deleter_(parked, deleter_context_);
        parked = next;
      }
      return;
    }
    while (parked) {
      BasicNode* next = parked->next.load(std::memory_order_relaxed);
      BasicNode* head = retired_.load(std::memory_order_relaxed);
      do {
        parked->next.store(head, std::memory_order_relaxed);
      } while (!retired_.compare_exchange_weak(head, parked, std::memory_order_seq_cst, std::memory_order_relaxed));
      parked = next;
    }
    return;
  }
  pops_running_.fetch_sub(1, std::memory_order_seq_cst);
}

void LockFreeStackStorage::drain_retired() noexcept {
  BasicNode* parked = retired_.exchange(nullptr, std::memory_order_seq_cst);
  while (parked) {
    BasicNode* next = parked->next.load(std::memory_order_relaxed);
    deleter_(parked, deleter_context_);
    parked = next;
  }
}

}  // namespace radude::detail
