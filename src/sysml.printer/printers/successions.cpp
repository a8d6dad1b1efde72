// Successions: the KerML succession and succession flow, and the forms of
// the SysML succession usage, from "first a then b" down to a bare "then".
#include "printers.hpp"

#include <fmt/format.h>

namespace radude::sysml::printers {

namespace {

std::span<Element* const> succession_ends(const Element& succession) {
  const auto& ends = cast<ConnectorAsUsage>(succession).declared_ends().relationships();
  if (ends.empty() || ends.front()->type_id() != Types::EndFeatureMembership) return {};
  return ends;
}

// An end whose feature has a relationship that is not implied.
bool is_written_end(const Element* end) {
  const Element* feature = end ? cast<Membership>(*end).member_element() : nullptr;
  if (feature == nullptr || !is<Type>(feature)) return false;
  for (const Element* relationship : cast<Type>(*feature).heritage().relationships())
    if (relationship && is_not_implied(*relationship)) return true;
  return false;
}

bool after_entry(const Element* previous) {
  const auto* membership = previous ? as<StateSubactionMembership>(previous) : nullptr;
  return membership && membership->kind() == StateSubactionKind(0);
}

CommandRef<> joined_body(ModelPrinterContext& ctx, const Element& element, bool leading_space) {
  BodyFormat format;
  format.leading_space = leading_space;
  return print_joined_namespace_body(element, cast<Namespace>(element).owned_relationship_list().relationships(), ctx,
                                     format)
      .command;
}

std::optional<CommandRef<>> print_source_end_multiplicity(const Element& succession, ModelPrinterContext& ctx) {
  const auto ends = succession_ends(succession);
  if (ends.empty()) return std::nullopt;
  const Element* feature = cast<Membership>(*ends[0]).member_element();
  const auto* type = feature ? as<Type>(feature) : nullptr;
  const Relationship* multiplicity_membership = type ? type->multiplicity_member() : nullptr;
  const auto* range = type ? as<MultiplicityRange>(type->multiplicity()) : nullptr;
  const Element* bound = range ? range->bounds_expression() : nullptr;
  if (multiplicity_membership == nullptr || bound == nullptr) return std::nullopt;
  const CommandRef<> printed = print_child_with(*bound, ctx, nullptr, [](const Element& b, ModelPrinterContext& c) {
    return print_multiplicity_brackets(b, c);
  });
  const Element* chain[] = {&succession, ends[0], feature, multiplicity_membership, range};
  return ctx.doc().group(wrap_descendant_chain(print_with_comments(printed, *bound, ctx), chain, ctx));
}

CommandRef<> print_last_end(const Element& succession, ModelPrinterContext& ctx) {
  const auto ends = succession_ends(succession);
  if (ends.empty()) throw std::bad_optional_access();
  return print_child_with(*ends.back(), ctx, nullptr, [](const Element& e, ModelPrinterContext& c) {
    return print_connector_end_of(c, e);
  });
}

CommandRef<> print_source_succession(const Element& succession, ModelPrinterContext& ctx) {
  pprinter::Doc& doc = ctx.doc();
  if (auto multiplicity = print_source_end_multiplicity(succession, ctx))
    return doc.concat({doc.static_text("then "), *multiplicity});
  return doc.static_text("then");
}

}  // namespace

int succession_as_usage_form(const Element& succession, const Element* previous) {
  const auto ends = succession_ends(succession);
  if (after_entry(previous)) {
    if (ends.empty()) return 1;
    for (const Element* end : ends)
      if (is_written_end(end)) return 3;
    return 1;
  }
  if (ends.empty()) return 1;
  if (ends.size() == 1) return is_written_end(ends[0]) ? 0 : 1;
  if (std::all_of(ends.begin(), ends.end(), is_written_end)) return 2;
  return is_written_end(ends[1]) ? 0 : 1;
}

CommandRef<> print_succession_as_usage(ModelPrinterContext& ctx, const Element& succession, const Element* previous) {
  pprinter::Doc& doc = ctx.doc();
  switch (succession_as_usage_form(succession, previous)) {
    case 0: {
      std::vector<CommandRef<>> pieces;
      if (auto multiplicity = print_source_end_multiplicity(succession, ctx)) {
        pieces.push_back(*multiplicity);
        pieces.push_back(doc.space());
      }
      pieces.push_back(doc.static_text("then "));
      pieces.push_back(print_last_end(succession, ctx));
      pieces.push_back(joined_body(ctx, succession, true));
      return doc.concat(pieces);
    }
    case 1:
      return print_source_succession(succession, ctx);
    case 3:
      return doc.concat({print_source_succession(succession, ctx), doc.space(), print_last_end(succession, ctx),
                         doc.semicolon()});
    default:
      return print_full_succession(ctx, succession);
  }
}

}  // namespace radude::sysml::printers
