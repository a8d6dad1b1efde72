#pragma once
// A parser of absolute IRIs (RFC 3987: a scheme is required) that keeps the
// text and the positions of its parts, and the syntax-based normalisation of
// RFC 3986 section 6.2.2 (case, percent-encoding, dot segments).
#include <optional>
#include <string>
#include <string_view>

#include "radude/package_manager/error.hpp"

namespace pelmar_core::iri {

struct Range {
    std::size_t begin = 0, end = 0;
    std::string_view of(std::string_view text) const { return text.substr(begin, end - begin); }
};

struct Iri {
    std::string text;
    Range scheme;
    std::optional<Range> authority;  // without the leading "//"
    std::optional<Range> userinfo;
    std::optional<Range> host;
    std::optional<Range> port;
    Range path;
    std::optional<Range> query;     // without "?"
    std::optional<Range> fragment;  // without "#"

    std::string_view scheme_text() const { return scheme.of(text); }
    std::string_view host_text() const { return host ? host->of(text) : std::string_view{}; }
    std::string_view path_text() const { return path.of(text); }
    bool host_is_ip_literal() const { return host && host->end > host->begin && text[host->begin] == '['; }
};

// Parses an absolute IRI; throws `PmError` of kind "IriParseError" whose
// message is the parser's own (e.g. "No scheme found in an absolute IRI").
Iri parse(std::string_view text);
// Like parse, but gives the parser's message instead of throwing.
std::optional<std::string> parse_error(std::string_view text);

// Syntax-based normalisation of a parsed IRI.
Iri normalize(const Iri& iri);

// RFC 3986 remove_dot_segments.
std::string remove_dot_segments(std::string_view path);
// Decodes percent-encodings; invalid sequences are kept as written.
std::string percent_decode(std::string_view text);

}  // namespace pelmar_core::iri
