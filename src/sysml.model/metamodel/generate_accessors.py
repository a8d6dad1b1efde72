#!/usr/bin/env python3
"""Writes the metaclass accessors described under "accessors" in the
metamodel description: one inline function per property. The "shape" of an
entry says what the accessor reads:

- "view" (the default): a lazy membership view over the owner's memberships,
  or its first item with "first"; with "first": "decides" the first accepted
  pair is the answer, none when its member is not of the classes in
  "member" or the projection drops it;
- "types": a lazy view of the types the owner's typings reach, of the
  classes in "types";
- "first_type": the first of those types, optionally of exactly one of the
  kinds ("exact") or only individual ones ("individual");
- "referenced_or_self": the feature the owner refers to when it is of
  "class", the owner itself when it refers to nothing; a referenced feature
  chain stands for its last feature unless "resolve_chains" is false;
- "member": a membership's member element when it is of the classes in
  "member" (or exactly one of the kinds with "exact"), optionally mapped by
  a "projection";
- "end": a handle on the source or target end ("end") of a type
  relationship, reading its element as "class";
- "owner": the owner's owner ("via" "owner", the default) or its owner link
  ("via" "owner_link") when it is of "class";
- "zero_or_one": what the owner's member function "read" returns (a pointer
  to "class"), as an optional that is empty for null, for properties that
  are lists of zero or one element."""

import json
import os
import sys


def view_type(a):
    elements = a["element"]
    element_class = elements[0] if len(elements) == 1 else "Element"
    filters = []
    if len(elements) > 1:
        filters.append("filters::OfKind<" + ", ".join(elements) + ">")
    filters += ["filters::" + f for f in a.get("filter", [])]
    if not filters:
        filter_type = "filters::AlwaysTrue"
    elif len(filters) == 1:
        filter_type = filters[0]
    else:
        filter_type = "filters::Join<" + ", ".join(filters) + ">"
    projection = "projections::" + a.get("projection", "Identity")
    result = a.get("result", element_class)
    return f"Visitable<{a['relationship']}, {element_class}, {filter_type}, {projection}, {result}>"


def owner_check(a):
    owners = a["owner"] if isinstance(a["owner"], list) else [a["owner"]]
    test = " || ".join(f"is_metamodel_subtype_kind(owner.type_id(), Types::{o})" for o in owners)
    return (f"    RADUDE_PRECONDITION(({test}), "
            f"\"{{}} has no property {a['name']}\", kind_name(owner.type_id()));")


def class_test(var, classes, exact):
    if exact:
        return "(" + " || ".join(f"({var}).type_id() == Types::{c}" for c in classes) + ")"
    return f"is_any<{', '.join(classes)}>({var})"


def typed_accessor(a, lines):
    shape = a["shape"]
    classes = a["types"]
    result = a.get("result", classes[0] if len(classes) == 1 else "Type")
    if shape == "types":
        vt = f"TypesView<{result}, {', '.join(classes)}>"
        lines.append(f"inline {vt} {a['name']}(const Element& owner) {{")
        lines.append(owner_check(a))
        lines.append(f"    return {vt}(owner);")
        return
    test = class_test("typed", classes, a.get("exact", False))
    if a.get("individual"):
        test += f" && unchecked_as<{result}>(&typed)->is_individual()"
    lines.append(f"inline {result}* {a['name']}(const Element& owner) {{")
    lines.append(owner_check(a))
    lines.append(f"    {result}* found = nullptr;")
    lines.append("    detail::for_each_typed(owner, [&](Element& typed) {")
    lines.append(f"        if (!({test})) return false;")
    lines.append(f"        found = unchecked_as<{result}>(&typed);")
    lines.append("        return true;")
    lines.append("    });")
    lines.append("    return found;")


def member_accessor(a, lines):
    classes = a["member"]
    result = a.get("result", classes[0])
    test = class_test("*member", classes, a.get("exact", False))
    lines.append(f"inline {result}* {a['name']}(const Element& owner) {{")
    lines.append(owner_check(a))
    lines.append("    const auto* membership = as<Membership>(&owner);")
    lines.append("    Element* member = membership != nullptr ? membership->member_element() : nullptr;")
    lines.append(f"    if (member == nullptr || !{test}) return nullptr;")
    if a.get("projection"):
        lines.append(f"    Element* projected = projections::{a['projection']}{{}}(*member);")
        lines.append(f"    return projected != nullptr ? unchecked_as<{result}>(projected) : nullptr;")
    else:
        lines.append(f"    return unchecked_as<{result}>(member);")


