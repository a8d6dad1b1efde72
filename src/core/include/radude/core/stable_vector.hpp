#pragma once
// A vector that appends into fixed blocks of N elements, so an element never
// moves and its index stays valid for the container's life.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <new>
#include <utility>
#include <vector>

#include <radude/core/contracts.hpp>

namespace radude {

template <typename T, std::size_t N>
class StableVector {
  static_assert(N > 0);

  struct Block {
    alignas(T) std::byte storage[N * sizeof(T)];
    std::uint64_t count = 0;
    T* data() noexcept { return std::launder(reinterpret_cast<T*>(storage)); }
  };

public:
  explicit StableVector(std::pmr::memory_resource* resource = std::pmr::get_default_resource())
      : resource_(resource), blocks_(resource) {}
  StableVector(const StableVector&) = delete;
  StableVector& operator=(const StableVector&) = delete;
  ~StableVector() { clear(); }

  std::size_t size() const noexcept {
    return blocks_.empty() ? 0 : (blocks_.size() - 1) * N + blocks_.back()->count;
  }
  bool empty() const noexcept { return size() == 0; }

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (blocks_.empty() || blocks_.back()->count == N) add_block();
    Block& block = *blocks_.back();
    T* element = std::construct_at(block.data() + block.count, std::forward<Args>(args)...);
    ++block.count;
    return *element;
  }

  T& operator[](std::size_t index) {
    RADUDE_PRECONDITION(index < size());
    return blocks_[index / N]->data()[index % N];
  }
  const T& operator[](std::size_t index) const {
    RADUDE_PRECONDITION(index < size());
    return blocks_[index / N]->data()[index % N];
  }

  std::size_t block_count() const noexcept { return blocks_.size(); }

  // Destroys the elements block by block and returns the blocks.
  void clear() noexcept {
    for (Block* block : blocks_) {
      std::destroy_n(block->data(), block->count);
      block->~Block();
      resource_->deallocate(block, sizeof(Block), alignof(Block));
    }
    blocks_.clear();
  }

private:
  void add_block() {
    if (blocks_.size() == blocks_.capacity()) blocks_.reserve(blocks_.size() + std::max<std::size_t>(blocks_.size() / 2, 1));
    void* raw = resource_->allocate(sizeof(Block), alignof(Block));
    blocks_.push_back(new (raw) Block);
  }

  std::pmr::memory_resource* resource_;
  std::pmr::vector<Block*> blocks_;
};

}  // namespace radude
