#pragma once
// Namespace bodies: the terminator ";" or braces holding the members, the
// separators between members, when a body breaks, the notes inside an
// element, and the closing note after a package's "}".

#include <radude/sysml.printer/element_printing.hpp>

#include <span>
#include <string_view>

namespace radude::sysml {

struct BodyFormat {
  StringID group_id;
  // The body carries its own space in front of "{".
  bool leading_space = false;
  bool always_braces = false;
  bool force_break = false;
  // An empty body that is not braces prints nothing instead of ";".
  bool no_terminator = false;
  bool with_result_expression = true;
  bool skip_children_test = false;
  std::string_view closing_note;
};

struct BodyResult {
  pprinter::CommandRef<> command;
  // No space goes before the body.
  bool attached = false;
};

using MemberPrinter =
    std::function<pprinter::CommandRef<>(const Element& member, ModelPrinterContext& ctx, const Element* previous)>;

BodyResult print_namespace_body(const Element& owner, std::span<Element* const> members, ModelPrinterContext& ctx,
                                BodyFormat format);
// The same with the caller's printer of each member.
BodyResult print_namespace_body_with(const Element& owner, std::span<Element* const> members,
                                     ModelPrinterContext& ctx, BodyFormat format, const MemberPrinter& print_member);

// The body of an action-like element: every member on a line of its own, a
// bare "then" joined with the member after it, and the members that follow a
// fork or decision node indented under it.
BodyResult print_joined_namespace_body(const Element& owner, std::span<Element* const> members,
                                       ModelPrinterContext& ctx, BodyFormat format);

bool has_owned_children(const Element& element) noexcept;
// "private ", "protected " or "public " before the command when written.
pprinter::CommandRef<> prefix_visibility(const Element& relationship, const pprinter::CommandRef<>& printed,
                                         ModelPrinterContext& ctx);
// The inner notes of an element not printed yet, joined by hard lines.
std::optional<pprinter::CommandRef<>> print_body_inner_notes(const Element& element, ModelPrinterContext& ctx,
                                                             bool indent, bool hard_after, bool standalone);

}  // namespace radude::sysml
