#include <algorithm>
#include "radude/basic_parser/language_tables.hpp"

#include <radude/core/contracts.hpp>

#include <limits>

namespace radude {
namespace {

bool starts_with_letter(std::string_view s) {
    return !s.empty() && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

} // namespace

SymbolTypeMap map_language_types(tree_sitter::LanguageRef language, std::span<const std::string_view> types,
                                 const Affix& affix) {
    RADUDE_PRECONDITION(types.size() < std::numeric_limits<std::uint8_t>::max(), "Only up to 255 types are supported!");
    SymbolTypeMap map;
    map.reserve(types.size());
    // Symbol ids run below the symbol count (aliases included) and fit in 16 bits.
    const std::uint32_t count = std::min<std::uint32_t>(language.symbol_count(), 0x10000);
    for (std::uint32_t id = 0; id < count; ++id) {
        const tree_sitter::Symbol symbol{static_cast<TSSymbol>(id)};
        if (language.symbol_type(symbol) != TSSymbolTypeRegular) continue;
        auto name = language.symbol_name(symbol);
        if (!name || !starts_with_letter(*name)) continue;
        std::string_view shortened = *name;
        bool affixed = false;
        if (affix) {
            if (const auto* p = std::get_if<Prefix>(&*affix); p && shortened.starts_with(p->text)) {
                shortened.remove_prefix(p->text.size());
                affixed = true;
            } else if (const auto* s = std::get_if<Suffix>(&*affix); s && shortened.ends_with(s->text)) {
                shortened.remove_suffix(s->text.size());
                affixed = true;
            }
        }
        for (std::size_t i = 0; i < types.size(); ++i) {
            if (types[i] == shortened) {
                map[symbol] = SymbolType{static_cast<std::uint8_t>(i), affixed};
                break;
            }
        }
    }
    return map;
}

FieldMap map_language_fields(tree_sitter::LanguageRef language, std::span<const std::string_view> fields) {
    FieldMap map;
    map.reserve(fields.size());
    for (std::uint32_t id = 0; id <= language.field_count(); ++id) {
        std::optional<std::uint16_t> index;
        if (id != 0) {
            if (auto name = language.field_name_for_id(tree_sitter::FieldId{static_cast<TSFieldId>(id)})) {
                for (std::size_t i = 0; i < fields.size(); ++i) {
                    if (fields[i] == *name) {
                        index = static_cast<std::uint16_t>(i);
                        break;
                    }
                }
            }
        }
        map.push_back(index);
    }
    return map;
}

KeywordSet keyword_set(const tree_sitter::LanguageRef& language) {
    KeywordSet set;
    set.reserve(50);
    // Symbol ids run below the symbol count (aliases included) and fit in 16 bits.
    const std::uint32_t count = std::min<std::uint32_t>(language.symbol_count(), 0x10000);
    for (std::uint32_t id = 0; id < count; ++id) {
        const tree_sitter::Symbol symbol{static_cast<TSSymbol>(id)};
        if (language.symbol_type(symbol) != TSSymbolTypeAnonymous) continue;
        auto name = language.symbol_name(symbol);
        if (name && starts_with_letter(*name)) set.insert(*name);
    }
    return set;
}

SpecialSymbols special_symbols(const tree_sitter::LanguageRef& language, std::string_view single_line_note,
                               std::string_view multi_line_note, std::string_view opening_brace,
                               std::optional<std::string_view> error_token) {
    auto id = [&](std::string_view name, bool named) -> std::uint64_t {
        auto s = language.symbol_for_name(name, named);
        return s ? s->value : 0;
    };
    std::uint64_t fourth = 0xFFFF;
    if (error_token) {
        if (auto s = language.symbol_for_name(*error_token, true)) {
            fourth = s->value;
        } else if (auto a = language.symbol_for_name(*error_token, false)) {
            fourth = a->value;
        }
    }
    SpecialSymbols out;
    out.packed = id(single_line_note, true) | id(multi_line_note, true) << 16 | id(opening_brace, false) << 32 |
                 fourth << 48;
    return out;
}

KeywordSet grammar_keywords(const tree_sitter::LanguageRef& language) { return keyword_set(language); }

SpecialSymbols grammar_special_symbols(const tree_sitter::LanguageRef& language, const SpecialSymbolNames& names) {
    return special_symbols(language, names.single_line_note, names.multi_line_note, names.block_open,
                           names.unexpected);
}

LanguageTables::LanguageTables(tree_sitter::LanguageRef lang, const LanguageTablesOptions& options)
    : language(std::move(lang)),
      special(options.special),
      name_token(options.name_token),
      keywords(keyword_set(language)),
      symbol_types(map_language_types(language, options.types, options.affix)),
      fields(map_language_fields(language, options.fields)),
      type_names(options.types) {}

} // namespace radude
