#!/usr/bin/env python3
"""Writes the metaclass accessors described under "accessors" in the
metamodel description: one inline function per property, returning a lazy
membership view (or its first item) over the owner's memberships."""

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


def accessor(a):
    vt = view_type(a)
    owners = a["owner"] if isinstance(a["owner"], list) else [a["owner"]]
    lines = [f"/// {a['doc']} (`{a['key']}`)" if a.get("key") else f"/// {a['doc']}"]
    test = " || ".join(f"is_metamodel_subtype_kind(owner.type_id(), Types::{o})" for o in owners)
    check = (f"    RADUDE_MODEL_EXPECTS(({test}), "
             f"\"{{}} has no property {a['name']}\", kind_name(owner.type_id()));")
    view = f"{vt}(owner, {a['options']}, {a.get('skip', 0)})"
    if a.get("first"):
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
           '#include "radude/sysml.model/views.hpp"', "", "namespace radude::sysml::accessors {", ""]
    for a in model.get("accessors", []):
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
