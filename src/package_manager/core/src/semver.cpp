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

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <charconv>

namespace pelmar_core {

namespace {
std::vector<std::string> split(std::string_view text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        auto at = text.find(sep, start);
        out.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + 1;
    }
}
bool numeric(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }
std::uint64_t number(std::string_view s) {
    std::uint64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) throw PmError("SemVerParse", fmt::format("value `{}` is out of range", s));
    return v;
}
int compare_pre(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty() != b.empty()) return a.empty() ? 1 : -1;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        bool na = numeric(a[i]), nb = numeric(b[i]);
        if (na && nb) {
            auto x = number(a[i]), y = number(b[i]);
            if (x != y) return x < y ? -1 : 1;
        } else if (na != nb) {
            return na ? -1 : 1;
        } else if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}
}  // namespace

Version Version::parse(std::string_view text) {
    if (auto error = semver_error(text)) throw PmError("SemVerParse", *error);
    Version v;
    auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        v.build = std::string(text.substr(plus + 1));
        text = text.substr(0, plus);
    }
    auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        v.pre = split(text.substr(dash + 1), '.');
        text = text.substr(0, dash);
    }
    auto parts = split(text, '.');
    v.major = number(parts[0]);
    v.minor = number(parts[1]);
    v.patch = number(parts[2]);
    return v;
}

std::string Version::text() const {
    std::string out = fmt::format("{}.{}.{}", major, minor, patch);
    if (!pre.empty()) out += "-" + fmt::format("{}", fmt::join(pre, "."));
    if (!build.empty()) out += "+" + build;
    return out;
}

int Version::compare(const Version& o) const {
    if (major != o.major) return major < o.major ? -1 : 1;
    if (minor != o.minor) return minor < o.minor ? -1 : 1;
    if (patch != o.patch) return patch < o.patch ? -1 : 1;
    if (int c = compare_pre(pre, o.pre)) return c;
    if (build != o.build) return build < o.build ? -1 : 1;
    return 0;
}

VersionReq VersionReq::parse(std::string_view text) {
    VersionReq req;
    auto fail = [&](const std::string& why) -> PmError { return PmError("VersionReqError", why); };
    for (auto piece : split(text, ',')) {
        std::string_view s = piece;
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
        if (s.empty()) throw fail("unexpected end of input while parsing major version number");
        Comparator c{Comparator::Op::Caret};
        if (s.rfind(">=", 0) == 0) { c.op = Comparator::Op::GreaterEq; s.remove_prefix(2); }
        else if (s.rfind("<=", 0) == 0) { c.op = Comparator::Op::LessEq; s.remove_prefix(2); }
        else if (s[0] == '>') { c.op = Comparator::Op::Greater; s.remove_prefix(1); }
        else if (s[0] == '<') { c.op = Comparator::Op::Less; s.remove_prefix(1); }
        else if (s[0] == '=') { c.op = Comparator::Op::Exact; s.remove_prefix(1); }
        else if (s[0] == '~') { c.op = Comparator::Op::Tilde; s.remove_prefix(1); }
        else if (s[0] == '^') { c.op = Comparator::Op::Caret; s.remove_prefix(1); }
        while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
        if (s == "*" || s == "x" || s == "X") {
            c.op = Comparator::Op::Wildcard;
            c.major = 0;
            req.comparators.push_back(c);
            continue;
        }
        std::string_view core = s;
        auto dash = core.find('-');
        if (dash != std::string_view::npos) {
            c.pre = split(core.substr(dash + 1), '.');
            core = core.substr(0, dash);
        }
        auto parts = split(core, '.');
        if (parts.size() > 3) throw fail(fmt::format("unexpected character '.' after patch version number"));
        auto wild = [](const std::string& p) { return p == "*" || p == "x" || p == "X"; };
        if (!numeric(parts[0])) throw fail(fmt::format("unexpected character in version requirement `{}`", std::string(s)));
        c.major = number(parts[0]);
        if (parts.size() > 1) {
            if (wild(parts[1])) { if (c.op == Comparator::Op::Caret) c.op = Comparator::Op::Wildcard; }
            else if (numeric(parts[1])) c.minor = number(parts[1]);
            else throw fail(fmt::format("unexpected character in version requirement `{}`", std::string(s)));
        }
        if (parts.size() > 2 && c.minor) {
            if (wild(parts[2])) { if (c.op == Comparator::Op::Caret) c.op = Comparator::Op::Wildcard; }
            else if (numeric(parts[2])) c.patch = number(parts[2]);
            else throw fail(fmt::format("unexpected character in version requirement `{}`", std::string(s)));
        }
        req.comparators.push_back(c);
    }
    return req;
}

