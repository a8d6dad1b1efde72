#include "radude/package_manager/index_location.hpp"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <fmt/format.h>
#include <openssl/evp.h>

#include <optional>

namespace pelmar_core::index_location {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

PmError location_error(const char* variant, std::string_view url, std::string message) {
    PmError e(std::string("IndexLocationError::") + variant, std::move(message));
    e.with("url", std::string(url));
    return e;
}

struct ParsedUrl {
    std::string scheme, userinfo_user, userinfo_password, host, port, path, query;
    bool has_query = false, has_fragment = false;
    std::string serialize() const {
        std::string out = scheme + "://" + host;
        if (!port.empty()) out += ":" + port;
        out += path;
        if (has_query) out += "?" + query;
        return out;
    }
};

enum class UrlFailure { None, Relative, Invalid };

bool forbidden_host_char(char c) {
    return std::string_view(" #%/:<>?@[\\]^|").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20;
}

bool is_single_dot(std::string_view segment) {
    return segment == "." || segment == "%2e" || segment == "%2E";
}
bool is_double_dot(std::string_view segment) {
    if (segment == "..") return true;
    if (segment.size() < 4 || segment.size() > 6) return false;
    std::string folded;
    for (char c : segment) folded += lower(c);
    return folded == ".%2e" || folded == "%2e." || folded == "%2e%2e";
}

// Resolves "." and ".." segments (also written as "%2e") of an HTTP(S) path
// the way a URL parser does, so that a location is stored and shown in the
// form it is requested with: "/a/../b" is "/b", "/a/.." is "/".
std::string remove_dot_segments(std::string_view path) {
    if (path.empty() || path[0] != '/') return std::string(path);
    std::vector<std::string_view> kept;
    std::size_t start = 1;
    for (;;) {
        std::size_t slash = path.find('/', start);
        bool last = slash == std::string_view::npos;
        std::string_view segment = path.substr(start, last ? std::string_view::npos : slash - start);
        if (is_double_dot(segment)) {
            if (!kept.empty()) kept.pop_back();
            if (last) kept.push_back({});
        } else if (is_single_dot(segment)) {
            if (last) kept.push_back({});
        } else {
            kept.push_back(segment);
        }
        if (last) break;
        start = slash + 1;
    }
    std::string out;
    for (auto segment : kept) {
        out += '/';
        out += segment;
    }
    return out.empty() ? "/" : out;
}

// Parses an absolute URL and writes it out the way URLs are serialised:
// scheme and host in lower case, default ports dropped, "/" for an empty path.
UrlFailure parse_url(std::string_view text, ParsedUrl& out, std::string& reason) {
    auto parsed = boost::urls::parse_uri(text);
    if (!parsed) {
        if (boost::urls::parse_relative_ref(text)) return UrlFailure::Relative;
        reason = parsed.error().message();
        return UrlFailure::Invalid;
    }
    auto view = *parsed;
    for (char c : view.scheme()) out.scheme += lower(c);
    out.userinfo_user = std::string(view.encoded_user());
    out.userinfo_password = std::string(view.encoded_password());
    std::string host(view.encoded_host());
    for (auto& c : host) c = lower(c);
    std::string decoded = view.host();
    if ((out.scheme == "http" || out.scheme == "https")) {
        if (!view.has_authority() || decoded.empty()) {
            reason = "empty host";
            return UrlFailure::Invalid;
        }
        if (view.host_type() == boost::urls::host_type::name)
            for (char c : decoded)
                if (forbidden_host_char(c)) {
                    reason = "invalid domain character";
                    return UrlFailure::Invalid;
                }
    }
    out.host = host;
    out.port = std::string(view.port());
    if (!out.port.empty()) {
        // A port is a decimal number up to 65535, written without leading
        // zeros; a longer digit string is refused rather than wrapped.
        std::size_t first = out.port.find_first_not_of('0');
        out.port = first == std::string::npos ? "0" : out.port.substr(first);
        if (out.port.size() > 5 || std::stoul(out.port) > 65535) {
            reason = "port out of range";
            return UrlFailure::Invalid;
        }
    }
    if ((out.scheme == "http" && out.port == "80") || (out.scheme == "https" && out.port == "443")) out.port.clear();
    out.path = std::string(view.encoded_path());
    if (out.scheme == "http" || out.scheme == "https") out.path = remove_dot_segments(out.path);
    if (out.path.empty() && view.has_authority()) out.path = "/";
    out.has_query = view.has_query();
    out.query = std::string(view.encoded_query());
    out.has_fragment = view.has_fragment();
    return UrlFailure::None;
}

void check_index_url(const ParsedUrl& url, std::string_view shown) {
    if (url.scheme != "http" && url.scheme != "https")
        throw location_error("UnsupportedScheme", shown,
                             fmt::format("index URL `{}` uses scheme `{}`;\nonly `http` and `https` are supported", shown, url.scheme))
            .with("scheme", url.scheme);
    if (!url.userinfo_user.empty() || !url.userinfo_password.empty())
        throw location_error("Userinfo", shown, fmt::format("index URL `{}` includes username or password;\nURL userinfo is not allowed", shown));
    if (url.has_fragment)
        throw location_error("Fragment", shown,
                             fmt::format("index URL `{}` includes a `#` fragment;\nfragments are never sent to the server and are not allowed in index locations", shown));
}

// Every byte but the unreserved characters is percent-encoded.
std::string encode_segment(std::string_view segment) {
    std::string out;
    for (char c : segment) {
        auto b = static_cast<unsigned char>(c);
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) out += c;
        else out += fmt::format("%{:02X}", b);
    }
    return out;
}

