// The default reference printer: the shortest qualified name that resolves
// to the target from the referencing element, choosing between regular and
// short names by a preference.
#include <radude/sysml.printer/reference_printer.hpp>

#include <radude/core/text.hpp>
#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/name_index.hpp>
#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.printer/element_printing.hpp>

#include <fmt/format.h>

namespace radude::sysml {

namespace {

std::uint64_t printed_name_width(std::string_view name, const KeywordSet& keywords) {
  if (!needs_quotes(name, keywords)) return name.size();
  std::uint64_t width = text_width(name) + 2;
  for (char c : name) {
    if (c == '\t' || c == '\b' || c == '\r' || c == '\n' || c == '\f' || c == '\v') width += 2;
    if (c == '\\' || c == '\'') width += 1;
  }
  return width;
}

Element* owner_of(const Element& element) { return element.owner_link(); }

// The chain from the element up to, without, its document's root namespace.
std::vector<const Element*> owner_chain(const Element& element) {
  std::vector<const Element*> chain;
  const Namespace* root = element.document_ref().root();
  for (const Element* e = &element; e && e != root; e = owner_of(*e)) chain.push_back(e);
  return chain;
}

bool has_member_named(const Namespace& ns, const StringID& name) {
  if (const NameIndex* index = ns.name_index(); index && index->find(name)) return true;
  for (const Element* relationship : ns.owned_relationship_list().relationships()) {
    const auto* membership = relationship ? as<Membership>(relationship) : nullptr;
    if (!membership) continue;
    if (member_name(*membership) == name || member_short_name(*membership) == name) return true;
  }
  return false;
}

std::optional<StringID> regular_or_short(const Element& element) {
  if (auto name = element.name()) return name;
  return element.short_name();
}

// True when the name of X means X in N: no member of N or of its general
// types hides it.
bool name_not_hidden(const Element& x, const Element& n, const std::optional<StringID>& name) {
  if (!name) return true;
  if (owner_of(x) == &n) return true;
  const auto* ns = as<Namespace>(&n);
  if (!ns) return true;
  if (has_member_named(*ns, *name)) return false;
  if (const auto* type = as<Type>(&n)) {
    auto stream = heritage_stream(*type);
    while (auto general = stream.next()) {
      if (general->target == owner_of(x)) return true;
      for (const Element* relationship : general->target->owned_relationship_list().relationships()) {
        const auto* membership = relationship ? as<Membership>(relationship) : nullptr;
        if (!membership || visibility(*membership) == VisibilityKind::Private) continue;
        if (member_name(*membership) == *name || member_short_name(*membership) == *name) return false;
      }
    }
  }
  return true;
}

bool is_import(const Element& element) { return is<Import>(&element); }

}  // namespace

std::optional<StringID> choose_name(const Element& element, NamePreference preference, PrintMode mode) {
  const auto regular = element.name();
  const auto short_name = element.short_name();
  switch (preference) {
    case NamePreference::Short:
      return short_name ? short_name : regular;
    case NamePreference::Shortest:
    case NamePreference::Longest: {
      if (!regular || !short_name) return regular ? regular : short_name;
      const KeywordSet& keywords = mode == PrintMode::KerML ? kerml_keywords() : sysml_keywords();
      const bool short_narrower =
          printed_name_width(short_name->view(), keywords) < printed_name_width(regular->view(), keywords);
      if (preference == NamePreference::Shortest) return short_narrower ? short_name : regular;
      return short_narrower ? regular : short_name;
    }
    default:
      return regular ? regular : short_name;
  }
}

pprinter::CommandRef<> print_qualified_name(std::span<const StringID> names, ModelPrinterContext& ctx, bool global) {
  pprinter::Doc& doc = ctx.doc();
  std::vector<pprinter::CommandRef<>> items;
  if (global) items.push_back(doc.static_text("$"));
  for (const StringID& name : names)
    items.push_back(print_name(doc, name.view(), ctx.printer().needs_quotes(name.view())));
  if (items.size() == 1) return items.front();
  std::vector<pprinter::CommandRef<>> fill;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) fill.push_back(doc.concat({doc.soft_line(), doc.colon_colon()}));
    fill.push_back(items[i]);
  }
  return doc.fill(fill);
}