namespace {
bool matches_one(const VersionReq::Comparator& c, const Version& v) {
    using Op = VersionReq::Comparator::Op;
    Version lower;
    lower.major = c.major;
    lower.minor = c.minor.value_or(0);
    lower.patch = c.patch.value_or(0);
    lower.pre = c.pre;
    auto cmp = [&](const Version& a, const Version& b) {
        Version x = a, y = b;
        x.build.clear();
        y.build.clear();
        return x.compare(y);
    };
    auto upper_by = [&](int level) {
        Version u;
        if (level == 0) u.major = c.major + 1;
        else if (level == 1) { u.major = c.major; u.minor = c.minor.value_or(0) + 1; }
        else { u.major = c.major; u.minor = c.minor.value_or(0); u.patch = c.patch.value_or(0) + 1; }
        u.pre = {"0"};
        return u;
    };
    switch (c.op) {
    case Op::Wildcard:
        if (!c.minor && c.major == 0 && v.major == 0) return true;
        if (!c.minor) return c.major == 0 ? true : v.major == c.major;
        return v.major == c.major && v.minor == *c.minor;
    case Op::Exact:
        if (!c.minor) return v.major == c.major;
        if (!c.patch) return v.major == c.major && v.minor == *c.minor;
        return cmp(v, lower) == 0;
    case Op::Greater:
        if (!c.minor) return v.major > c.major;
        if (!c.patch) return v.major > c.major || (v.major == c.major && v.minor > *c.minor);
        return cmp(v, lower) > 0;
    case Op::GreaterEq: return cmp(v, lower) >= 0;
    case Op::Less: return cmp(v, lower) < 0;
    case Op::LessEq:
        if (!c.minor) return v.major <= c.major;
        if (!c.patch) return v.major < c.major || (v.major == c.major && v.minor <= *c.minor);
        return cmp(v, lower) <= 0;
    case Op::Tilde:
        return cmp(v, lower) >= 0 && cmp(v, upper_by(c.minor ? 1 : 0)) < 0;
    case Op::Caret: {
        if (cmp(v, lower) < 0) return false;
        int level = c.major > 0 || !c.minor ? 0 : (*c.minor > 0 || !c.patch ? 1 : 2);
        return cmp(v, upper_by(level)) < 0;
    }
    }
    return false;
}
}  // namespace

bool VersionReq::matches(const Version& v) const {
    for (auto& c : comparators)
        if (!matches_one(c, v)) return false;
    if (v.pre.empty()) return true;
    for (auto& c : comparators)
        if (!c.pre.empty() && c.major == v.major && c.minor == v.minor && c.patch == v.patch) return true;
    return false;
}

std::string VersionReq::text() const {
    std::vector<std::string> parts;
    for (auto& c : comparators) {
        using Op = Comparator::Op;
        if (c.op == Op::Wildcard) {
            parts.push_back(!c.minor && c.major == 0 ? "*" : !c.minor ? fmt::format("{}.*", c.major) : fmt::format("{}.{}.*", c.major, *c.minor));
            continue;
        }
        const char* op = c.op == Op::Exact ? "=" : c.op == Op::Greater ? ">" : c.op == Op::GreaterEq ? ">=" : c.op == Op::Less ? "<"
                       : c.op == Op::LessEq ? "<=" : c.op == Op::Tilde ? "~" : "^";
        std::string v = std::to_string(c.major);
        if (c.minor) v += "." + std::to_string(*c.minor);
        if (c.patch) v += "." + std::to_string(*c.patch);
        if (!c.pre.empty()) v += "-" + fmt::format("{}", fmt::join(c.pre, "."));
        parts.push_back(op + v);
    }
    return fmt::format("{}", fmt::join(parts, ", "));
}

}  // namespace pelmar_core