// The path percent-encode set of URLs, with "/", "%" and "\" added.
std::string encode_path_segment(std::string_view segment) {
    std::string out;
    for (char c : segment) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x21 || b >= 0x7F || std::string_view("\"#<>?`{}/%\\").find(c) != std::string_view::npos)
            out += fmt::format("%{:02X}", b);
        else
            out += c;
    }
    return out;
}

std::string drop_empty_last_segment(std::string path) {
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string redact_url_userinfo(std::string_view text) {
    std::size_t scheme_end = text.find("://");
    std::size_t start = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    std::size_t end = text.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view authority = text.substr(start, end - start);
    std::size_t at = authority.rfind('@');
    if (at == std::string_view::npos) return std::string(text);
    return std::string(text.substr(0, start)) + "<redacted>@" + std::string(text.substr(start + at + 1));
}

std::string ensure_trailing_slash(std::string_view url) {
    ParsedUrl parsed;
    std::string reason;
    if (parse_url(url, parsed, reason) != UrlFailure::None) internal_error("caller passes a URL that can be a base");
    std::string path = drop_empty_last_segment(parsed.path);
    if (path != "/") path += "/";
    parsed.path = path;
    return parsed.serialize();
}

IndexLocation IndexLocation::parse(std::string_view text) {
    std::string shown = redact_url_userinfo(text);
    std::size_t brace = text.find_first_of("{}");
    if (brace == std::string_view::npos) {
        if (text.find('%') != std::string_view::npos) {
            std::string lowered(text);
            for (auto& c : lowered) c = lower(c);
            if (lowered.find("%7bpath%7d") != std::string::npos || lowered.find("%7bpath_raw%7d") != std::string::npos)
                throw location_error("PreEncodedPlaceholder", shown,
                                     fmt::format("index URL `{}` contains `%7B`/`%7D` (percent-encoded braces);\n"
                                                 "did you mean a `{{path}}` template? Placeholders must be written\n"
                                                 "literally, e.g. `.../repository/files/{{path}}/raw?ref=main`", shown));
        }
        ParsedUrl url;
        std::string reason;
        switch (parse_url(text, url, reason)) {
        case UrlFailure::Relative:
            throw location_error("RelativeUrl", shown, fmt::format("index URL `{}` is relative;\nindex locations must be absolute HTTP(S) URLs", shown));
        case UrlFailure::Invalid:
            throw location_error("InvalidUrl", shown, fmt::format("invalid index URL `{}`", shown)).with("source", reason);
        case UrlFailure::None: break;
        }
        check_index_url(url, shown);
        IndexLocation location;
        location.base = ensure_trailing_slash(url.serialize());
        return location;
    }

    std::vector<bool> kinds;  // true: path_raw
    std::size_t i = 0;
    for (;;) {
        std::size_t open = text.find_first_of("{}", i);
        if (open == std::string_view::npos) break;
        if (text[open] == '}')
            throw location_error("StrayBrace", shown, fmt::format("index URL template `{}` contains a stray `{{` or `}}`;\n"
                                                                  "supported placeholders are `{{path}}` and `{{path_raw}}`", shown));
        std::size_t close = text.find_first_of("{}", open + 1);
        if (close == std::string_view::npos || text[close] == '{')
            throw location_error("StrayBrace", shown, fmt::format("index URL template `{}` contains a stray `{{` or `}}`;\n"
                                                                  "supported placeholders are `{{path}}` and `{{path_raw}}`", shown));
        std::string_view name = text.substr(open + 1, close - open - 1);
        if (name == "path") kinds.push_back(false);
        else if (name == "path_raw") kinds.push_back(true);
        else {
            std::string folded(name);
            for (auto& c : folded) c = lower(c);
            std::string hint;
            if (name.size() == 8 && folded == "path_raw") hint = " (did you mean `{path_raw}`?)";
            else if (name.size() == 4 && folded == "path") hint = " (did you mean `{path}`?)";
            std::string placeholder = "{" + std::string(name) + "}";
            throw location_error("UnknownPlaceholder", shown,
                                 fmt::format("index URL template `{}` contains unknown placeholder `{}`{};\n"
                                             "supported placeholders: `{{path}}` (percent-encoded, `/` becomes `%2F`) and\n"
                                             "`{{path_raw}}` (literal `/` separators)", shown, placeholder, hint))
                .with("placeholder", placeholder)
                .with("hint", hint);
        }
        i = close + 1;
    }
    if (kinds.size() > 1)
        throw location_error("PlaceholderCount", shown,
                             fmt::format("index URL template `{}` must contain a `{{path}}` or `{{path_raw}}` placeholder\n"
                                         "exactly once, found {} occurrences", shown, kinds.size()))
            .with("count", std::to_string(kinds.size()));
    if (text.find('#') != std::string_view::npos)
        throw location_error("Fragment", shown,
                             fmt::format("index URL `{}` includes a `#` fragment;\nfragments are never sent to the server and are not allowed in index locations", shown));
    bool raw = kinds.front();
    std::string_view placeholder = raw ? "{path_raw}" : "{path}";
    std::size_t at = text.find(placeholder);
    std::string prefix(text.substr(0, at));
    std::string suffix(text.substr(at + placeholder.size()));

    std::string probe = prefix + encode_segment("pr obe") + (raw ? "/" : "%2F") + encode_segment("probe") + suffix;
    ParsedUrl probe_url;
    std::string reason;
    switch (parse_url(probe, probe_url, reason)) {
    case UrlFailure::Relative:
        throw location_error("RelativeTemplate", shown, fmt::format("index URL template `{}` is relative;\ntemplates must be absolute HTTP(S) URLs", shown));
    case UrlFailure::Invalid:
        throw location_error("InvalidTemplate", shown,
                             fmt::format("index URL template `{}` expands to an invalid URL;\nnote that a placeholder may only appear in the path or query\n"
                                         "of an absolute HTTP(S) URL", shown));
    case UrlFailure::None: break;
    }
    check_index_url(probe_url, shown);
    ParsedUrl prefix_url;
    if (parse_url(prefix + "pr%20obe", prefix_url, reason) != UrlFailure::None)
        internal_error("the prefix of a validated template followed by the probe parses");
    std::string written = prefix_url.serialize();
    IndexLocation location;
    location.kind = Kind::Template;
    location.prefix = written.substr(0, written.size() - 8);
    location.suffix = suffix;
    location.raw = raw;
    return location;
}

std::string join_index_path(const IndexLocation& location, const std::vector<std::string>& segments) {
    std::string out;
    if (location.kind == IndexLocation::Kind::Template) {
        out = location.prefix;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            if (i > 0) out += location.raw ? "/" : "%2F";
            out += encode_segment(segments[i]);
        }
        out += location.suffix;
    } else {
        ParsedUrl url;
        std::string reason;
        if (parse_url(location.base, url, reason) != UrlFailure::None) internal_error("an HTTP(S) base URL can have path segments");
        std::string path = drop_empty_last_segment(url.path);
        if (path == "/") path.clear();
        for (auto& segment : segments) {
            if (segment == "." || segment == "..") continue;
            path += "/" + encode_path_segment(segment);
        }
        url.path = path.empty() ? "/" : path;
        out = url.serialize();
    }
    ParsedUrl check;
    std::string reason;
    if (parse_url(out, check, reason) != UrlFailure::None) internal_error("a validated index URL template expands to a valid URL");
    return out;
}

