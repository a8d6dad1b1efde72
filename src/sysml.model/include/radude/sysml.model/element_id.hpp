#pragma once
// Element ids: version-5 (name-based, SHA-1) UUIDs derived from a document's
// namespace URL, names and element paths, so that the same model text gives
// the same ids in every run.

#include "radude/sysml.model/element.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace radude::sysml {

class GeneratedDocument;

/// The RFC 4122 namespace of URLs.
ElementId url_namespace_uuid() noexcept;
/// Version-5 UUID of `name` in `ns`.
ElementId uuid_v5(const ElementId& ns, std::string_view name);
/// The text form xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx.
std::string format_uuid(const ElementId& id);

/// The 31-character namespace URL of a document, by tier and language.
std::string_view element_namespace_url(const GeneratedDocument& document) noexcept;

/// The document namespace of an element: either its final id, or the
/// namespace in which its id is derived from its path text.
struct FinalId {
    ElementId id;
};
struct IdNamespace {
    ElementId id;
};
using DocumentNamespace = std::variant<FinalId, IdNamespace>;

/// First entry of the root's body that is an owning membership of a namespace.
Namespace* first_top_namespace(const GeneratedDocument& document) noexcept;
DocumentNamespace document_namespace(const Element& element, std::string_view url);
DocumentNamespace element_namespace(const Element& element);
/// Version-5 UUID of the document's URL text in the URL namespace.
ElementId document_uuid(const GeneratedDocument& document);
/// The id of an element (used by Element::element_id on first request).
ElementId compute_element_id(const Element& element);

/// The element path text from the document root: names joined by "::" while
/// every element on the way is named, else 1-based positions after "/" from
/// the highest unnamed element down; "/owningMembership" ends the path of an
/// owning membership that stands for its member.
std::string element_path_text(const Element& element);

}  // namespace radude::sysml
