// The top-level symbol scan: statements from the lexer's tokens, then the
// short name and name each statement declares, read with a keyword table.
#include <fmt/format.h>

#include <optional>
#include <stdexcept>

#include "radude/package_manager/symbols.hpp"

namespace pelmar_core::symbols {

namespace {

using lex::Token;

// The failure of one scan step; placed in the text by `place_failure`.
struct ParseFailure {
    std::optional<std::size_t> offset;
    std::string message;
};

[[noreturn]] void fail(std::optional<std::size_t> offset, std::string message) {
    throw ParseFailure{offset, std::move(message)};
}

// 1-based line and byte column of an offset; columns count bytes.
std::pair<std::uint32_t, std::uint32_t> line_and_byte(std::string_view text, std::size_t offset) {
    std::uint32_t line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    return {line, static_cast<std::uint32_t>(offset - line_start + 1)};
}

PmError syntax_error(std::string_view text, std::size_t offset, const lex::LexError& error) {
    auto [line, byte] = line_and_byte(text, offset);
    PmError e("SymbolExtractionError::Syntax", fmt::format("syntax error at line {}, byte {}:\n{}", line, byte, error.message()));
    e.with("line", std::to_string(line)).with("byte", std::to_string(byte));
    return e;
}

PmError place_failure(std::string_view text, const Statement& statement, const ParseFailure& failure) {
    std::string context;
    std::size_t first_visible = 0;
    if (!statement.empty()) {
        auto head = lex::trim_start(statement.front().text);
        first_visible = statement.front().start + (statement.front().text.size() - head.size());
        context = head;
        for (std::size_t i = 1; i < statement.size(); ++i) context += statement[i].text;
    }
    context = std::string(lex::trim_end(context));
    auto [line, byte] = line_and_byte(text, failure.offset.value_or(first_visible));
    PmError e("SymbolExtractionError::Parse", fmt::format("error at line {}, byte {}:\n`{}`: {}", line, byte, context, failure.message));
    e.with("line", std::to_string(line)).with("byte", std::to_string(byte)).with("context", context).with("message", failure.message);
    return e;
}

// A cursor over the tokens of one statement.
class Cursor {
public:
    explicit Cursor(const Statement& tokens) : tokens_(tokens) {}
    const SpannedToken* peek() const { return pos_ < tokens_.size() ? &tokens_[pos_] : nullptr; }
    const SpannedToken* next() { return pos_ < tokens_.size() ? &tokens_[pos_++] : nullptr; }
    void skip_spaces() {
        while (pos_ < tokens_.size() && tokens_[pos_].kind == Token::Space) ++pos_;
    }

private:
    const Statement& tokens_;
    std::size_t pos_ = 0;
};

std::string parse_name_component(Cursor& cursor) {
    auto token = cursor.next();
    if (!token) fail(std::nullopt, "empty name");
    if (token->kind == Token::OtherIdentifier) return token->text;
    if (token->kind == Token::Quoted) {
        auto first = token->text.find_first_not_of('\'');
        if (first == std::string::npos) return {};
        auto last = token->text.find_last_not_of('\'');
        return token->text.substr(first, last - first + 1);
    }
    fail(token->start, fmt::format("invalid token of type {}, expected a name component: `{}`", lex::token_name(token->kind), token->text));
}

std::vector<std::string> parse_qualified_name(Cursor& cursor) {
    std::vector<std::string> segments{parse_name_component(cursor)};
    while (auto token = cursor.peek()) {
        if (token->kind != Token::DoubleColon && token->kind != Token::Period) break;
        cursor.next();
        segments.push_back(parse_name_component(cursor));
    }
    return segments;
}

void skip_reference_list(Cursor& cursor) {
    for (;;) {
        parse_qualified_name(cursor);
        cursor.skip_spaces();
        auto token = cursor.peek();
        if (!token || token->kind != Token::Comma) return;
        cursor.next();
        cursor.skip_spaces();
    }
}

void skip_group(Cursor& cursor, Token open, Token close) {
    std::int32_t depth = 0;
    while (auto token = cursor.next()) {
        if (token->kind == open) ++depth;
        else if (token->kind == close && --depth == 0) return;
    }
    fail(std::nullopt, fmt::format("unmatched {}", lex::token_name(open)));
}

// "[\"a\", \"b\"]" with quotes and backslashes escaped.
std::string segment_list(const std::vector<std::string>& segments) {
    std::string out = "[";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i) out += ", ";
        out += '"';
        for (char c : segments[i]) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "]";
}

// Applies a keyword's class after the keyword was taken; false ends the statement.
bool apply_class(Cursor& cursor, std::uint8_t cls) {
    switch (static_cast<KeywordClass>(cls)) {
    case KeywordClass::Skip: return true;
    case KeywordClass::References:
        cursor.skip_spaces();
        skip_reference_list(cursor);
        return true;
    case KeywordClass::MultiplicityReferences:
        cursor.skip_spaces();
        if (auto token = cursor.peek(); token && token->kind == Token::OpenSquare) {
            skip_group(cursor, Token::OpenSquare, Token::CloseSquare);
            cursor.skip_spaces();
        }
        skip_reference_list(cursor);
        return true;
    case KeywordClass::EndOfDeclaration: return false;
    }
    return false;
}

// Reads one statement; appends its short name, then its name.
void scan_statement(const Statement& statement, const SymbolKeywordTable& table, std::vector<std::string>& out) {
    std::optional<std::string> name, short_name;
    Cursor cursor(statement);
    cursor.skip_spaces();
    bool reading = true;
    while (reading) {
        auto token = cursor.peek();
        if (!token) break;
        switch (token->kind) {
        case Token::Space:
        case Token::BlockComment:
        case Token::LineComment: cursor.next(); break;
        case Token::UserKeywordStart:
            cursor.next();
            parse_qualified_name(cursor);
            break;
        case Token::OpenParen: skip_group(cursor, Token::OpenParen, Token::CloseParen); break;
        case Token::OpenSquare: skip_group(cursor, Token::OpenSquare, Token::CloseSquare); break;
        case Token::OtherIdentifier:
        case Token::Quoted: {
            if (auto keyword = table.find(token->text); keyword != table.end()) {
                cursor.next();
                reading = apply_class(cursor, keyword->second);
                break;
            }
            auto at = token->start;
            auto segments = parse_qualified_name(cursor);
            if (segments.size() > 1) fail(std::nullopt, "#warn: got an unexpected reference: " + segment_list(segments));
            if (name) fail(at, fmt::format("unknown name `{}`", segments.front()));
            name = segments.front();
            break;
        }
        case Token::OtherSymbol: {
            auto keyword = table.find(token->text);
            if (keyword == table.end()) fail(token->start, fmt::format("unexpected unknown symbol `{}`", token->text));
            cursor.next();
            reading = apply_class(cursor, keyword->second);
            break;
        }
        case Token::LT: {
            auto at = token->start;
            cursor.next();
            auto component = parse_name_component(cursor);
            if (short_name) fail(at, fmt::format("unknown name `{}`", component));
            auto close = cursor.next();
            if (!close) fail(at, "unclosed short-name `<`");
            if (close->kind != Token::GT)
                fail(at, fmt::format("expected `>` to close short-name, found `{}` of type {}", close->text, lex::token_name(close->kind)));
            short_name = component;
            break;
        }
        case Token::Equals: reading = false; break;
        case Token::Comma: fail(token->start, "unexpected comma (`,`)");
        case Token::String: fail(token->start, "unexpected string");
        case Token::CloseParen: fail(token->start, "unexpected `)`");
        case Token::CloseSquare: fail(token->start, "unexpected `]`");
        case Token::DoubleColon: fail(token->start, "unexpected `::`");
        case Token::Period: fail(token->start, "unexpected period (`.`)");
        case Token::GT: fail(token->start, "unexpected `>` outside a short-name");
        case Token::BraceOpen:
        case Token::BraceClose:
        case Token::Semicolon: throw std::logic_error("BUG: statement holds a brace or semicolon token");
        }
    }
    if (short_name) out.push_back(std::move(*short_name));
    if (name) out.push_back(std::move(*name));
}

bool on_boundary(std::string_view text, std::size_t i) {
    return i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
}

}  // namespace

