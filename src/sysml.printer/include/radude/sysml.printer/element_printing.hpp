#pragma once
// Printing nested elements: the format-ignore pragma, placement of the
// notes of each element (each note once per binding), the kept empty line
// between members, and identifications (short name and name).

#include <radude/sysml.printer/model_printer.hpp>

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace radude::sysml {

// The note text that keeps an element as written in the source.
inline constexpr std::string_view kFormatIgnorePragma = "radude-format ignore";

using PrintFunction = std::function<pprinter::CommandRef<>(const Element&, ModelPrinterContext&)>;

// A nested element as the whole print shows it: pragma, kind printer,
// comments and kept empty line.
pprinter::CommandRef<> print_child(const Element& element, ModelPrinterContext& ctx,
                                   const Element* previous = nullptr);
// The same with the caller's print function in place of the dispatcher.
pprinter::CommandRef<> print_child_with(const Element& element, ModelPrinterContext& ctx, const Element* previous,
                                        const PrintFunction& print);

// True when one of the element's notes starts with the pragma (after
// trimming white space) and the printer does not force formatting.
bool is_format_ignored(const Element& element, const ModelPrinterContext& ctx);
// The element's source text, its inner notes marked printed; none without a
// syntax node.
std::optional<pprinter::CommandRef<>> print_source_text(const Element& element, ModelPrinterContext& ctx);
std::optional<pprinter::CommandRef<>> print_if_format_ignored(const Element& element, ModelPrinterContext& ctx);

// Adds the element's notes and the kept empty line to its printed command.
pprinter::CommandRef<> wrap_printed_element(const Element& element, const pprinter::CommandRef<>& printed,
                                            ModelPrinterContext& ctx, const Element* previous = nullptr);
// Adds the pragma handling and the notes of every link of a chain of owned
// elements (outermost first) to the printed innermost element.
pprinter::CommandRef<> wrap_descendant_chain(pprinter::CommandRef<> printed, std::span<const Element* const> chain,
                                             ModelPrinterContext& ctx);

// What a warning about unplaced inner notes names.
using CommentSubject = std::variant<std::string_view, Types>;

pprinter::CommandRef<> print_with_comments(const pprinter::CommandRef<>& printed, const Element& element,
                                           ModelPrinterContext& ctx);
pprinter::CommandRef<> print_reference_comments(const pprinter::CommandRef<>& printed,
                                                std::span<const AstComment> notes, ModelPrinterContext& ctx);
// Appends the inner notes that no printer placed, with a warning.
pprinter::CommandRef<> print_inner_notes(const pprinter::CommandRef<>& printed, std::span<const AstComment> notes,
                                         const CommentSubject& subject, ModelPrinterContext& ctx);
// Puts the leading and trailing notes around the command.
pprinter::CommandRef<> attach_outer_comments(const pprinter::CommandRef<>& printed, std::span<const AstComment> notes,
                                             ModelPrinterContext& ctx);

struct OuterComments {
  pprinter::CommandRef<> leading;
  pprinter::CommandRef<> trailing;
};
// Throws "Unprinted inner ..." for an inner note nobody printed.
std::optional<OuterComments> print_outer_comments(ModelPrinterContext& ctx, std::span<const AstComment> notes);

// The commands of the inner notes not printed yet, each alone in its style;
// `last` receives the last note rendered.
pprinter::CommandRef<> inner_note_commands(std::span<const AstComment> notes, ModelPrinterContext& ctx,
                                           const AstComment** last = nullptr);

// The note as the comment layout of the engine reads it.
pprinter::Comment as_printed_comment(const AstComment& note);

struct IdentificationAffixes {
  std::optional<pprinter::CommandRef<>> before;
  std::optional<pprinter::CommandRef<>> after;
};
// "<short> name" with the quoting rules; none without declared names.
std::optional<pprinter::CommandRef<>> print_identification(const Element& element, ModelPrinterContext& ctx,
                                                           IdentificationAffixes affixes = {});
// One name as an identifier text, quoted and escaped when asked.
pprinter::CommandRef<> print_name(pprinter::Doc& doc, std::string_view name, bool quoted);

// Prints the items of a list that pass the filter, each given the item
// printed before it; returns the span of their commands.
pprinter::CommandRef<> print_members(std::span<Element* const> items, ModelPrinterContext& ctx,
                                     const std::function<bool(const Element&)>& filter,
                                     const std::function<pprinter::CommandRef<>(const Element&, ModelPrinterContext&,
                                                                                const Element*)>& print,
                                     const Element* previous = nullptr);

}  // namespace radude::sysml
