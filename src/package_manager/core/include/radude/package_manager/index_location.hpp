#pragma once
// Where a package index lives: a base URL or a URL template with one
// `{path}` or `{path_raw}` placeholder, validated once; and the URLs of the
// index's files built from it (index.json, versions.json, a version's
// .project.json, .meta.json and project.kpar).
#include <string>
#include <string_view>
#include <vector>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/iri_normalize.hpp"

namespace pelmar_core::index_location {

struct IndexLocation {
    enum class Kind { Base, Template } kind = Kind::Base;
    std::string base;    // Base: the serialised URL, its path ending in "/"
    std::string prefix;  // Template: text before the placeholder, as a URL writes it
    std::string suffix;  // Template: text after the placeholder, as written
    bool raw = false;    // Template: `{path_raw}` (true) or `{path}`

    // Throws `PmError` "IndexLocationError::*" with the field `url` (redacted).
    static IndexLocation parse(std::string_view text);
    bool operator==(const IndexLocation&) const = default;
};

std::string join_index_path(const IndexLocation& location, const std::vector<std::string>& segments);
std::vector<std::string> index_path_segments(const iri_normalize::CanonicalProjectIri& canonical);
std::string index_path_text(const iri_normalize::CanonicalProjectIri& canonical);

std::string index_json_url(const IndexLocation& location);
// These canonicalise the IRI first and throw the index error's path variant.
std::string versions_json_url(const IndexLocation& location, std::string_view iri);
std::string project_json_url(const IndexLocation& location, std::string_view iri, std::string_view version);
std::string meta_json_url(const IndexLocation& location, std::string_view iri, std::string_view version);
std::string kpar_url(const IndexLocation& location, std::string_view iri, std::string_view version);

std::string redact_url_userinfo(std::string_view text);
// The URL with its path ending in one "/" (see the location rules).
std::string ensure_trailing_slash(std::string_view url);

std::string sha256_hex(std::string_view bytes);

}  // namespace pelmar_core::index_location
