#include "radude/package_manager/iri_normalize.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "radude/package_manager/iri.hpp"
#include "radude/package_manager/unicode_text.hpp"

namespace pelmar_core::iri_normalize {

namespace {

bool is_alnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

PmError purl_error(const char* variant, std::string message) {
    return PmError(std::string("PurlError::") + variant, std::move(message));
}

}  // namespace

std::optional<std::string> normalize_field(std::string_view text, bool is_name) {
    if (text.size() < 3 || text.size() > 50) return std::nullopt;
    std::string out;
    bool previous_separator = true;  // no separator at the start
    for (char c : text) {
        bool separator = c == ' ' || c == '-' || (is_name && c == '.');
        if (separator) {
            if (previous_separator) return std::nullopt;
            out += c == ' ' ? '-' : c;
        } else if (is_alnum(static_cast<unsigned char>(c))) {
            out += lower(c);
        } else {
            return std::nullopt;
        }
        previous_separator = separator;
    }
    if (previous_separator) return std::nullopt;
    return out;
}

std::optional<Purl> parse_pelmar_purl(std::string_view text) {
    if (text.size() < 11 || lower(text[0]) != 'p' || lower(text[1]) != 'k' || lower(text[2]) != 'g' ||
        text.substr(3, 8) != ":pelmar/")
        return std::nullopt;
    std::string_view rest = text.substr(11);
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = rest.find('/', start);
        segments.push_back(rest.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    if (segments.size() != 2)
        throw purl_error("WrongShape", fmt::format("`{}` is not a valid `pkg:pelmar` PURL: expected exactly two `/`-separated "
                                                   "segments after `pkg:pelmar/`, found {}", text, segments.size()));
    std::string publisher = iri::percent_decode(segments[0]);
    std::string name = iri::percent_decode(segments[1]);
    auto norm_publisher = normalize_field(publisher, false);
    if (!norm_publisher)
        throw purl_error("InvalidPublisher",
                         fmt::format("`{}` is not a valid `pkg:pelmar` PURL: publisher segment `{}` is not a valid `pkg:pelmar` field "
                                     "(3-50 ASCII alphanumeric chars, with single ` ` or `-` separators between words)", text, publisher));
    auto norm_name = normalize_field(name, true);
    if (!norm_name)
        throw purl_error("InvalidName",
                         fmt::format("`{}` is not a valid `pkg:pelmar` PURL: name segment `{}` is not a valid `pkg:pelmar` field "
                                     "(3-50 ASCII alphanumeric chars, with single ` `, `-`, or `.` separators between words)", text, name));
    if (*norm_publisher != segments[0] || *norm_name != segments[1])
        throw purl_error("NotNormalized", fmt::format("`{}` is not a valid `pkg:pelmar` PURL, but can be normalized to `pkg:pelmar/{}/{}`",
                                                      text, *norm_publisher, *norm_name));
    return Purl{*norm_publisher, *norm_name};
}

std::string publisher_name_iri(std::string_view publisher, std::string_view name) {
    auto p = normalize_field(publisher, false);
    auto n = normalize_field(name, true);
    if (p && n) return "pkg:pelmar/" + *p + "/" + *n;
    std::string out = "urn:pelmar:";
    auto encode = [&](std::string_view text) {
        for (char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80) out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
            else out += c;
        }
    };
    encode(publisher);
    out += '/';
    encode(name);
    return out;
}

CanonicalProjectIri canonicalize_project_iri(std::string_view text) {
    auto failure = [&](const char* variant, const char* format, std::shared_ptr<PmError> cause) {
        PmError e(std::string("CanonicalizeIriError::") + variant, fmt::format(fmt::runtime(format), text), std::move(cause));
        e.with("iri", std::string(text));
        return e;
    };
    try {
        if (auto purl = parse_pelmar_purl(text)) return {*purl};
    } catch (const PmError& e) {
        throw failure("MalformedPelmarPurl", "malformed `pkg:pelmar` IRI `{}`", std::make_shared<PmError>(e));
    }
    iri::Iri parsed;
    try {
        parsed = iri::parse(text);
    } catch (const PmError& e) {
        throw failure("MalformedIri", "cannot canonicalize IRI `{}` for `_iri` bucket",
                      std::make_shared<PmError>("IriNormalizeError::Parse", std::string("IRI is not a well-formed RFC 3987 IRI: ") + e.what()));
    }
    iri::Iri normal = iri::normalize(parsed);
    std::string result = normal.text;
    if (normal.host && !normal.host_is_ip_literal()) {
        std::string_view host = normal.host_text();
        bool ascii = std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (!ascii) {
            auto converted = unicode::host_to_ascii(host);
            if (!converted) {
                std::string original(parsed.host_text());
                PmError cause("IriNormalizeError::IdnConversion",
                              fmt::format("host `{}` is not a valid IDN and cannot be converted to Punycode", original));
                cause.with("host", original);
                throw failure("MalformedIri", "cannot canonicalize IRI `{}` for `_iri` bucket", std::make_shared<PmError>(cause));
            }
            result = result.substr(0, normal.host->begin) + *converted + result.substr(normal.host->end);
        }
    }
    std::string scheme(normal.scheme_text());
    if ((scheme == "http" || scheme == "https") && normal.path_text().empty()) {
        std::size_t at = result.find_first_of("?#");
        result.insert(at == std::string::npos ? result.size() : at, "/");
    }
    return {result};
}

std::string canonical_iri_text(const CanonicalProjectIri& canonical) {
    if (auto purl = std::get_if<Purl>(&canonical.value)) return "pkg:pelmar/" + purl->publisher + "/" + purl->name;
    return std::get<std::string>(canonical.value);
}

// ---- readable names ----

namespace {

bool is_insignificant(char32_t c) {
    if (c < 0x80) return !is_alnum(c);
    return (c >= 0x80 && c <= 0x9F) || unicode::is_white_space(c) || unicode::is_default_ignorable(c);
}
bool is_unwanted(char32_t c) { return unicode::is_bidi_control(c) || c == 0xFFFD; }

std::u32string trim(std::u32string text, bool front = true) {
    std::size_t end = text.size();
    while (end > 0 && is_insignificant(text[end - 1])) --end;
    std::size_t begin = 0;
    if (front)
        while (begin < end && is_insignificant(text[begin])) ++begin;
    return text.substr(begin, end - begin);
}

// Cuts UTF-8 text to at most `limit` bytes at a character boundary, then
// drops insignificant characters from its end.
std::string cut(std::string text, std::size_t limit) {
    if (text.size() > limit) {
        std::size_t at = limit;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        text.resize(at);
    }
    return unicode::to_utf8(trim(unicode::to_utf32(text), false));
}

bool ends_with_dash_or_dot(const std::u32string& s) { return !s.empty() && (s.back() == '-' || s.back() == '.'); }

std::string valid_utf8(std::string_view bytes) { return unicode::to_utf8(unicode::to_utf32(bytes)); }

}  // namespace

std::string readable_iri_name(std::string_view iri_text) {
    iri::Iri normal;
    try {
        normal = iri::normalize(iri::parse(iri_text));
    } catch (const PmError&) {
        normal.text = std::string(iri_text);
        normal.path = {0, normal.text.size()};
    }
    try {
        if (auto purl = parse_pelmar_purl(normal.text)) return purl->publisher + "-" + purl->name;
    } catch (const PmError&) {
        // A malformed `pkg:pelmar` IRI is named like any other IRI.
    }
    std::string raw;
    if (normal.host && !normal.host_text().empty()) {
        std::string_view host = normal.host_text();
        std::string joined;
        std::size_t start = 0;
        for (;;) {
            std::size_t dot = host.find('.', start);
            std::string_view label = host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            if (!joined.empty() || start > 0) joined += '.';
            std::string decoded(label);
            if (label.size() > 4 && label.substr(0, 4) == "xn--")
                if (auto unicode_label = unicode::punycode_label_to_unicode(label)) decoded = *unicode_label;
            joined += decoded;
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
        raw += joined + "-";
    }
    std::string_view path = normal.path_text();
    if (normal.scheme_text() == "urn") {
        auto colon = path.find(':');
        if (colon != std::string_view::npos && path.substr(0, colon) == "pelmar") path.remove_prefix(colon + 1);
    }
    raw += valid_utf8(iri::percent_decode(path));
    if (raw.size() >= 5) {
        std::string tail = raw.substr(raw.size() - 5);
        for (auto& c : tail) c = lower(c);
        if (tail == ".kpar") raw.resize(raw.size() - 5);
    }
    if (normal.query) raw += "-" + valid_utf8(iri::percent_decode(normal.query->of(normal.text)));

    std::u32string input = trim(unicode::to_utf32(raw));
    std::u32string result;
    auto ascii_non_alnum = [](char32_t c) { return c < 0x80 && !is_alnum(c); };
    for (std::size_t i = 0; i < input.size(); ++i) {
        char32_t c = input[i];
        if (unicode::is_white_space(c)) {
            while (!result.empty() && ascii_non_alnum(result.back())) result.pop_back();
            while (i + 1 < input.size() && ascii_non_alnum(input[i + 1])) ++i;
            result += U'_';
        } else if (c == ':' || c == '/') {
            result += U'.';
        } else if (is_alnum(c)) {
            result += c;
        } else if (c < 0x80) {
            bool changed = false;
            while (!result.empty() && ascii_non_alnum(result.back())) { result.pop_back(); changed = true; }
            while (i + 1 < input.size() && ascii_non_alnum(input[i + 1])) { ++i; changed = true; }
            result += (!changed && (c == '-' || c == '.' || c == '_')) ? c : U'-';
        } else if (is_unwanted(c)) {
            if (!ends_with_dash_or_dot(result)) result += U'-';
        } else {
            result += c;
        }
    }
    std::string name = cut(unicode::fold_nfc(unicode::to_utf8(result)), 120);
    return name.empty() ? "project" : name;
}

std::string readable_version(std::string_view version) {
    std::u32string input = unicode::to_utf32(unicode::fold_nfc(unicode::to_utf8(trim(unicode::to_utf32(version)))));
    std::u32string result;
    for (char32_t c : input) {
        if (is_alnum(c)) result += c;
        else if (c < 0x80 || is_unwanted(c)) {
            if (!ends_with_dash_or_dot(result)) result += (c == '.') ? U'.' : U'-';
        } else result += c;
    }
    return cut(unicode::to_utf8(result), 30);
}

}  // namespace pelmar_core::iri_normalize
