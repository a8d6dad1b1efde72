// Identifiers, quoting and escapes of the textual notation.

#include "radude/sysml.model/names.hpp"

#include <radude/basic_parser/language_tables.hpp>
#include <radude/grammars/kerml.h>
#include <radude/grammars/sysml.h>

#include <array>

namespace radude::sysml {

namespace {

bool is_letter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

/// The escape text written for `c`, empty when the character has none.
std::string_view escape_of(char c) noexcept {
    switch (c) {
    case '\'': return "\\'";
    case '"': return "\\\"";
    case '\b': return "\\b";
    case '\f': return "\\f";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\\': return "\\\\";
    default: return {};
    }
}

using EscapeTable = std::array<bool, 256>;

constexpr EscapeTable make_table(EscapeMode mode) {
    EscapeTable table{};
    for (unsigned char c : {'\b', '\f', '\t', '\\'}) table[c] = true;
    table[static_cast<unsigned char>(mode == EscapeMode::Name ? '\'' : '"')] = true;
    if (mode != EscapeMode::KeepLineBreaks) table['\n'] = table['\r'] = true;
    return table;
}

constexpr std::array<EscapeTable, 3> tables{make_table(EscapeMode::Name), make_table(EscapeMode::String),
                                            make_table(EscapeMode::KeepLineBreaks)};

const EscapeTable& table_of(EscapeMode mode) noexcept { return tables[static_cast<std::size_t>(mode)]; }

/// The character a valid escape letter stands for.
std::optional<char> unescaped(char c) noexcept {
    switch (c) {
    case '"':
    case '\'':
    case '\\': return c;
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return std::nullopt;
    }
}

}  // namespace

KeywordSet make_keyword_set(std::span<const std::string_view> words) { return KeywordSet(words.begin(), words.end()); }

namespace {
/// The grammar's keyword tokens; their texts live in the grammar's static tables.
KeywordSet grammar_keywords(const TSLanguage* language) {
    auto tokens = radude::keyword_set(tree_sitter::LanguageRef(language));
    return KeywordSet(tokens.begin(), tokens.end());
}
}  // namespace

const KeywordSet& sysml_keywords() {
    static const KeywordSet set = grammar_keywords(tree_sitter_sysml());
    return set;
}

const KeywordSet& kerml_keywords() {
    static const KeywordSet set = grammar_keywords(tree_sitter_kerml());
    return set;
}

const KeywordSet& keywords_of(std::string_view language) {
    return language == "kerml" ? kerml_keywords() : sysml_keywords();
}

bool needs_quotes_sysml(std::string_view name) { return needs_quotes(name, sysml_keywords()); }
bool needs_quotes_kerml(std::string_view name) { return needs_quotes(name, kerml_keywords()); }

bool is_identifier(std::string_view text) noexcept {
    if (text.empty() || !is_letter(text.front())) return false;
    for (char c : text.substr(1))
        if (!is_letter(c) && !is_digit(c)) return false;
    return true;
}

bool needs_quotes(std::string_view name, const KeywordSet& keywords) {
    return !is_identifier(name) || keywords.contains(name);
}

void write_escaped(std::string& out, std::string_view text, EscapeMode mode) {
    const EscapeTable& table = table_of(mode);
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!table[static_cast<unsigned char>(text[i])]) continue;
        out.append(text.substr(run, i - run));
        out.append(escape_of(text[i]));
        run = i + 1;
    }
    out.append(text.substr(run));
}

void write_name(std::string& out, std::string_view name) {
    if (is_identifier(name)) {
        out.append(name);
        return;
    }
    out.push_back('\'');
    write_escaped(out, name, EscapeMode::Name);
    out.push_back('\'');
}

void write_name(std::string& out, std::string_view name, const KeywordSet& keywords) {
    if (!needs_quotes(name, keywords)) {
        out.append(name);
        return;
    }
    out.push_back('\'');
    write_escaped(out, name, EscapeMode::Name);
    out.push_back('\'');
}

std::optional<EscapeFound> find_escape(std::string_view text, EscapeMode mode) noexcept {
    const EscapeTable& table = table_of(mode);
    for (std::size_t i = 0; i < text.size(); ++i)
        if (table[static_cast<unsigned char>(text[i])]) return EscapeFound{i, escape_of(text[i])};
    return std::nullopt;
}

void unescape(std::string& out, std::string_view text, const InvalidEscapeReport& report) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t slash = text.find('\\', pos);
        if (slash == std::string_view::npos || slash + 1 == text.size()) {
            out.append(text.substr(pos));
            return;
        }
        out.append(text.substr(pos, slash - pos));
        if (auto c = unescaped(text[slash + 1])) {
            out.push_back(*c);
        } else {
            if (report) report(slash, text.substr(slash + 1));
            out.append(text.substr(slash, 2));
        }
        pos = slash + 2;
    }
}

std::optional<UnescapeFound> find_unescape(std::string_view text, const InvalidEscapeReport& report) {
    std::size_t pos = 0;
    while (true) {
        std::size_t slash = text.find('\\', pos);
        if (slash == std::string_view::npos || slash + 1 == text.size()) return std::nullopt;
        if (auto c = unescaped(text[slash + 1])) return UnescapeFound{slash, *c};
        if (report) report(slash, text.substr(slash + 1));
        pos = slash + 2;
    }
}

}  // namespace radude::sysml
