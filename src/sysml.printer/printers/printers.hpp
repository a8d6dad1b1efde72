#pragma once
// The per-kind printers the dispatcher calls.
#include <radude/sysml.printer/bodies.hpp>
#include <radude/sysml.printer/references.hpp>

namespace radude::sysml::printers {

using pprinter::CommandRef;

// Namespaces, packages and memberships.
CommandRef<> print_namespace(ModelPrinterContext& ctx, const Namespace& ns);
CommandRef<> print_package(ModelPrinterContext& ctx, const Package& package);
CommandRef<> print_owning_membership(ModelPrinterContext& ctx, const OwningMembership& membership,
                                     const Element* previous);
CommandRef<> print_membership(ModelPrinterContext& ctx, const Membership& membership);
CommandRef<> print_element_filter_membership(ModelPrinterContext& ctx, const ElementFilterMembership& membership);

// Annotating elements.
CommandRef<> print_comment(ModelPrinterContext& ctx, const Comment& comment);
CommandRef<> print_documentation(ModelPrinterContext& ctx, const Documentation& documentation);
CommandRef<> print_textual_representation(ModelPrinterContext& ctx, const TextualRepresentation& representation);
CommandRef<> print_annotation(ModelPrinterContext& ctx, const Annotation& annotation);
// The inner notes of an element not printed yet, joined by hard lines.
std::optional<CommandRef<>> print_element_notes(const Element& element, ModelPrinterContext& ctx, bool indent);

// Imports and dependencies.
CommandRef<> print_dependency(ModelPrinterContext& ctx, const Dependency& dependency);
CommandRef<> print_namespace_import(ModelPrinterContext& ctx, std::string_view keyword, const Import& import);
CommandRef<> print_membership_import(ModelPrinterContext& ctx, std::string_view keyword, const Import& import);

// Keeps a keyword: the source's choice under preserve, else the fallback.
bool keeps_keyword(const ModelPrinterContext& ctx, const conf::FormatPreserved<conf::OptionalKw>& option,
                   const Element& element, std::string_view token);

}  // namespace radude::sysml::printers