std::string sha256_hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string out;
    for (unsigned int i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
    return out;
}

std::vector<std::string> index_path_segments(const iri_normalize::CanonicalProjectIri& canonical) {
    if (auto purl = std::get_if<iri_normalize::Purl>(&canonical.value)) return {purl->publisher, purl->name};
    return {"_iri", sha256_hex(std::get<std::string>(canonical.value))};
}

std::string index_path_text(const iri_normalize::CanonicalProjectIri& canonical) {
    auto segments = index_path_segments(canonical);
    return segments[0] + "/" + segments[1];
}

std::string index_json_url(const IndexLocation& location) { return join_index_path(location, {"index.json"}); }

namespace {
std::vector<std::string> project_path(std::string_view iri) {
    try {
        return index_path_segments(iri_normalize::canonicalize_project_iri(iri));
    } catch (const PmError& e) {
        // The index error's path variant shows the canonicalisation error's text.
        PmError wrapped("IndexError::Path", e.what(), e.cause());
        wrapped.fields = e.fields;
        throw wrapped;
    }
}
}  // namespace

std::string versions_json_url(const IndexLocation& location, std::string_view iri) {
    auto segments = project_path(iri);
    segments.push_back("versions.json");
    return join_index_path(location, segments);
}

std::string project_json_url(const IndexLocation& location, std::string_view iri, std::string_view version) {
    auto segments = project_path(iri);
    segments.emplace_back(version);
    segments.push_back(".project.json");
    return join_index_path(location, segments);
}

std::string meta_json_url(const IndexLocation& location, std::string_view iri, std::string_view version) {
    auto segments = project_path(iri);
    segments.emplace_back(version);
    segments.push_back(".meta.json");
    return join_index_path(location, segments);
}

std::string kpar_url(const IndexLocation& location, std::string_view iri, std::string_view version) {
    auto segments = project_path(iri);
    segments.emplace_back(version);
    segments.push_back("project.kpar");
    return join_index_path(location, segments);
}

}  // namespace pelmar_core::index_location
