#pragma once
// Interned, immutable strings. A StringID is one pointer to a shared entry of
// one process-wide store; equal texts interned at the same time share the
// entry, so comparison and hashing are pointer operations. An entry lives as
// long as some StringID refers to it.

#include <atomic>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

namespace radude {
namespace flyweights::detail {

struct Base {
  Base(std::uint64_t hash_, std::int32_t count_) noexcept : hash(hash_), count(count_) {}
  virtual ~Base() = default;

  std::uint64_t hash;
  std::atomic<std::int32_t> count;
};

template <typename T>
struct Handle;

template <>
struct Handle<std::string> final : Base {
  Handle(std::uint64_t hash_, std::string value_) noexcept : Base(hash_, 1), value(std::move(value_)) {}
  std::string value;
};

// The text hash of the store: Boost's hash of the bytes, then one 128-bit
// multiply-xor step.
std::uint64_t text_hash(std::string_view text) noexcept;

// Both return the entry with one count for the caller.
Handle<std::string>* intern(std::string_view text);
Handle<std::string>* intern(std::string&& text);
// Drops one count; erases the entry from the store when only the store's
// reference is left. True when the entry was erased or deleted.
bool release(Handle<std::string>* entry) noexcept;

}  // namespace flyweights::detail

class StringID {
  using Entry = flyweights::detail::Handle<std::string>;

public:
  StringID() : StringID(std::string_view()) {}
  StringID(std::string_view text) : entry_(flyweights::detail::intern(text)) {}
  StringID(const char* text) : StringID(std::string_view(text)) {}
  StringID(std::string&& text) : entry_(flyweights::detail::intern(std::move(text))) {}
  StringID(const std::string& text) : StringID(std::string_view(text)) {}

  StringID(const StringID& other) noexcept : entry_(other.entry_) {
    if (entry_) entry_->count.fetch_add(1, std::memory_order_relaxed);
  }
  StringID(StringID&& other) noexcept : entry_(std::exchange(other.entry_, nullptr)) {}
  ~StringID() {
    if (entry_) flyweights::detail::release(entry_);
  }

  StringID& operator=(const StringID& other) noexcept {
    if (this != &other) StringID(other).swap(*this);
    return *this;
  }
  StringID& operator=(StringID&& other) noexcept {
    StringID(std::move(other)).swap(*this);
    return *this;
  }
  void swap(StringID& other) noexcept { std::swap(entry_, other.entry_); }
  friend void swap(StringID& a, StringID& b) noexcept { a.swap(b); }

  const std::string& str() const noexcept { return entry_->value; }
  const std::string& operator*() const noexcept { return entry_->value; }
  const std::string* operator->() const noexcept { return &entry_->value; }
  std::string_view view() const noexcept { return entry_->value; }

  friend bool operator==(const StringID& a, const StringID& b) noexcept { return a.entry_ == b.entry_; }
  friend bool operator==(const StringID& a, std::string_view b) noexcept {
    return a.entry_->value.size() == b.size() && a.entry_->value.compare(0, b.size(), b) == 0;
  }
  friend bool operator==(const StringID& a, const char* b) noexcept { return a == std::string_view(b); }
  // By entry address: stable while the entries live, not alphabetical.
  friend std::strong_ordering operator<=>(const StringID& a, const StringID& b) noexcept {
    return reinterpret_cast<std::uintptr_t>(a.entry_) <=> reinterpret_cast<std::uintptr_t>(b.entry_);
  }

  // The mx3 mix of the entry address.
  std::size_t hash() const noexcept {
    constexpr std::uint64_t c = 0xbea225f9eb34556dULL;
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(entry_);
    x ^= x >> 32;
    x *= c;
    x ^= x >> 29;
    x *= c;
    x ^= x >> 32;
    x *= c;
    x ^= x >> 29;
    return x;
  }
  friend std::size_t hash_value(const StringID& id) noexcept { return id.hash(); }

private:
  Entry* entry_;
};

}  // namespace radude

template <>
struct std::hash<radude::StringID> {
  std::size_t operator()(const radude::StringID& id) const noexcept { return id.hash(); }
};

template <>
struct fmt::formatter<radude::StringID> : fmt::formatter<fmt::string_view> {
  template <typename FormatContext>
  auto format(const radude::StringID& id, FormatContext& ctx) const {
    return fmt::formatter<fmt::string_view>::format(fmt::string_view(id.str()), ctx);
  }
};
