#include "report.hpp"

#include <radude/sysml.model/members.hpp>

#include <vector>

namespace radude::sysml::rules {

DiagnosticArgs at_node(const Element& element, DiagnosticSeverity severity) {
    DiagnosticArgs args;
    args.segment = static_cast<const BasicAstNode*>(&element);
    args.severity = severity;
    return args;
}

DiagnosticArgs at_field(const Element& element, std::string_view field, DiagnosticSeverity severity) {
    DiagnosticArgs args;
    args.segment = NodeFieldSegment{&element, field, 0};
    args.severity = severity;
    return args;
}

DocumentSegment declared_name_range(const Element& element, const std::optional<StringID>& name) {
    const Element* target = &element;
    if (const auto* membership = as<OwningMembership>(&element)) {
        if (Element* member = membership->member_element()) target = member;
    }
    auto declared = [](const std::optional<StringID>& value) { return value && !value->view().empty(); };
    const auto regular = target->declared_name();
    const auto short_name = target->declared_short_name();
    std::string_view field = "declared_name";
    if (declared(regular) && (!name || *name == *regular)) {
        field = "declared_name";
    } else if (declared(short_name) && (!name || *name == *short_name)) {
        field = "declared_short_name";
    }
    return DocumentSegment::from_node_field(*target, field, 0);
}

DiagnosticArgs at_name(const Element& element, DiagnosticSeverity severity, const std::optional<StringID>& name) {
    DiagnosticArgs args;
    args.segment = declared_name_range(element, name);
    args.severity = severity;
    return args;
}

DiagnosticRelatedInformation note_at(const Element& element, std::string message) {
    DiagnosticRelatedInformation info;
    info.uri = element.document().url();
    info.segment = DocumentSegment::from_node(element);
    info.message = std::move(message);
    info.related_document = &element.document();
    return info;
}

DiagnosticRelatedInformation note_at_name(const Element& element, std::string message,
                                          const std::optional<StringID>& name) {
    auto info = note_at(element, std::move(message));
    info.segment = declared_name_range(element, name);
    return info;
}

std::string qualified_name(const Element& element) {
    std::vector<std::string_view> parts;
    const Element* current = &element;
    while (current != nullptr) {
        auto name = current->name();
        if (!name || name->view().empty()) break;
        parts.push_back(name->view());
        current = current->owning_namespace();
    }
    if (parts.empty()) return "<anonymous>";
    std::string text;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!text.empty()) text += "::";
        text += *it;
    }
    return text;
}

}  // namespace radude::sysml::rules
