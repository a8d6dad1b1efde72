#pragma once
// Grammar handle, strong grammar ids and lookahead over parse states.
//
// Conventions shared by every wrapper of this module:
//  - a runtime answer meaning "nothing" (null node, null string, symbol or
//    field 0, null object) is an empty std::optional;
//  - strings are views over memory owned by the grammar or runtime object;
//  - lengths handed to 32-bit runtime parameters go through gsl::narrow and
//    throw gsl::narrowing_error instead of being truncated;
//  - a runtime object that fails to be created ends the process.

#include <tree_sitter/api.h>

#include <gsl/narrow>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <exception>
#include <string_view>
#include <utility>

namespace tree_sitter {

/// A grammar symbol id. 0 is end of input, 65535 the error symbol, 65534 the
/// error-repeat symbol.
struct Symbol {
  TSSymbol value = 0;
  constexpr Symbol() = default;
  constexpr explicit Symbol(TSSymbol v) : value(v) {}
  constexpr explicit operator TSSymbol() const { return value; }
  friend constexpr bool operator==(Symbol, Symbol) = default;
};

/// A field id; an engaged std::optional<FieldId> never holds 0.
struct FieldId {
  TSFieldId value = 0;
  constexpr FieldId() = default;
  constexpr explicit FieldId(TSFieldId v) : value(v) {}
  constexpr explicit operator TSFieldId() const { return value; }
  friend constexpr bool operator==(FieldId, FieldId) = default;
};

/// A parse-state id.
struct StateId {
  TSStateId value = 0;
  constexpr StateId() = default;
  constexpr explicit StateId(TSStateId v) : value(v) {}
  constexpr explicit operator TSStateId() const { return value; }
  friend constexpr bool operator==(StateId, StateId) = default;
};

inline constexpr Symbol error_symbol{0xFFFF};
inline constexpr Symbol error_repeat_symbol{0xFFFE};

template <class T> class ArrayView;

class LookaheadIterator;

/// One reference to a runtime grammar. Copies take a runtime reference, which
/// is a no-op for static (non-WebAssembly) grammars.
class LanguageRef {
public:
  LanguageRef() = default;
  /// Adopts the pointer without taking a reference.
  explicit LanguageRef(const TSLanguage* language) : language_(language) {}
  LanguageRef(const LanguageRef& other)
      : language_(other.language_ ? ts_language_copy(other.language_) : nullptr) {}
  LanguageRef(LanguageRef&& other) noexcept : language_(std::exchange(other.language_, nullptr)) {}
  LanguageRef& operator=(const LanguageRef& other) {
    LanguageRef copy(other);
    std::swap(language_, copy.language_);
    return *this;
  }
  LanguageRef& operator=(LanguageRef&& other) noexcept {
    std::swap(language_, other.language_);
    return *this;
  }
  ~LanguageRef() { ts_language_delete(language_); }

  const TSLanguage* get() const { return language_; }

  uint32_t symbol_count() const { return ts_language_symbol_count(language_); }
  uint32_t state_count() const { return ts_language_state_count(language_); }
  uint32_t field_count() const { return ts_language_field_count(language_); }
  uint32_t abi_version() const { return ts_language_abi_version(language_); }
  std::optional<std::string_view> name() const;
  std::optional<TSLanguageMetadata> metadata() const;

  std::optional<std::string_view> symbol_name(Symbol symbol) const;
  std::optional<Symbol> symbol_for_name(std::string_view name, bool named) const;
  TSSymbolType symbol_type(Symbol symbol) const {
    return ts_language_symbol_type(language_, symbol.value);
  }

  std::optional<std::string_view> field_name_for_id(FieldId field) const;
  std::optional<FieldId> field_id_for_name(std::string_view name) const;

  ArrayView<const Symbol> supertypes() const;
  ArrayView<const Symbol> subtypes(Symbol supertype) const;

  StateId next_state(StateId state, Symbol symbol) const {
    return StateId{ts_language_next_state(language_, state.value, symbol.value)};
  }
  bool is_wasm() const { return ts_language_is_wasm(language_); }

