#include "radude/package_manager/json_reader.hpp"

#include <boost/json/object.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace pelmar_core::json {

namespace {
constexpr int max_depth = 127;

bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Length of the valid UTF-8 sequence starting at s[i], or 0.
std::size_t utf8_length(std::string_view s, std::size_t i) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) { n = 2; cp = b & 0x1F; }
    else if (b >= 0xE0 && b <= 0xEF) { n = 3; cp = b & 0x0F; }
    else if (b >= 0xF0 && b <= 0xF4) { n = 4; cp = b & 0x07; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}
}  // namespace

void Reader::fail(std::string_view message) const {
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i)
        if (text_[i] == '\n') { ++line; line_start = i + 1; }
    throw PmError("JsonError", fmt::format("{} at line {} column {}", message, line, pos_ - line_start));
}

void Reader::skip_ws() {
    while (pos_ < text_.size() && is_ws(text_[pos_])) ++pos_;
}

Next Reader::peek() {
    skip_ws();
    if (pos_ >= text_.size()) return Next::End;
    switch (text_[pos_]) {
    case '{': return Next::Object;
    case '[': return Next::Array;
    case '"': return Next::String;
    case 't': return Next::True;
    case 'f': return Next::False;
    case 'n': return Next::Null;
    case '-': return Next::Number;
    default:
        if (text_[pos_] >= '0' && text_[pos_] <= '9') return Next::Number;
        return Next::Invalid;
    }
}

Next Reader::peek_value() {
    Next next = peek();
    if (next == Next::End) fail("EOF while parsing a value");
    if (next == Next::Invalid) { ++pos_; fail("expected value"); }
    return next;
}

void Reader::enter() {
    if (++depth_ > max_depth) { ++pos_; fail("recursion limit exceeded"); }
}

void Reader::begin_object() {
    if (peek_value() != Next::Object) invalid_type("a map");
    enter();
    ++pos_;
    first_.push_back(true);
}

bool Reader::next_key(std::string& key) {
    skip_ws();
    if (pos_ >= text_.size()) fail("EOF while parsing an object");
    bool first = first_.back();
    if (text_[pos_] == '}') {
        ++pos_;
        --depth_;
        first_.pop_back();
        return false;
    }
    if (!first) {
        if (text_[pos_] != ',') { ++pos_; fail("expected `,` or `}`"); }
        ++pos_;
        skip_ws();
        if (pos_ >= text_.size()) fail("EOF while parsing a value");
        if (text_[pos_] == '}') { ++pos_; fail("trailing comma"); }
    }
    first_.back() = false;
    if (text_[pos_] != '"') { ++pos_; fail("key must be a string"); }
    ++pos_;
    key = parse_string_body();
    skip_ws();
    if (pos_ >= text_.size()) fail("EOF while parsing an object");
    if (text_[pos_] != ':') { ++pos_; fail("expected `:`"); }
    ++pos_;
    return true;
}

void Reader::begin_array() {
    if (peek_value() != Next::Array) invalid_type("a sequence");
    enter();
    ++pos_;
    first_.push_back(true);
}

bool Reader::next_element() {
    skip_ws();
    if (pos_ >= text_.size()) fail("EOF while parsing a list");
    if (text_[pos_] == ']') {
        ++pos_;
        --depth_;
        first_.pop_back();
        return false;
    }
    if (!first_.back()) {
        if (text_[pos_] != ',') { ++pos_; fail("expected `,` or `]`"); }
        ++pos_;
        skip_ws();
        if (pos_ >= text_.size()) fail("EOF while parsing a value");
        if (text_[pos_] == ']') { ++pos_; fail("trailing comma"); }
    }
    first_.back() = false;
    return true;
}

void Reader::end_positional() {
    skip_ws();
    if (pos_ >= text_.size()) fail("EOF while parsing a list");
    if (text_[pos_] == ']') {
        ++pos_;
        --depth_;
        first_.pop_back();
        return;
    }
    if (text_[pos_] == ',') {
        ++pos_;
        skip_ws();
        if (pos_ < text_.size() && text_[pos_] == ']') { ++pos_; fail("trailing comma"); }
    }
    fail("trailing characters");
}

std::string Reader::parse_string_body() {
    std::string out;
    for (;;) {
        if (pos_ >= text_.size()) fail("EOF while parsing a string");
        char c = text_[pos_];
        if (c == '"') { ++pos_; return out; }
        if (static_cast<unsigned char>(c) < 0x20) { ++pos_; fail("control character (\\u0000-\\u001F) found while parsing a string"); }
        if (c == '\\') {
            ++pos_;
            if (pos_ >= text_.size()) fail("EOF while parsing a string");
            char e = text_[pos_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto hex4 = [&]() -> std::uint32_t {
                    std::uint32_t v = 0;
                    for (int k = 0; k < 4; ++k) {
                        if (pos_ >= text_.size()) fail("EOF while parsing a string");
                        char h = text_[pos_];
                        int d = (h >= '0' && h <= '9') ? h - '0' : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                              : (h >= 'A' && h <= 'F') ? h - 'A' + 10 : -1;
                        if (d < 0) { ++pos_; fail("unexpected end of hex escape"); }
                        ++pos_;
                        v = v * 16 + static_cast<std::uint32_t>(d);
                    }
                    return v;
                };
                std::uint32_t cp = hex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (pos_ + 1 >= text_.size() || text_[pos_] != '\\' || text_[pos_ + 1] != 'u')
                        fail("lone leading surrogate in hex escape");
                    pos_ += 2;
                    std::uint32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF) fail("lone leading surrogate in hex escape");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    fail("invalid unicode code point");
                }
                append_utf8(out, cp);
                break;
            }
            default: fail("invalid escape");
            }
            continue;
        }
        std::size_t n = utf8_length(text_, pos_);
        if (n == 0) { ++pos_; fail("invalid unicode code point"); }
        out.append(text_.substr(pos_, n));
        pos_ += n;
    }
}

