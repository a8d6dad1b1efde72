#include <radude/tree_sitter/array.hpp>
#include <radude/tree_sitter/language.hpp>

#include <fmt/format.h>

namespace tree_sitter {

namespace detail {
void throw_index_out_of_bounds(uint64_t index, uint64_t size) {
  throw std::out_of_range(fmt::format("Index {} is out of bounds for size {}", index, size));
}
}  // namespace detail

std::optional<std::string_view> LanguageRef::name() const {
  const char* name = ts_language_name(language_);
  if (!name) return std::nullopt;
  return std::string_view(name);
}

std::optional<TSLanguageMetadata> LanguageRef::metadata() const {
  const TSLanguageMetadata* metadata = ts_language_metadata(language_);
  if (!metadata) return std::nullopt;
  return *metadata;
}

std::optional<std::string_view> LanguageRef::symbol_name(Symbol symbol) const {
  const char* name = ts_language_symbol_name(language_, symbol.value);
  if (!name) return std::nullopt;
  return std::string_view(name);
}

std::optional<Symbol> LanguageRef::symbol_for_name(std::string_view name, bool named) const {
  TSSymbol symbol =
      ts_language_symbol_for_name(language_, name.data(), gsl::narrow<uint32_t>(name.size()), named);
  if (symbol == 0) return std::nullopt;
  return Symbol{symbol};
}

std::optional<std::string_view> LanguageRef::field_name_for_id(FieldId field) const {
  const char* name = ts_language_field_name_for_id(language_, field.value);
  if (!name) return std::nullopt;
  return std::string_view(name);
}

std::optional<FieldId> LanguageRef::field_id_for_name(std::string_view name) const {
  TSFieldId field = ts_language_field_id_for_name(language_, name.data(), gsl::narrow<uint32_t>(name.size()));
  if (field == 0) return std::nullopt;
  return FieldId{field};
}

// Symbol is a struct around one TSSymbol, so the runtime's arrays can be
// viewed as arrays of Symbol.
static_assert(sizeof(Symbol) == sizeof(TSSymbol) && alignof(Symbol) == alignof(TSSymbol));

ArrayView<const Symbol> LanguageRef::supertypes() const {
  uint32_t length = 0;
  const TSSymbol* symbols = ts_language_supertypes(language_, &length);
  return {reinterpret_cast<const Symbol*>(symbols), length};
}

ArrayView<const Symbol> LanguageRef::subtypes(Symbol supertype) const {
  uint32_t length = 0;
  const TSSymbol* symbols = ts_language_subtypes(language_, supertype.value, &length);
  return {reinterpret_cast<const Symbol*>(symbols), length};
}

std::optional<LookaheadIterator> LanguageRef::lookahead_iterator(StateId state) const {
  TSLookaheadIterator* iterator = ts_lookahead_iterator_new(language_, state.value);
  if (!iterator) return std::nullopt;
  return LookaheadIterator(iterator);
}

}  // namespace tree_sitter

namespace radude {

LookaheadSymbols lookahead_symbols(const tree_sitter::LanguageRef& language, tree_sitter::StateId state) {
  return LookaheadSymbols(language.lookahead_iterator(state));
}
LookaheadSymbols lookahead_symbols(tree_sitter::LookaheadIterator&& iterator) {
  return LookaheadSymbols(std::move(iterator));
}
LookaheadSymbolNames lookahead_symbol_names(const tree_sitter::LanguageRef& language, tree_sitter::StateId state) {
  return LookaheadSymbolNames(language.lookahead_iterator(state));
}
LookaheadSymbolNames lookahead_symbol_names(tree_sitter::LookaheadIterator&& iterator) {
  return LookaheadSymbolNames(std::move(iterator));
}

}  // namespace radude
