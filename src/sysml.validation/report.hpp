#pragma once
// Where rule diagnostics go and the notes they carry: the whole element, a
// field of its syntax node, or the range of its declared name; notes point at
// an element in its own document.

#include "radude/sysml.validation/rule_object.hpp"

#include <string>
#include <string_view>

namespace radude::sysml::rules {

/// A diagnostic covering the whole element.
DiagnosticArgs at_node(const Element& element, DiagnosticSeverity severity = DiagnosticSeverity::Error);
/// A diagnostic at the element's syntax field (the whole element when the
/// field is absent).
DiagnosticArgs at_field(const Element& element, std::string_view field,
                        DiagnosticSeverity severity = DiagnosticSeverity::Error);
/// The range of the element's declared name, or of its declared short name
/// when that is the one asked for (or the only one declared); the whole
/// element when it declares neither. An owning membership stands for its
/// owned member element.
DocumentSegment declared_name_range(const Element& element, const std::optional<StringID>& name = std::nullopt);
/// A diagnostic at the element's declared name.
DiagnosticArgs at_name(const Element& element, DiagnosticSeverity severity = DiagnosticSeverity::Error,
                       const std::optional<StringID>& name = std::nullopt);

/// A note covering the whole element.
DiagnosticRelatedInformation note_at(const Element& element, std::string message);
/// A note at the element's declared name.
DiagnosticRelatedInformation note_at_name(const Element& element, std::string message,
                                          const std::optional<StringID>& name = std::nullopt);

/// The element's qualified name ("A::b"); its name alone when an owner has
/// none, "<anonymous>" for an element without a name.
std::string qualified_name(const Element& element);

/// The diagnostic with one code: the rule's own unless `code` is given.
inline DiagnosticArgs with_code(DiagnosticArgs args, const StringID& code) {
    args.code = code;
    return args;
}

}  // namespace radude::sysml::rules
