#pragma once
// Project IRIs: the `pkg:pelmar/<publisher>/<name>` parser, the canonical
// form of a project IRI used to address it inside an index, and the readable
// name of an IRI used for install directories.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "radude/package_manager/error.hpp"

namespace pelmar_core::iri_normalize {

struct Purl {
    std::string publisher;
    std::string name;
    bool operator==(const Purl&) const = default;
};

// Not recognised (nullopt), the parsed publisher and name, or a
// `PmError` of kind "PurlError::*" thrown.
std::optional<Purl> parse_pelmar_purl(std::string_view text);
// A valid field normalises to lower case with "-" between words; nullopt
// when the text is no valid field.
std::optional<std::string> normalize_field(std::string_view text, bool is_name);
// "pkg:pelmar/p/n" when both fields normalise, else "urn:pelmar:p/n" with
// non-ASCII bytes percent-encoded.
std::string publisher_name_iri(std::string_view publisher, std::string_view name);

struct CanonicalProjectIri {
    // Either a `pkg:pelmar` publisher and name or a normalised IRI text.
    std::variant<Purl, std::string> value;
    bool is_purl() const { return std::holds_alternative<Purl>(value); }
    bool operator==(const CanonicalProjectIri&) const = default;
};

// Throws `PmError` "CanonicalizeIriError::MalformedIri" (cause: the IRI
// parse or IDN error) or "CanonicalizeIriError::MalformedPelmarPurl" (cause:
// the purl error); `iri` field: the text given.
CanonicalProjectIri canonicalize_project_iri(std::string_view text);
std::string canonical_iri_text(const CanonicalProjectIri& canonical);

// The IRI part of an install name ("acme-lib", "h.example-models.base_lib").
std::string readable_iri_name(std::string_view iri_text);
// The version part of an install name.
std::string readable_version(std::string_view version);

}  // namespace pelmar_core::iri_normalize
