#pragma once

// Lookup tables derived once per grammar: grammar symbol to node type, field
// id to field index, the keyword set and four special symbols.

#include <radude/tree_sitter/language.hpp>

#include <boost/container/flat_set.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace radude {

struct SymbolType {
    /// Index of the matched name in the type-name list.
    std::uint8_t type = 0;
    /// The name matched only after the affix was removed.
    bool affixed = false;
};

using SymbolTypeMap = boost::unordered_flat_map<tree_sitter::Symbol, SymbolType, std::hash<tree_sitter::Symbol>>;
using FieldMap = std::vector<std::optional<std::uint16_t>>;
using KeywordSet = boost::container::flat_set<std::string_view>;

struct Prefix {
    std::string_view text;
};
struct Suffix {
    std::string_view text;
};
using Affix = std::optional<std::variant<Prefix, Suffix>>;

/// Four 16-bit symbols, lowest bits first: single-line note, multi-line note,
/// opening brace, error token.
struct SpecialSymbols {
    std::uint64_t packed = 0xFFFFull << 48;

    [[nodiscard]] tree_sitter::Symbol single_line_note() const noexcept { return at(0); }
    [[nodiscard]] tree_sitter::Symbol multi_line_note() const noexcept { return at(1); }
    [[nodiscard]] tree_sitter::Symbol opening_brace() const noexcept { return at(2); }
    [[nodiscard]] tree_sitter::Symbol error_token() const noexcept { return at(3); }

private:
    [[nodiscard]] tree_sitter::Symbol at(int i) const noexcept {
        return tree_sitter::Symbol{static_cast<TSSymbol>(packed >> (16 * i))};
    }
};

SymbolTypeMap map_language_types(tree_sitter::LanguageRef language, std::span<const std::string_view> types,
                                 const Affix& affix);
FieldMap map_language_fields(tree_sitter::LanguageRef language, std::span<const std::string_view> fields);
/// Anonymous symbols whose names begin with an ASCII letter.
KeywordSet keyword_set(const tree_sitter::LanguageRef& language);
/// Looks up the four special symbols: two named, one anonymous, and an
/// optional fourth named or else anonymous.
SpecialSymbols special_symbols(const tree_sitter::LanguageRef& language, std::string_view single_line_note,
                               std::string_view multi_line_note, std::string_view opening_brace,
                               std::optional<std::string_view> error_token);

/// The names under which a grammar declares its special symbols.
struct SpecialSymbolNames {
    std::string_view single_line_note;
    std::string_view multi_line_note;
    std::string_view block_open;
    std::optional<std::string_view> unexpected;
};
SpecialSymbols grammar_special_symbols(const tree_sitter::LanguageRef& language, const SpecialSymbolNames& names);
/// The grammar's word-like literal tokens, sorted and unique.
KeywordSet grammar_keywords(const tree_sitter::LanguageRef& language);

struct LanguageTablesOptions {
    std::span<const std::string_view> types;
    std::span<const std::string_view> fields;
    SpecialSymbols special;
    Affix affix;
    /// The token of plain names, which the builder treats apart in error
    /// recovery; by default the first token a grammar declares.
    tree_sitter::Symbol name_token{1};
};

struct LanguageTables {
    LanguageTables(tree_sitter::LanguageRef language, const LanguageTablesOptions& options);

    tree_sitter::LanguageRef language;
    SpecialSymbols special;
    tree_sitter::Symbol name_token;
    KeywordSet keywords;
    SymbolTypeMap symbol_types;
    FieldMap fields;
    std::span<const std::string_view> type_names;
};

} // namespace radude