  std::optional<LookaheadIterator> lookahead_iterator(StateId state) const;

private:
  const TSLanguage* language_ = nullptr;
};

/// Owner of a runtime lookahead iterator over the symbols valid in a state.
class LookaheadIterator {
public:
  explicit LookaheadIterator(TSLookaheadIterator* iterator) : iterator_(iterator) {}
  LookaheadIterator(LookaheadIterator&& other) noexcept
      : iterator_(std::exchange(other.iterator_, nullptr)) {}
  LookaheadIterator& operator=(LookaheadIterator&& other) noexcept {
    std::swap(iterator_, other.iterator_);
    return *this;
  }
  LookaheadIterator(const LookaheadIterator&) = delete;
  LookaheadIterator& operator=(const LookaheadIterator&) = delete;
  ~LookaheadIterator() {
    if (iterator_) ts_lookahead_iterator_delete(iterator_);
  }

  TSLookaheadIterator* get() const { return iterator_; }

  bool reset_state(StateId state) { return ts_lookahead_iterator_reset_state(iterator_, state.value); }
  bool reset(const LanguageRef& language, StateId state) {
    return ts_lookahead_iterator_reset(iterator_, language.get(), state.value);
  }
  const TSLanguage* language() const { return ts_lookahead_iterator_language(iterator_); }
  bool next() { return ts_lookahead_iterator_next(iterator_); }
  Symbol current_symbol() const { return Symbol{ts_lookahead_iterator_current_symbol(iterator_)}; }
  std::string_view current_symbol_name() const {
    return ts_lookahead_iterator_current_symbol_name(iterator_);
  }

private:
  TSLookaheadIterator* iterator_;
};

}  // namespace tree_sitter

template <> struct std::hash<tree_sitter::Symbol> {
  size_t operator()(tree_sitter::Symbol s) const noexcept { return std::hash<TSSymbol>{}(s.value); }
};
template <> struct std::hash<tree_sitter::FieldId> {
  size_t operator()(tree_sitter::FieldId f) const noexcept { return std::hash<TSFieldId>{}(f.value); }
};
template <> struct std::hash<tree_sitter::StateId> {
  size_t operator()(tree_sitter::StateId s) const noexcept { return std::hash<TSStateId>{}(s.value); }
};

namespace tree_sitter {
inline size_t hash_value(Symbol s) { return s.value; }
inline size_t hash_value(FieldId f) { return f.value; }
inline size_t hash_value(StateId s) { return s.value; }
}  // namespace tree_sitter

namespace radude {

/// A single-pass sequence over the symbols (or symbol names) that are valid in
/// one parse state; `Element` is tree_sitter::Symbol or std::string_view.
template <class Element>
class LookaheadSequence {
public:
  explicit LookaheadSequence(std::optional<tree_sitter::LookaheadIterator> iterator)
      : iterator_(std::move(iterator)) {
    if (iterator_ && iterator_->next()) current_ = read();
  }

  /// The current element, if any (the first one right after construction).
  const std::optional<Element>& current() const { return current_; }

  struct Sentinel {};
  /// Input iterator over the remaining elements, starting at current().
  class Iterator {
  public:
    using value_type = Element;
    using difference_type = std::ptrdiff_t;
    explicit Iterator(LookaheadSequence* sequence = nullptr) : sequence_(sequence) {}
    const Element& operator*() const { return *sequence_->current(); }
    Iterator& operator++() {
      sequence_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const Iterator& it, Sentinel) { return !it.sequence_->current(); }

  private:
    LookaheadSequence* sequence_;
  };
  Iterator begin() { return Iterator(this); }
  Sentinel end() const { return {}; }

  /// Advances; empty once the state has no more valid symbols.
  std::optional<Element> next() {
    if (!iterator_) std::terminate();  // a sequence without an iterator must not be advanced
    current_ = iterator_->next() ? std::optional<Element>(read()) : std::nullopt;
    return current_;
  }

private:
  Element read() const {
    if constexpr (std::is_same_v<Element, tree_sitter::Symbol>)
      return iterator_->current_symbol();
    else
      return iterator_->current_symbol_name();
  }

  std::optional<tree_sitter::LookaheadIterator> iterator_;
  std::optional<Element> current_;
};

using LookaheadSymbols = LookaheadSequence<tree_sitter::Symbol>;
using LookaheadSymbolNames = LookaheadSequence<std::string_view>;

LookaheadSymbols lookahead_symbols(const tree_sitter::LanguageRef& language, tree_sitter::StateId state);
LookaheadSymbols lookahead_symbols(tree_sitter::LookaheadIterator&& iterator);
LookaheadSymbolNames lookahead_symbol_names(const tree_sitter::LanguageRef& language,
                                            tree_sitter::StateId state);
LookaheadSymbolNames lookahead_symbol_names(tree_sitter::LookaheadIterator&& iterator);

}  // namespace radude
