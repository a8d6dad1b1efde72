// A set of terminals (by symbol id) as a bit set over 64-bit words: the
// lookaheads of LR items and the token sets of lexer start states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "grammar.h"

namespace grammargen {

struct TermSet {
  static constexpr size_t kWordBits = 64;
  static constexpr size_t words_for(size_t bits) { return (bits + kWordBits - 1) / kWordBits; }
  std::vector<uint64_t> w;
  explicit TermSet(size_t bits = 0) : w(words_for(bits), 0) {}
  void set(size_t i) { w[i / kWordBits] |= uint64_t(1) << (i % kWordBits); }
  bool test(size_t i) const { return (w[i / kWordBits] >> (i % kWordBits)) & 1; }
  void reset(size_t i) { w[i / kWordBits] &= ~(uint64_t(1) << (i % kWordBits)); }
  void set(Symbol s) { set(s.index()); }
  bool test(Symbol s) const { return test(s.index()); }
  bool merge(const TermSet &o) {
    bool changed = false;
    for (size_t i = 0; i < w.size(); ++i) {
      uint64_t n = w[i] | o.w[i];
      changed |= n != w[i];
      w[i] = n;
    }
    return changed;
  }
  bool any() const {
    for (auto x : w) if (x) return true;
    return false;
  }
  bool operator==(const TermSet &) const = default;
  auto operator<=>(const TermSet &) const = default;
  TermSet operator&(const TermSet &o) const {
    TermSet r = *this;
    for (size_t i = 0; i < w.size(); ++i) r.w[i] &= o.w[i];
    return r;
  }
  TermSet operator^(const TermSet &o) const {
    TermSet r = *this;
    for (size_t i = 0; i < w.size(); ++i) r.w[i] ^= o.w[i];
    return r;
  }
  template <class F> void each(F f) const {
    for (size_t i = 0; i < w.size(); ++i)
      for (uint64_t x = w[i]; x; x &= x - 1) f(i * kWordBits + __builtin_ctzll(x));
  }
};

}  // namespace grammargen
