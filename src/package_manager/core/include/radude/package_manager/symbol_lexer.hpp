#pragma once
// A coarse lexer over SysML and KerML text for the top-level symbol scan.
// It knows no keywords (every word is an `OtherIdentifier`), does not parse
// literals, and drops nothing: white space and comments are tokens too, so
// the token texts laid end to end give back the text. Positions are byte
// offsets into the UTF-8 text; every token starts and ends on a character
// boundary.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelmar_core::symbols::lex {

enum class Token : std::uint8_t {
    Space,
    UserKeywordStart,
    BraceOpen,
    BraceClose,
    Semicolon,
    Comma,
    OtherIdentifier,
    BlockComment,
    LineComment,
    String,
    Quoted,
    OpenParen,
    CloseParen,
    OpenSquare,
    CloseSquare,
    DoubleColon,
    LT,
    GT,
    Equals,
    Period,
    OtherSymbol,
};

// The variant name ("OpenParen"), used in messages.
const char* token_name(Token token);

struct LexError {
    enum class Kind { Unterminated, Unexpected, Unknown } kind;
    std::string text;  // the unclosed opener, or the fixed message
    // "unterminated `{}`", "{}" or "unknown parsing error".
    std::string message() const;
};

struct LexItem {
    enum class Kind { End, Token, Error } kind = Kind::End;
    Token token = Token::Space;
    LexError error{LexError::Kind::Unknown, {}};
    std::size_t start = 0, end = 0;
};

class SymbolLexer {
public:
    explicit SymbolLexer(std::string_view text) : text_(text) {}
    // The next token or error after the previous one; `End` once the whole
    // text has been read. After an error lexing continues at its end.
    LexItem next();

private:
    std::string_view text_;
    std::size_t start_ = 0, end_ = 0;
};

// Character classes (Unicode properties) shared with the scan.
bool is_white_space(char32_t c);
// Trims the white-space characters of `is_white_space` from the front and
// the back of a text.
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

}  // namespace pelmar_core::symbols::lex