def first_pair_accessor(a, check, lines):
    """The first accepted pair decides: its member must be of the classes in
    "member" and survive the projection, else the result is none; later
    pairs are never looked at."""
    plain = dict(a)
    plain.pop("projection", None)
    plain.pop("result", None)
    vt = view_type(plain)
    result = a["result"]
    lines.append(f"inline {result}* {a['name']}(const Namespace& owner) {{")
    lines.append(check)
    lines.append(f"    Element* member = {vt}(owner, {a['options']}, {a.get('skip', 0)}).first();")
    lines.append(f"    if (member == nullptr || !{class_test('*member', a['member'], False)}) return nullptr;")
    projection = "projections::" + a.get("projection", "Identity")
    lines.append(f"    Element* projected = {projection}{{}}(*member);")
    lines.append(f"    return projected != nullptr ? unchecked_as<{result}>(projected) : nullptr;")


def accessor(a):
    lines = [f"/// {a['doc']} (`{a['key']}`)" if a.get("key") else f"/// {a['doc']}"]
    shape = a.get("shape", "view")
    if shape in ("types", "first_type"):
        typed_accessor(a, lines)
        lines.append("}")
        return lines
    if shape == "referenced_or_self":
        lines.append(f"inline {a['class']}* {a['name']}(const Element& owner) {{")
        lines.append(owner_check(a))
        resolve = "" if a.get("resolve_chains", True) else ", false"
        lines.append(f"    return detail::referenced_or_self<{a['class']}{resolve}>(owner);")
        lines.append("}")
        return lines
    if shape == "end":
        target = {"source": "false", "target": "true"}[a["end"]]
        lines.append(f"inline ReferenceAccessor<{a['class']}> {a['name']}(Element& owner) {{")
        lines.append(owner_check(a))
        lines.append(f"    return ReferenceAccessor<{a['class']}>(*unchecked_as<detail::TypeRelationship>(&owner), {target});")
        lines.append("}")
        return lines
    if shape == "owner":
        via = a.get("via", "owner")
        if via not in ("owner", "owner_link"):
            raise SystemExit(f"accessor {a['name']}: unknown owner link {via}")
        lines.append(f"inline {a['class']}* {a['name']}(const Element& owner) {{")
        lines.append(owner_check(a))
        lines.append(f"    return as<{a['class']}>(owner.{via}());")
        lines.append("}")
        return lines
    if shape == "zero_or_one":
        owner_class = a["owner"]
        lines.append(f"inline std::optional<{a['class']}*> {a['name']}(const Element& owner) {{")
        lines.append(owner_check(a))
        lines.append(f"    if (auto* found = unchecked_as<{owner_class}>(&owner)->{a['read']}()) return found;")
        lines.append("    return std::nullopt;")
        lines.append("}")
        return lines
    if shape == "member":
        member_accessor(a, lines)
        lines.append("}")
        return lines
    if shape != "view":
        raise SystemExit(f"accessor {a['name']}: unknown shape {shape}")
    vt = view_type(a)
    check = owner_check(a)
    view = f"{vt}(owner, {a['options']}, {a.get('skip', 0)})"
    if a.get("first") == "decides":
        first_pair_accessor(a, check, lines)
    elif a.get("first"):
        result = vt.rsplit(", ", 1)[1].rstrip(">")
        lines.append(f"inline {result}* {a['name']}(const Namespace& owner) {{")
        lines.append(check)
        lines.append(f"    return {view}.first();")
    else:
        lines.append(f"inline {vt} {a['name']}(const Namespace& owner) {{")
        lines.append(check)
        lines.append(f"    return {view};")
    lines.append("}")
    return lines


def main():
    source, out_dir = sys.argv[1], sys.argv[2]
    with open(source) as f:
        model = json.load(f)
    out = ["#pragma once", "// Generated from metamodel.json by generate_accessors.py. Do not edit.", "",
           '#include "radude/sysml.model/accessor_views.hpp"',
           '#include "radude/sysml.model/reference_accessor.hpp"', "", "#include <optional>", "", "namespace radude::sysml::accessors {", ""]
    seen = set()
    for a in model.get("accessors", []):
        if a["name"] in seen:
            raise SystemExit(f"accessor {a['name']} is described twice")
        seen.add(a["name"])
        out += accessor(a)
        out.append("")
    out.append("}  // namespace radude::sysml::accessors")
    path = os.path.join(out_dir, "include", "radude", "sysml.model", "generated", "accessors.hpp")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    text = "\n".join(out) + "\n"
    if os.path.exists(path) and open(path).read() == text:
        return
    with open(path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
