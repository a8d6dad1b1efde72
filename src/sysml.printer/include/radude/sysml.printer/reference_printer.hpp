#pragma once
// The default reference printer: writes the shortest qualified name that
// resolves to the target from the referencing element.

#include <radude/sysml.printer/model_printer.hpp>

#include <optional>
#include <span>

namespace radude::sysml {

// Which of an element's names a synthetic reference uses.
enum class NamePreference : std::uint8_t { Automatic = 0, Regular = 1, Short = 2, Shortest = 3, Longest = 4 };

pprinter::CommandRef<> print_reference_by_preference(const Element& target, const Element& referencing,
                                                     ModelPrinterContext& ctx, NamePreference preference);
ReferencePrinter preference_reference_printer(NamePreference preference = NamePreference::Automatic);
// Names joined by "::" (a break may go before each), "$" first when global.
pprinter::CommandRef<> print_qualified_name(std::span<const StringID> names, ModelPrinterContext& ctx, bool global);
std::optional<StringID> choose_name(const Element& element, NamePreference preference, PrintMode mode);

}  // namespace radude::sysml
