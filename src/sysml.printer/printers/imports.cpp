// Dependencies, namespace imports and membership imports.
#include "printers.hpp"

#include <radude/sysml.model/members.hpp>

namespace radude::sysml::printers {

namespace {

CommandRef<> print_end(const Element& referencing, const Element* end, const std::optional<tree_sitter::Node>& node,
                       std::string_view field, ModelPrinterContext& ctx) {
  if (auto printed = print_reference(referencing, ReferenceSite{end, node, field}, ctx)) return *printed;
  if (end == nullptr) throw std::bad_optional_access();
  return print_child(*end, ctx);
}

// Appends one list of dependency ends, separated, in the order of the source.
void print_dependency_ends(const Dependency& dependency, ModelPrinterContext& ctx, std::vector<CommandRef<>>& out,
                           std::span<Element* const> ends, std::string_view field, const CommandRef<>& separator) {
  std::size_t printed = 0;
  auto add = [&](const Element* end, const std::optional<tree_sitter::Node>& node) {
    if (printed++ > 0) out.push_back(separator);
    out.push_back(print_end(dependency, end, node, field, ctx));
  };
  if (const auto node = dependency.cst_node()) {
    tree_sitter::TreeCursor& cursor = ctx.printer().cursor_at(*node);
    std::size_t i = 0;
    if (cursor.goto_first_child()) {
      do {
        const auto name = cursor.current_field_name();
        const tree_sitter::Node child = cursor.current_node();
        if (name && *name == field) {
          if (i < ends.size()) add(ends[i++], child);
        } else if (child.is_named() && printed > 0) {
          break;
        }
      } while (cursor.goto_next_sibling());
    }
    return;
  }
  for (const Element* end : ends) add(end, std::nullopt);
}

CommandRef<> import_body(ModelPrinterContext& ctx, const Import& import) {
  BodyFormat format;
  format.leading_space = true;
  return print_namespace_body(import, import.owned_related_elements().elements(), ctx, std::move(format)).command;
}

CommandRef<> prefix_import_visibility(const Import& import, const CommandRef<>& printed, ModelPrinterContext& ctx) {
  switch (import.type_id()) {
    case Types::Expose:
    case Types::MembershipExpose:
    case Types::NamespaceExpose:
      return printed;
    default:
      break;
  }
  static constexpr std::string_view kKeywords[] = {"private ", "protected ", "public "};
  const auto visibility = static_cast<std::size_t>(sysml::visibility(import));
  const std::string_view keyword = visibility < std::size(kKeywords) ? kKeywords[visibility] : "unknown ";
  return ctx.doc().concat({ctx.doc().static_text(keyword), printed});
}

}  // namespace

CommandRef<> print_dependency(ModelPrinterContext& ctx, const Dependency& dependency) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> head;
  if (!dependency.prefixes().empty()) {
    head.push_back(doc.indent(doc.fill({print_prefix_metadata(ctx, dependency)})));
    head.push_back(doc.space());
  }
  head.push_back(doc.static_text("dependency"));
  const auto identification = print_identification(dependency, ctx, {doc.space(), std::nullopt});
  if (identification) head.push_back(doc.indent(*identification));

  const auto& from = ctx.printer().format().keywords.from_.dependency;
  const CommandRef<> from_keyword = doc.concat({doc.static_text("from"), doc.line()});
  std::vector<CommandRef<>> clients;
  bool always_from = identification.has_value();
  if (!always_from) {
    if (from.preserve && dependency.cst_node())
      always_from = ctx.printer().find_token(dependency, "from").has_value();
    else
      always_from = from.fallback == conf::OptionalKw::always;
  }
  clients.push_back(always_from ? from_keyword : doc.if_break(from_keyword, doc.empty_text()));
  const CommandRef<> separator = doc.concat({doc.comma(), doc.line()});
  print_dependency_ends(dependency, ctx, clients, dependency.client().elements(), "client", separator);
  std::vector<CommandRef<>> suppliers{doc.static_text("to"), doc.line()};
  print_dependency_ends(dependency, ctx, suppliers, dependency.supplier().elements(), "supplier", separator);

  const CommandRef<> declaration = doc.group(doc.concat(
      {doc.group(doc.concat(head)), doc.indent(doc.concat({doc.line(), doc.group(doc.indent(doc.concat(clients)))})),
       doc.indent(doc.concat({doc.line(), doc.group(doc.indent(doc.concat(suppliers)))}))}));
  BodyFormat format;
  format.leading_space = true;
  const BodyResult body =
      print_namespace_body(dependency, dependency.owned_related_elements().elements(), ctx, std::move(format));
  return doc.concat({declaration, body.command});
}

CommandRef<> print_namespace_import(ModelPrinterContext& ctx, std::string_view keyword, const Import& import) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<CommandRef<>> items{doc.static_text(keyword), doc.space()};
  CommandRef<> conditions = doc.empty_text();
  const Element* target = import.imported_element();
  if (target && target->type_id() == Types::Package && target->owning_relationship() == &import) {
    const auto& owned = cast<Namespace>(*target).owned_relationship_list().relationships();
    if (owned.empty())
      throw_print_error(import.cst_node(), "Invalid filter package - missing owned package children");
    const auto& wrapped = cast<Import>(*owned[0]);
    items.push_back(doc.indent(print_end(wrapped, wrapped.imported_element(), reference_node(wrapped, "target"),
                                         "target", ctx)));
    if (wrapped.type_id() == Types::NamespaceImport || wrapped.type_id() == Types::NamespaceExpose) {
      items.push_back(doc.colon_colon());
      items.push_back(doc.ascii('*'));
    }
    if (wrapped.is_recursive()) {
      items.push_back(doc.colon_colon());
      items.push_back(doc.static_text("**"));
    }
    std::vector<CommandRef<>> filters;
    for (std::size_t i = 1; i < owned.size(); ++i)
      if (is_not_implied(*owned[i])) filters.push_back(print_child(*owned[i], ctx));
    conditions = doc.indent(doc.concat(filters));
  } else {
    items.push_back(doc.indent(print_end(import, target, reference_node(import, "target"), "target", ctx)));
    items.push_back(doc.colon_colon());
    items.push_back(doc.ascii('*'));
    if (import.is_recursive()) {
      items.push_back(doc.colon_colon());
      items.push_back(doc.static_text("**"));
    }
  }
  return prefix_import_visibility(import, doc.concat({doc.group(doc.concat(items)), conditions, import_body(ctx, import)}),
                                  ctx);
}

CommandRef<> print_membership_import(ModelPrinterContext& ctx, std::string_view keyword, const Import& import) {
  pprinter::Doc& doc = ctx.doc();
  const CommandRef<> target =
      print_end(import, import.imported_element(), reference_node(import, "target"), "target", ctx);
  const CommandRef<> head = doc.group(doc.concat({doc.static_text(keyword), doc.space(), doc.indent(target),
                                                  import.is_recursive() ? doc.static_text("::**") : doc.empty_text()}));
  return prefix_import_visibility(import, doc.concat({head, import_body(ctx, import)}), ctx);
}

}  // namespace radude::sysml::printers
