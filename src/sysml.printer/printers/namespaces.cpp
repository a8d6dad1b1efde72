// Root namespaces, packages and memberships.
#include "printers.hpp"

#include <radude/sysml.model/members.hpp>

namespace radude::sysml::printers {

namespace {

// Printed inline by their owners: an alias member of such an expression is
// its target alone.
bool is_inline_expression(Types kind) {
  switch (kind) {
    case Types::LiteralExpression:
    case Types::LiteralString:
    case Types::LiteralRational:
    case Types::LiteralInteger:
    case Types::LiteralBoolean:
    case Types::LiteralInfinity:
    case Types::NullExpression:
    case Types::FeatureReferenceExpression:
    case Types::InstantiationExpression:
    case Types::InvocationExpression:
    case Types::ConstructorExpression:
    case Types::OperatorExpression:
    case Types::SelectExpression:
    case Types::CollectExpression:
    case Types::FeatureChainExpression:
    case Types::IndexExpression:
    case Types::MetadataAccessExpression:
    case Types::TriggerInvocationExpression:
    case Types::BooleanExpression:
    case Types::Invariant:
      return true;
    default:
      return false;
  }
}

void append_identification_text(std::string& out, const Element& element) {
  if (const auto short_name = element.declared_short_name()) {
    out += " <";
    write_name(out, short_name->view());
    out += '>';
  }
  if (const auto name = element.declared_name()) {
    out += ' ';
    write_name(out, name->view());
  }
}

CommandRef<> print_package_like(ModelPrinterContext& ctx, const Namespace& ns, std::string_view prefix,
                                std::string_view keyword) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> head;
  if (!ns.prefixes().empty()) {
    head.push_back(doc.indent(doc.fill({print_prefix_metadata(ctx, ns)})));
    head.push_back(doc.line());
  }
  if (!prefix.empty()) head.push_back(doc.static_text(prefix));
  head.push_back(doc.static_text(keyword));
  if (auto identification = print_identification(ns, ctx, {doc.space(), std::nullopt}))
    head.push_back(doc.indent(*identification));

  std::string note;
  BodyFormat format;
  if (ctx.printer().format().package_closing_note) {
    note.assign(prefix);
    note += keyword;
    append_identification_text(note, ns);
    format.closing_note = note;
  }
  const BodyResult body =
      print_namespace_body(ns, ns.owned_relationship_list().relationships(), ctx, std::move(format));
  const CommandRef<> declaration = doc.group(doc.concat(head));
  if (body.attached) return doc.concat({declaration, body.command});
  return doc.concat({declaration, doc.space(), body.command});
}

}  // namespace

CommandRef<> print_namespace(ModelPrinterContext& ctx, const Namespace& ns) {
  pprinter::Doc& doc = ctx.doc();
  if (ns.owning_relationship() != nullptr) {
    require_mode(ctx, ns, PrintMode::KerML);
    return print_package_like(ctx, ns, {}, "namespace");
  }
  const auto members = ns.owned_relationship_list().relationships();
  if (members.empty()) {
    if (auto notes = print_element_notes(ns, ctx, false)) return *notes;
    return doc.empty_text();
  }
  const CommandRef<> printed = print_members(members, ctx, is_not_implied,
                                             [](const Element& member, ModelPrinterContext& c, const Element* previous) {
                                               return print_child(member, c, previous);
                                             });
  return doc.intersperse(printed, doc.hard_line());
}

CommandRef<> print_package(ModelPrinterContext& ctx, const Package& package) {
  if (const auto* library = as<LibraryPackage>(&package))
    return print_package_like(ctx, package, library->is_standard() ? "standard library " : "library ", "package");
  return print_package_like(ctx, package, {}, "package");
}

CommandRef<> print_owning_membership(ModelPrinterContext& ctx, const OwningMembership& membership,
                                     const Element* previous) {
  pprinter::Doc& doc = ctx.doc();
  const Element* member = owned_member_element(membership);
  const ReferenceSite site{member, reference_node(membership, "target"), "target"};
  CommandRef<> printed = [&] {
    if (auto reference = print_reference(membership, site, ctx)) return *reference;
    if (member == nullptr) throw std::bad_optional_access();
    return print_child(*member, ctx, previous);
  }();
  const Element* owner = membership.owning_related_element();
  // Only features written as features take "member": metadata (`@M;`) and
  // multiplicities (`multiplicity m [1];`) are features too, but the
  // language writes them without it.
  const bool feature_element = member && is<Feature>(member) && !is<MetadataFeature>(member) && !is<Multiplicity>(member);
  if (ctx.printer().mode() == PrintMode::KerML && feature_element && owner && is<Type>(owner)) {
    const bool bare = printed.handle() == doc.semicolon().handle();
    printed = doc.group(doc.concat({doc.static_text("member"), bare ? doc.empty_text() : doc.space(), printed}));
  }
  return prefix_visibility(membership, printed, ctx);
}

CommandRef<> print_membership(ModelPrinterContext& ctx, const Membership& membership) {
  pprinter::Doc& doc = ctx.doc();
  const CommandRef<> target = print_target(membership, membership.member_element(), ctx);
  const Element* owner = membership.owning_related_element();
  if (owner && is_inline_expression(owner->type_id())) return doc.indent(target);

  BodyFormat format;
  format.leading_space = true;
  const BodyResult body =
      print_namespace_body(membership, membership.owned_related_elements().elements(), ctx, std::move(format));
  if (is_initial_node(membership) && !member_name(membership) && !member_short_name(membership)) {
    require_mode(ctx, membership, PrintMode::SysML);
    return doc.concat({doc.group(doc.concat({doc.static_text("first"), doc.space(), target})), body.command});
  }
  const auto identification = print_identification(membership, ctx, {doc.space(), std::nullopt});
  const CommandRef<> alias = doc.group(doc.concat(
      {doc.static_text("alias"),
       doc.indent(doc.concat({identification ? *identification : doc.empty_text(), doc.line(), doc.static_text("for "),
                              doc.indent(target)}))}));
  return prefix_visibility(membership, doc.concat({alias, body.command}), ctx);
}

CommandRef<> print_element_filter_membership(ModelPrinterContext& ctx, const ElementFilterMembership& membership) {
  pprinter::Doc& doc = ctx.doc();
  const Element* owner = membership.owning_related_element();
  const Relationship* wrapper = owner && owner->type_id() == Types::Package ? owner->owning_relationship() : nullptr;
  if (wrapper && (wrapper->type_id() == Types::NamespaceImport || wrapper->type_id() == Types::NamespaceExpose)) {
    const CommandRef<> condition = print_target(membership, membership.member_element(), ctx);
    return doc.group(doc.concat({doc.bracket_open(), doc.indent(doc.concat({doc.soft_line(), condition})),
                                 doc.soft_line(), doc.bracket_close()}));
  }
  const CommandRef<> statement = doc.group(doc.concat(
      {print_condition(ctx, doc.static_text("filter"), membership, ctx.printer().format().parentheses.filter),
       doc.semicolon()}));
  return prefix_visibility(membership, statement, ctx);
}

}  // namespace radude::sysml::printers
