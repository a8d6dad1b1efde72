#pragma once
// A lock-free LIFO stack of nodes and a bounded pool of reusable objects on
// top of it. Any thread may borrow an object and give it back without a lock.
//
// The head carries a version counter in its unused upper pointer bits, so a
// pop cannot be fooled by a node that was popped and pushed back meanwhile.
// Nodes freed while a pop may still read them are parked on a pending list
// and freed once no pop is running.

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include <radude/core/contracts.hpp>
#include <radude/core/intrusive_refcount.hpp>

namespace radude {

// Header of every stack node. The link is atomic because a pop may read it
// while the node is pushed again elsewhere (the pop then fails and retries).
struct BasicNode {
  std::atomic<BasicNode*> next{nullptr};
};

namespace detail {

class LockFreeStackStorage {
public:
  explicit LockFreeStackStorage(std::uint64_t max_size) noexcept : max_size_(max_size) {}
  LockFreeStackStorage(LockFreeStackStorage&& other) noexcept
      : head_(other.head_.exchange(0)), size_(other.size_.exchange(0)), max_size_(other.max_size_) {}
  LockFreeStackStorage(const LockFreeStackStorage&) = delete;
  LockFreeStackStorage& operator=(const LockFreeStackStorage&) = delete;

  void push(BasicNode* node) noexcept;
  // The top node, or null when the stack is empty.
  BasicNode* pop() noexcept;

  std::int64_t size() const noexcept { return size_.load(std::memory_order_relaxed); }
  std::uint64_t max_size() const noexcept { return max_size_; }
  void set_max_size(std::uint64_t max_size) noexcept { max_size_ = max_size; }

protected:
  using Deleter = void (*)(BasicNode* node, void* context);
  // How nodes are freed; set once by the typed stack before any use.
  void set_deleter(Deleter deleter, void* context) noexcept {
    deleter_ = deleter;
    deleter_context_ = context;
  }
  // Frees a node that is not on the stack, once no pop can be reading it.
  void retire(BasicNode* node) noexcept;
  // Frees every parked node; only when no other thread uses the stack.
  void drain_retired() noexcept;

private:
  static constexpr int tag_shift = 48;
  static constexpr std::uint64_t pointer_mask = (std::uint64_t{1} << tag_shift) - 1;
  static BasicNode* pointer_of(std::uint64_t head) noexcept { return reinterpret_cast<BasicNode*>(head & pointer_mask); }
  static std::uint64_t with_next_tag(std::uint64_t old_head, BasicNode* node) noexcept {
    return reinterpret_cast<std::uint64_t>(node) | ((old_head >> tag_shift) + 1) << tag_shift;
  }
  void leave_pop() noexcept;

  std::atomic<std::uint64_t> head_{0};
  std::atomic<std::int64_t> size_{0};
  std::uint64_t max_size_;
  // Reclamation of nodes freed while pops run.
  std::atomic<std::uint32_t> pops_running_{0};
  std::atomic<BasicNode*> retired_{nullptr};
  Deleter deleter_ = nullptr;
  void* deleter_context_ = nullptr;
};

}  // namespace detail

template <typename T, typename Alloc = std::allocator<T>>
class LockFreeStack : public detail::LockFreeStackStorage {
public:
  struct Node : BasicNode {
    template <typename... Args>
    explicit Node(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };

  explicit LockFreeStack(std::uint64_t max_size, const Alloc& alloc = Alloc())
      : LockFreeStackStorage(max_size), alloc_(alloc) {
    set_deleter(&delete_node, this);
  }
  LockFreeStack(LockFreeStack&& other) noexcept : LockFreeStackStorage(std::move(other)), alloc_(other.alloc_) {
    set_deleter(&delete_node, this);
  }
  ~LockFreeStack() {
    while (auto* node = pop_node()) destroy_now(node);
    drain_retired();
  }

  template <typename... Args>
  Node* make_node(Args&&... args) {
    NodeAlloc alloc(alloc_);
    Node* node = std::allocator_traits<NodeAlloc>::allocate(alloc, 1);
    try {
      std::allocator_traits<NodeAlloc>::construct(alloc, node, std::forward<Args>(args)...);
    } catch (...) {
      std::allocator_traits<NodeAlloc>::deallocate(alloc, node, 1);
      throw;
    }
    return node;
  }
  void push_node(Node* node) noexcept { push(node); }
  Node* pop_node() noexcept { return static_cast<Node*>(pop()); }
  // Destroys the value and frees a node that is not on the stack.
  void free_node(Node* node) noexcept { retire(node); }

private:
  using NodeAlloc = typename std::allocator_traits<Alloc>::template rebind_alloc<Node>;

  void destroy_now(Node* node) noexcept {
    NodeAlloc alloc(alloc_);
    std::allocator_traits<NodeAlloc>::destroy(alloc, node);
    std::allocator_traits<NodeAlloc>::deallocate(alloc, node, 1);
  }
  static void delete_node(BasicNode* node, void* self) noexcept {
    static_cast<LockFreeStack*>(self)->destroy_now(static_cast<Node*>(node));
  }

  [[no_unique_address]] Alloc alloc_;
};

// A bounded pool of idle objects. Borrowed objects come back in the state
// they were left in; the most recently given back is borrowed first.
template <typename T, typename Alloc = std::allocator<T>>
class LockFreePool {
public:
  class Stack final : public AtomicIntrusiveBase, public LockFreeStack<T, Alloc> {
  public:
    using LockFreeStack<T, Alloc>::LockFreeStack;
  };
  using Node = typename LockFreeStack<T, Alloc>::Node;

  class Lease {
  public:
    Lease(Ref<Stack> stack, Node* node) noexcept : stack_(std::move(stack)), node_(node) {}
    Lease(Lease&& other) noexcept : stack_(std::move(other.stack_)), node_(std::exchange(other.node_, nullptr)) {}
    Lease& operator=(Lease&& other) noexcept {
      if (this != &other) {
        give_back();
        stack_ = std::move(other.stack_);
        node_ = std::exchange(other.node_, nullptr);
      }
      return *this;
    }
    ~Lease() { give_back(); }

    T& operator*() const noexcept { return node_->value; }
    T* operator->() const noexcept { return &node_->value; }
    T* get() const noexcept { return node_ ? &node_->value : nullptr; }

    // Keeps the object idle in the pool when it holds fewer than its maximum
    // (true), else destroys it (false). Afterwards the lease holds nothing.
    bool give_back() noexcept {
      Node* node = std::exchange(node_, nullptr);
      if (!node) return false;
      if (static_cast<std::uint64_t>(stack_->size()) < stack_->max_size()) {
        stack_->push_node(node);
        return true;
      }
      stack_->free_node(node);
      return false;
    }

  private:
    Ref<Stack> stack_;
    Node* node_;
  };

  explicit LockFreePool(std::uint64_t max_size, const Alloc& alloc = Alloc())
      : stack_(Ref<Stack>::adopt(new Stack(max_size, alloc))) {}

  // An idle object, or a new one made by `factory` when none is idle.
  template <typename Factory>
  Lease acquire(Factory&& factory) {
    Node* node = stack_->pop_node();
    if (!node) node = stack_->make_node(std::forward<Factory>(factory)());
    return Lease(stack_, node);
  }

  static bool give_back(Lease& lease) noexcept { return lease.give_back(); }

  std::int64_t idle() const noexcept { return stack_->size(); }
  std::uint64_t max_size() const noexcept { return stack_->max_size(); }

private:
  Ref<Stack> stack_;
};

}  // namespace radude