pprinter::CommandRef<> print_reference_by_preference(const Element& target_element, const Element& referencing,
                                                     ModelPrinterContext& ctx, NamePreference preference) {
  const PrintMode mode = ctx.printer().mode();
  const Element* target = &target_element;
  if (const auto* conjugated = as<ConjugatedPortDefinition>(target); conjugated && is<ConjugatedPortTyping>(&referencing))
    if (const Element* original = original_port_definition(*conjugated)) target = original;

  const ReferenceScope scope = reference_scope(referencing);
  if (scope.is_member_lookup()) {
    const auto name = choose_name(*target, preference, mode);
    if (!name)
      throw_print_error(target->cst_node(), fmt::format("Cannot print reference to an anonymous element `{}`",
                                                        format_element_path(*target)));
    return print_name(ctx.doc(), name->view(), ctx.printer().needs_quotes(name->view()));
  }
  const Element* s = scope.scope ? scope.scope : &referencing;
  const std::vector<const Element*> ct = owner_chain(*target);
  const Element* stop = nullptr;
  bool global = false;
  bool decided = false;

  if (&s->document_ref() == &target->document_ref()) {
    const std::vector<const Element*> cs = owner_chain(*s);
    // Walk both chains from the top while they agree.
    std::size_t common = 0;
    while (common < ct.size() && common < cs.size() && ct[ct.size() - 1 - common] == cs[cs.size() - 1 - common]) ++common;
    if (common == 0 && is_import(referencing)) {
      stop = s;
      decided = true;
    } else if (common > 0 && ct[ct.size() - common] == target) {
      stop = target;
      decided = true;
    } else if (common > 0) {
      // X starts just below the lowest common ancestor; the namespaces of
      // S's chain below the same level must all see X's name as X.
      std::size_t xi = ct.size() - common - 1;
      std::size_t top = cs.size() - common;  // test cs[0, top)
      while (true) {
        const Element* x = ct[xi];
        const auto name = regular_or_short(*x);
        if (!name) {
          stop = x;
          global = true;
          break;
        }
        bool visible = true;
        for (std::size_t i = top; i-- > 0;) {
          if (!name_not_hidden(*x, *cs[i], name)) {
            visible = false;
            break;
          }
        }
        if (visible) {
          stop = owner_of(*x) ? owner_of(*x) : x;
          break;
        }
        if (xi + 1 >= ct.size()) {
          stop = s->document_ref().root();
          global = true;
          break;
        }
        ++xi;
        top = std::min(top + 1, cs.size());
      }
      decided = true;
    }
  }
  if (!decided) {
    if (is_import(referencing)) {
      stop = s;
    } else {
      for (const Element* e = s; e && !stop; e = owner_of(*e)) {
        const auto* ns = as<Namespace>(e);
        if (!ns) continue;
        for (const Element* relationship : ns->owned_relationship_list().relationships()) {
          const auto* import = relationship ? as<Import>(relationship) : nullptr;
          if (!import) continue;
          const Element* imported = import->imported_element();
          if (const auto* membership = imported ? as<Membership>(imported) : nullptr) imported = membership->member_element();
          if (!imported) continue;
          const bool ancestor = std::find(ct.begin(), ct.end(), imported) != ct.end();
          if (!ancestor) continue;
          if (import->is_recursive())
            stop = owner_of(*target);
          else if (import->type_id() == Types::NamespaceImport || import->type_id() == Types::NamespaceExpose)
            stop = imported;
          else
            stop = owner_of(*imported) ? owner_of(*imported) : s;
          break;
        }
      }
      if (!stop) {
        const Element* y = ct.empty() ? target : ct.back();
        const auto name = choose_name(*y, NamePreference::Automatic, PrintMode::SysML);
        for (const Element* e = s; e; e = owner_of(*e))
          if (is<Namespace>(e) && !name_not_hidden(*y, *e, name)) global = true;
        stop = s;
      }
    }
  }

  // Adjustments.
  if (stop && is<Type>(stop) && owner_of(*target) && is<Type>(owner_of(*target)) &&
      specializes(cast<Type>(*stop), cast<Type>(*owner_of(*target))))
    stop = owner_of(*target);
  if (const auto* owning = as<OwningMembership>(target); owning && owning->member_element()) target = owning->member_element();
  if (target == stop) stop = owner_of(*target) ? owner_of(*target) : target->document_ref().root();

  // The names from the target up to the stop element.
  std::vector<StringID> names;
  const Element* current = target;
  while (true) {
    if (current == stop) break;
    if (!current->owning_relationship() && current == current->document_ref().root()) break;
    const auto name = choose_name(*current, preference, mode);
    if (!name)
      throw_print_error(referencing.cst_node(),
                        fmt::format("Cannot print reference to {}: no path found because one of its ancestors is unnamed",
                                    format_element_path(*target)));
    names.push_back(*name);
    const Element* next = current->owning_relationship() == stop ? stop : owner_of(*current);
    if (next == nullptr)
      throw_print_error(referencing.cst_node(), fmt::format("Cannot print reference to {}: path terminates early",
                                                            format_element_path(*target)));
    current = next;
  }
  std::reverse(names.begin(), names.end());
  return print_qualified_name(names, ctx, global);
}

ReferencePrinter preference_reference_printer(NamePreference preference) {
  return [preference](const Element& target, const Element& referent, ModelPrinterContext& ctx) {
    return print_reference_by_preference(target, referent, ctx, preference);
  };
}

}  // namespace radude::sysml