std::vector<Statement> split_statements(std::string_view text) {
    std::int32_t depth = 0;
    Statement current;
    std::vector<Statement> statements;
    auto finish = [&](bool keep) {
        if (keep) statements.push_back(std::move(current));
        current = Statement{};
    };
    lex::SymbolLexer lexer(text);
    for (;;) {
        auto item = lexer.next();
        if (item.kind == lex::LexItem::Kind::End) break;
        if (item.start > item.end || item.end > text.size() || !on_boundary(text, item.start) || !on_boundary(text, item.end))
            throw PmError("SymbolExtractionError::TokenRange", "unable to get token range");
        if (item.kind == lex::LexItem::Kind::Error) throw syntax_error(text, item.start, item.error);
        SpannedToken token{std::string(text.substr(item.start, item.end - item.start)), item.token, item.start, item.end};
        switch (item.token) {
        case Token::BraceOpen:
            finish(depth == 0);
            ++depth;
            break;
        case Token::BraceClose:
            if (!current.empty()) finish(depth == 0);
            --depth;
            break;
        case Token::Semicolon: finish(depth == 0); break;
        case Token::BlockComment:
        case Token::LineComment:
            current.push_back(std::move(token));
            finish(depth == 0);
            break;
        default: current.push_back(std::move(token)); break;
        }
    }
    if (depth != 0) {
        PmError e("SymbolExtractionError::MissingBodyDelimiter",
                  fmt::format("missing body delimiter:\nbrace `{{}}` nesting depth is {} (should be 0) at the end of file", depth));
        e.with("depth", std::to_string(depth));
        throw e;
    }
    statements.push_back(std::move(current));
    return statements;
}

std::vector<std::string> top_level_symbols(std::string_view text, std::vector<Statement> statements, const SymbolKeywordTable& table) {
    std::vector<std::string> out;
    for (auto& statement : statements) {
        bool blank = true;
        for (auto& token : statement) blank = blank && token.kind == Token::Space;
        if (blank) continue;
        try {
            scan_statement(statement, table, out);
        } catch (const ParseFailure& failure) {
            throw place_failure(text, statement, failure);
        }
    }
    return out;
}

}  // namespace pelmar_core::symbols
