#include "radude/package_manager/symbol_lexer.hpp"

#include <unicode/uchar.h>

namespace pelmar_core::symbols::lex {

namespace {

constexpr std::string_view unexpected_message = "expected a block of symbols, found none";

// Decodes the UTF-8 character at `i`; false when the byte there begins none.
bool decode(std::string_view text, std::size_t i, char32_t& cp, std::size_t& length) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b = byte(i);
    std::size_t n;
    char32_t value;
    if (b < 0x80) { cp = b; length = 1; return true; }
    if ((b & 0xE0) == 0xC0) { n = 2; value = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { n = 3; value = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { n = 4; value = b & 0x07; }
    else return false;
    if (i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    cp = value;
    length = n;
    return true;
}

bool is_boundary(std::string_view text, std::size_t i) {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

bool is_id_start(char32_t c) {
    if (c < 0x80) return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_START);
}

bool is_id_continue(char32_t c) {
    if (c < 0x80) return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_XID_CONTINUE);
}

// Characters that end a run of symbol characters.
bool is_run_stopper(char32_t c) {
    switch (c) {
    case '"': case '\'': case ',': case ';': case '[': case ']': case '{': case '}': return true;
    default: break;
    }
    if (is_white_space(c)) return true;
    if (u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC)) return true;
    auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// The end of a run of characters accepted by `accept`, from `i`.
template <class Accept>
std::size_t run_end(std::string_view text, std::size_t i, Accept accept) {
    while (i < text.size()) {
        char32_t c;
        std::size_t n;
        if (!decode(text, i, c, n) || !accept(c)) break;
        i += n;
    }
    return i;
}

// The position after the first `close` from `from` that does not follow a
// backslash; npos when there is none.
std::size_t find_unescaped(std::string_view text, std::size_t from, std::string_view close) {
    for (auto p = text.find(close, from); p != std::string_view::npos; p = text.find(close, p + 1))
        if (text[p - 1] != '\\') return p + close.size();
    return std::string_view::npos;
}

}  // namespace

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_start(std::string_view text) {
    return text.substr(run_end(text, 0, is_white_space));
}

std::string_view trim_end(std::string_view text) {
    // Walk forward and remember where the last non-white-space character ends.
    std::size_t keep = 0, i = 0;
    while (i < text.size()) {
        char32_t c;
        std::size_t n;
        if (!decode(text, i, c, n)) { n = 1; c = 0xFFFD; }
        i += n;
        if (!is_white_space(c)) keep = i;
    }
    return text.substr(0, keep);
}

const char* token_name(Token token) {
    static const char* const names[] = {"Space",     "UserKeywordStart", "BraceOpen",  "BraceClose",  "Semicolon", "Comma",
                                        "OtherIdentifier", "BlockComment", "LineComment", "String", "Quoted", "OpenParen",
                                        "CloseParen", "OpenSquare", "CloseSquare", "DoubleColon", "LT", "GT", "Equals", "Period",
                                        "OtherSymbol"};
    return names[static_cast<std::size_t>(token)];
}

std::string LexError::message() const {
    switch (kind) {
    case Kind::Unterminated: return "unterminated `" + text + "`";
    case Kind::Unexpected: return text;
    case Kind::Unknown: break;
    }
    return "unknown parsing error";
}

LexItem SymbolLexer::next() {
    start_ = end_;
    LexItem item;
    item.start = start_;
    auto token = [&](Token kind, std::size_t end) {
        end_ = end;
        item.kind = LexItem::Kind::Token;
        item.token = kind;
        item.end = end;
        return item;
    };
    auto error = [&](LexError::Kind kind, std::string text, std::size_t end) {
        end_ = end;
        item.kind = LexItem::Kind::Error;
        item.error = LexError{kind, std::move(text)};
        item.end = end;
        return item;
    };
    if (start_ >= text_.size()) {
        item.end = start_;
        return item;
    }
    const std::size_t i = start_;
    char32_t c;
    std::size_t length;
    if (!decode(text_, i, c, length)) {
        std::size_t end = i + 1;
        while (!is_boundary(text_, end)) ++end;
        return error(LexError::Kind::Unknown, {}, end);
    }
    switch (c) {
    case '#': return token(Token::UserKeywordStart, i + 1);
    case '{': return token(Token::BraceOpen, i + 1);
    case '}': return token(Token::BraceClose, i + 1);
    case ';': return token(Token::Semicolon, i + 1);
    case ',': return token(Token::Comma, i + 1);
    case '(': return token(Token::OpenParen, i + 1);
    case ')': return token(Token::CloseParen, i + 1);
    case '[': return token(Token::OpenSquare, i + 1);
    case ']': return token(Token::CloseSquare, i + 1);
    case '"': {
        auto end = find_unescaped(text_, i + 1, "\"");
        if (end == std::string_view::npos) return error(LexError::Kind::Unterminated, "\"", i + 1);
        return token(Token::String, end);
    }
    case '\'': {
        auto end = find_unescaped(text_, i + 1, "'");
        if (end == std::string_view::npos) return error(LexError::Kind::Unterminated, "'", i + 1);
        return token(Token::Quoted, end);
    }
    case '/': {
        auto rest = text_.substr(i);
        std::size_t opener = rest.starts_with("//*") ? 3 : rest.starts_with("/*") ? 2 : 0;
        if (opener != 0) {
            auto end = find_unescaped(text_, i + opener, "*/");
            if (end == std::string_view::npos) return error(LexError::Kind::Unterminated, "/*", i + opener);
            return token(Token::BlockComment, end);
        }
        if (rest.starts_with("//")) {
            auto newline = text_.find('\n', i + 2);
            return token(Token::LineComment, newline == std::string_view::npos ? text_.size() : newline + 1);
        }
        break;
    }
    default: break;
    }
    if (is_white_space(c)) return token(Token::Space, run_end(text_, i, is_white_space));
    if (c >= '0' && c <= '9') return token(Token::OtherIdentifier, run_end(text_, i, [](char32_t d) { return d >= '0' && d <= '9'; }));
    if (is_id_start(c)) return token(Token::OtherIdentifier, run_end(text_, i + length, is_id_continue));

    // A run of symbol characters: up to the first run stopper, cut before a
    // comment opener; only some first characters keep the run.
    const std::size_t rest = i + length;
    std::size_t stop = run_end(text_, rest, [](char32_t d) { return !is_run_stopper(d); });
    if (stop >= text_.size()) return error(LexError::Kind::Unexpected, std::string(unexpected_message), rest);
    auto run = text_.substr(rest, stop - rest);
    run = run.substr(0, run.find("//"));
    run = run.substr(0, run.find("/*"));
    switch (c) {
    case '<': return token(Token::LT, rest);
    case '=': return token(Token::Equals, rest);
    case '>': return token(Token::GT, rest);
    case '.': return token(Token::Period, rest);
    case ':':
        if (rest < text_.size() && text_[rest] == ':') return token(Token::DoubleColon, rest + 1);
        break;
    default: break;
    }
    return token(Token::OtherSymbol, rest + run.size());
}

}  // namespace pelmar_core::symbols::lex
