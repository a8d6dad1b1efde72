#include "radude/package_manager/iri.hpp"

#include <fmt/format.h>

namespace pelmar_core::iri {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_unreserved(char c) { return is_alpha(c) || is_digit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool is_sub_delim(char c) { return std::string_view("!$&'()*+,;=").find(c) != std::string_view::npos; }

[[noreturn]] void fail(std::string message) { throw PmError("IriParseError", std::move(message)); }

// Decodes one UTF-8 character at s[i]; gives its length and code point, or 0.
std::size_t decode_utf8(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t n;
    if (b < 0x80) { cp = b; return 1; }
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
    return n;
}

bool is_ucschar(char32_t c) {
    return (c >= 0xA0 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFEF) ||
           (c >= 0x10000 && c <= 0xEFFFD && (c & 0xFFFF) <= 0xFFFD);
}
bool is_iprivate(char32_t c) {
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) || (c >= 0x100000 && c <= 0x10FFFD);
}

// Checks the characters of one component from i to the first stop
// character; `extra` are further ASCII characters allowed there.
std::size_t scan(std::string_view s, std::size_t i, std::string_view stops, std::string_view extra, bool private_ok) {
    while (i < s.size() && stops.find(s[i]) == std::string_view::npos) {
        char c = s[i];
        if (c == '%') {
            if (i + 2 >= s.size() || !is_hex(s[i + 1]) || !is_hex(s[i + 2]))
                fail(fmt::format("Invalid IRI percent encoding '{}'", s.substr(i, std::min<std::size_t>(3, s.size() - i))));
            i += 3;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            if (!(is_unreserved(c) || is_sub_delim(c) || extra.find(c) != std::string_view::npos))
                fail(fmt::format("Invalid IRI character '{}'", c));
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t n = decode_utf8(s, i, cp);
        if (n == 0) fail("Invalid IRI: not valid UTF-8");
        if (!(is_ucschar(cp) || (private_ok && is_iprivate(cp))))
            fail(fmt::format("Invalid IRI character '{}'", s.substr(i, n)));
        i += n;
    }
    return i;
}

}  // namespace

Iri parse(std::string_view s) {
    Iri iri;
    iri.text = std::string(s);
    std::size_t i = 0;
    if (s.empty() || !is_alpha(s[0])) fail("No scheme found in an absolute IRI");
    while (i < s.size() && (is_alpha(s[i]) || is_digit(s[i]) || s[i] == '+' || s[i] == '-' || s[i] == '.')) ++i;
    if (i >= s.size() || s[i] != ':') fail("No scheme found in an absolute IRI");
    iri.scheme = {0, i};
    ++i;
    if (s.substr(i, 2) == "//") {
        i += 2;
        std::size_t start = i;
        std::size_t end = s.find_first_of("/?#", i);
        if (end == std::string_view::npos) end = s.size();
        iri.authority = Range{start, end};
        std::string_view authority = s.substr(start, end - start);
        std::size_t at = authority.rfind('@');
        std::size_t host_begin = start;
        if (at != std::string_view::npos) {
            scan(s, start, "@", ":", false);
            iri.userinfo = Range{start, start + at};
            host_begin = start + at + 1;
        }
        std::size_t host_end;
        if (host_begin < end && s[host_begin] == '[') {
            std::size_t close = s.find(']', host_begin);
            if (close == std::string_view::npos || close >= end) fail("Invalid IRI host: unterminated IP literal");
            for (std::size_t k = host_begin + 1; k < close; ++k)
                if (!(is_hex(s[k]) || s[k] == ':' || s[k] == '.' || is_unreserved(s[k]) || is_sub_delim(s[k])))
                    fail(fmt::format("Invalid IRI character '{}'", s[k]));
            host_end = close + 1;
        } else {
            host_end = scan(s, host_begin, ":/?#", "", false);
            if (host_end > end) host_end = end;
        }
        iri.host = Range{host_begin, host_end};
        if (host_end < end) {
            if (s[host_end] != ':') fail(fmt::format("Invalid IRI character '{}'", s[host_end]));
            for (std::size_t k = host_end + 1; k < end; ++k)
                if (!is_digit(s[k])) fail(fmt::format("Invalid port character '{}'", s[k]));
            iri.port = Range{host_end + 1, end};
        }
        i = end;
    }
    std::size_t path_end = scan(s, i, "?#", ":@/", false);
    iri.path = {i, path_end};
    i = path_end;
    if (i < s.size() && s[i] == '?') {
        std::size_t q_end = scan(s, i + 1, "#", ":@/?", true);
        iri.query = Range{i + 1, q_end};
        i = q_end;
    }
    if (i < s.size() && s[i] == '#') {
        std::size_t f_end = scan(s, i + 1, "", ":@/?", false);
        iri.fragment = Range{i + 1, f_end};
        i = f_end;
    }
    if (i != s.size()) fail(fmt::format("Invalid IRI character '{}'", s[i]));
    return iri;
}

std::optional<std::string> parse_error(std::string_view text) {
    try {
        parse(text);
        return std::nullopt;
    } catch (const PmError& e) {
        return std::string(e.what());
    }
}

std::string remove_dot_segments(std::string_view input) {
    std::string in(input), out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) in.erase(0, 3);
        else if (in.rfind("./", 0) == 0) in.erase(0, 2);
        else if (in.rfind("/./", 0) == 0) in.replace(0, 3, "/");
        else if (in == "/.") in = "/";
        else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            auto slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") in.clear();
        else {
            std::size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            if (next == std::string::npos) next = in.size();
            out += in.substr(0, next);
            in.erase(0, next);
        }
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Upper-cases the digits of percent-encodings and decodes those of unreserved characters.
std::string normalize_percent(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && is_hex(text[i + 1]) && is_hex(text[i + 2])) {
            char decoded = static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            if (is_unreserved(decoded)) out += decoded;
            else { out += '%'; out += upper(text[i + 1]); out += upper(text[i + 2]); }
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}
}  // namespace

Iri normalize(const Iri& iri) {
    std::string_view s = iri.text;
    std::string out;
    for (char c : iri.scheme_text()) out += lower(c);
    out += ':';
    if (iri.authority) {
        out += "//";
        if (iri.userinfo) { out += normalize_percent(iri.userinfo->of(s)); out += '@'; }
        std::string host = normalize_percent(iri.host_text());
        for (auto& c : host) c = lower(c);
        out += host;
        if (iri.port) { out += ':'; out += iri.port->of(s); }
    }
    std::string path = normalize_percent(iri.path_text());
    if (iri.authority || (!path.empty() && path[0] == '/')) path = remove_dot_segments(path);
    out += path;
    if (iri.query) { out += '?'; out += normalize_percent(iri.query->of(s)); }
    if (iri.fragment) { out += '#'; out += normalize_percent(iri.fragment->of(s)); }
    return parse(out);
}

}  // namespace pelmar_core::iri