std::string Reader::read_string(std::string_view expected) {
    if (peek_value() != Next::String) invalid_type(expected);
    ++pos_;
    return parse_string_body();
}

bool Reader::read_bool(std::string_view expected) {
    Next next = peek_value();
    if (next == Next::True) { parse_ident("true"); return true; }
    if (next == Next::False) { parse_ident("false"); return false; }
    invalid_type(expected);
}

bool Reader::read_null() {
    if (peek_value() != Next::Null) return false;
    parse_ident("null");
    return true;
}

void Reader::parse_ident(std::string_view word) {
    for (char c : word) {
        if (pos_ >= text_.size()) fail("EOF while parsing a value");
        if (text_[pos_] != c) { ++pos_; fail("expected ident"); }
        ++pos_;
    }
}

boost::json::value Reader::parse_number() {
    std::size_t start = pos_;
    bool negative = false, is_float = false;
    if (text_[pos_] == '-') { negative = true; ++pos_; }
    auto digit = [&] { return pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9'; };
    if (!digit()) { if (pos_ < text_.size()) ++pos_; fail("invalid number"); }
    if (text_[pos_] == '0') {
        ++pos_;
        if (digit()) { ++pos_; fail("invalid number"); }
    } else {
        while (digit()) ++pos_;
    }
    if (pos_ < text_.size() && text_[pos_] == '.') {
        is_float = true;
        ++pos_;
        if (!digit()) { if (pos_ < text_.size()) ++pos_; fail("invalid number"); }
        while (digit()) ++pos_;
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
        is_float = true;
        ++pos_;
        if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
        if (!digit()) { if (pos_ < text_.size()) ++pos_; fail("invalid number"); }
        while (digit()) ++pos_;
    }
    std::string_view num = text_.substr(start, pos_ - start);
    if (!is_float) {
        if (negative) {
            std::int64_t v;
            auto r = std::from_chars(num.data(), num.data() + num.size(), v);
            if (r.ec == std::errc()) return v;
        } else {
            std::uint64_t v;
            auto r = std::from_chars(num.data(), num.data() + num.size(), v);
            if (r.ec == std::errc()) return v;
        }
    }
    double d = 0;
    auto r = std::from_chars(num.data(), num.data() + num.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is out of range.
        bool big_exponent = num.find_first_of("eE") != std::string_view::npos &&
                            num.find("e-") == std::string_view::npos && num.find("E-") == std::string_view::npos;
        if (big_exponent || !is_float) fail("number out of range");
        return negative ? -0.0 : 0.0;
    }
    if (!std::isfinite(d)) fail("number out of range");
    return d;
}

void Reader::skip_value() { (void)read_value(); }

boost::json::value Reader::read_value() {
    switch (peek_value()) {
    case Next::Object: {
        enter();
        ++pos_;
        first_.push_back(true);
        boost::json::object object;
        std::string key;
        while (next_key(key)) object[key] = read_value();
        return object;
    }
    case Next::Array: {
        enter();
        ++pos_;
        first_.push_back(true);
        boost::json::array array;
        while (next_element()) array.push_back(read_value());
        return array;
    }
    case Next::String: ++pos_; return boost::json::value(parse_string_body());
    case Next::True: parse_ident("true"); return true;
    case Next::False: parse_ident("false"); return false;
    case Next::Null: parse_ident("null"); return nullptr;
    case Next::Number: return parse_number();
    default: internal_error("peek_value gives a value kind");
    }
}

std::string Reader::describe_next() {
    switch (peek_value()) {
    case Next::Object: ++pos_; return "map";
    case Next::Array: ++pos_; return "sequence";
    case Next::String: ++pos_; return "string \"" + parse_string_body() + "\"";
    case Next::True: parse_ident("true"); return "boolean `true`";
    case Next::False: parse_ident("false"); return "boolean `false`";
    case Next::Null: parse_ident("null"); return "null";
    case Next::Number: {
        auto v = parse_number();
        if (v.is_uint64()) return fmt::format("integer `{}`", v.as_uint64());
        if (v.is_int64()) return fmt::format("integer `{}`", v.as_int64());
        return fmt::format("floating point `{}`", v.as_double());
    }
    default: internal_error("peek_value gives a value kind");
    }
}

void Reader::invalid_type(std::string_view expected) {
    std::string found = describe_next();
    fail(fmt::format("invalid type: {}, expected {}", found, expected));
}

void Reader::expect_end() {
    skip_ws();
    if (pos_ < text_.size()) { ++pos_; fail("trailing characters"); }
}

int Fields::match(Reader& reader, std::string_view key) {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == key) {
            if (seen_[i]) reader.fail(fmt::format("duplicate field `{}`", key));
            seen_[i] = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Fields::require(Reader& reader, std::initializer_list<int> required) const {
    for (int i : required)
        if (!seen_[i]) reader.fail(fmt::format("missing field `{}`", names_[i]));
}

void invalid_length(Reader& reader, std::size_t found, std::string_view expected) {
    reader.fail(fmt::format("invalid length {}, expected {}", found, expected));
}

}  // namespace pelmar_core::json
