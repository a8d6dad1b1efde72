#include "radude/package_manager/semver.hpp"

namespace pelmar_core {

namespace {
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_char(char c) { return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-'; }
}  // namespace

std::optional<std::string> semver_error(std::string_view text) {
    std::size_t i = 0;
    const char* names[] = {"major", "minor", "patch"};
    for (int part = 0; part < 3; ++part) {
        if (part > 0) {
            if (i >= text.size()) return std::string("unexpected end of input while parsing ") + names[part] + " version number";
            if (text[i] != '.') return "unexpected character '" + std::string(1, text[i]) + "' after " + names[part - 1] + " version number";
            ++i;
        }
        if (i >= text.size()) return std::string("unexpected end of input while parsing ") + names[part] + " version number";
        if (!is_digit(text[i])) return "unexpected character '" + std::string(1, text[i]) + "' while parsing " + names[part] + " version number";
        std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        if (i - start > 1 && text[start] == '0') return std::string("invalid leading zero in ") + names[part] + " version number";
    }
    auto identifiers = [&](bool pre) -> std::optional<std::string> {
        const char* what = pre ? "pre-release identifier" : "build metadata";
        for (;;) {
            std::size_t start = i;
            while (i < text.size() && is_ident_char(text[i])) ++i;
            if (i == start) return std::string("empty identifier segment in ") + what;
            std::string_view id = text.substr(start, i - start);
            if (pre && id.size() > 1 && id[0] == '0' && id.find_first_not_of("0123456789") == std::string_view::npos)
                return "invalid leading zero in pre-release identifier";
            if (i < text.size() && text[i] == '.') { ++i; continue; }
            return std::nullopt;
        }
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
        if (auto e = identifiers(true)) return e;
    }
    if (i < text.size() && text[i] == '+') {
        ++i;
        if (auto e = identifiers(false)) return e;
    }
    if (i < text.size()) return "unexpected character '" + std::string(1, text[i]) + "' after patch version number";
    return std::nullopt;
}

}  // namespace pelmar_core
