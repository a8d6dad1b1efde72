#include "radude/package_manager/spdx.hpp"

#include <fmt/format.h>

#include <vector>

namespace pelmar_core::spdx {

namespace {
bool id_char(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == ':'; }

struct Parser {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    std::optional<std::string> error;

    bool is(std::string_view word) const { return at < tokens.size() && tokens[at] == word; }
    bool is_operator() const { return is("AND") || is("OR") || is("WITH") || is("and") || is("or") || is("with"); }

    bool license() {
        if (at >= tokens.size()) return fail("unexpected end of expression, expected a license identifier");
        const std::string& t = tokens[at];
        if (t == "(" || t == ")" || is_operator()) return fail(fmt::format("unexpected `{}`, expected a license identifier", t));
        std::string_view id = t;
        if (id.back() == '+') id.remove_suffix(1);
        if (id.empty()) return fail("empty license identifier");
        for (char c : id)
            if (!id_char(c)) return fail(fmt::format("invalid character `{}` in license identifier `{}`", c, t));
        ++at;
        return true;
    }
    bool term() {
        if (is("(")) {
            ++at;
            if (!expression()) return false;
            if (!is(")")) return fail("missing closing parenthesis");
            ++at;
            return true;
        }
        if (!license()) return false;
        if (is("WITH") || is("with")) {
            ++at;
            return license();
        }
        return true;
    }
    bool expression() {
        if (!term()) return false;
        while (is("AND") || is("OR") || is("and") || is("or")) {
            ++at;
            if (!term()) return false;
        }
        return true;
    }
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
};
}  // namespace

std::optional<std::string> expression_error(std::string_view text) {
    Parser parser;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '(' || c == ')') {
            if (!current.empty()) parser.tokens.push_back(std::move(current));
            current.clear();
            if (c == '(' || c == ')') parser.tokens.emplace_back(1, c);
        } else {
            current += c;
        }
    }
    if (!current.empty()) parser.tokens.push_back(current);
    if (parser.tokens.empty()) return std::string("empty license expression");
    if (!parser.expression()) return parser.error;
    if (parser.at != parser.tokens.size()) return fmt::format("unexpected `{}` after a complete expression", parser.tokens[parser.at]);
    return std::nullopt;
}

}  // namespace pelmar_core::spdx
