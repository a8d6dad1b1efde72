#pragma once
// Printing references: as written in the source when the source still means
// the referenced element, else through the printer's reference printer; and
// owned feature chains segment by segment.

#include <radude/sysml.printer/element_printing.hpp>

#include <optional>
#include <string_view>

namespace radude::sysml {

// What a printer knows of one reference it prints.
struct ReferenceSite {
  const Element* target = nullptr;
  // The child of the referencing element's syntax node holding the reference.
  std::optional<tree_sitter::Node> node;
  std::string_view field;
};

// The child of the element's syntax node under `field`.
std::optional<tree_sitter::Node> reference_node(const Element& element, std::string_view field);

// None only when the target is owned by `referencing` and is not a feature
// chain: the caller then prints the owned element itself.
std::optional<pprinter::CommandRef<>> print_reference(const Element& referencing, const ReferenceSite& site,
                                                      ModelPrinterContext& ctx);
// The "target" (or "source") end of a relationship: a reference, else the
// owned element; throws std::bad_optional_access when there is neither.
pprinter::CommandRef<> print_target(const Element& relationship, const Element* target, ModelPrinterContext& ctx,
                                    const Element* previous = nullptr);
pprinter::CommandRef<> print_source(const Element& relationship, const Element* source, ModelPrinterContext& ctx,
                                    const Element* previous = nullptr);
// An element whose whole text is the reference to its target.
pprinter::CommandRef<> print_element_as_target(const Element& element, ModelPrinterContext& ctx,
                                               const Element* target, const Element* previous = nullptr);
pprinter::CommandRef<> print_feature_chain(const Element& feature, ModelPrinterContext& ctx, std::size_t first = 0);

bool is_not_implied(const Element& element) noexcept;

}  // namespace radude::sysml
