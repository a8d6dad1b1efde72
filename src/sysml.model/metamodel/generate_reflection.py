#!/usr/bin/env python3
"""Writes the reflection getters and property maps described in
reflection.json: one getter per (metaclass, property) and one table of
bindings in the order of the maps.

A getter first checks the element's kind against its metaclass (the
context reports "Cannot use {} reflection on an incompatible {} type"),
then reads the property:

- through the metaclass accessor of metamodel.json whose owner is the
  metaclass and whose key is the property name, when there is one;
- through a hand-written getter (`custom_getters.hpp`) for "read": "custom";
- otherwise through the member function, or the free function of the model
  taking the element, named by "read" (by default the property name in
  snake case), then named by the property in snake case.

Results are converted by `reflect`. A reading that does not compile for
the model class is passed over; when none does, the getter gives null and
its binding is marked unreadable, so tests can list what the model cannot
read yet. Elements of kinds that specialise the metaclass only in the
metamodel (a flow usage is a flow) are read as their own model class; a
binding is marked when one of those kinds has no reading.

Usage: generate_reflection.py reflection.json metamodel.json output.cpp"""

import json
import os
import re
import sys


def snake(name):
    return re.sub(r"(?<!^)([A-Z])", r"_\1", name).lower()


def ident(metaclass, prop):
    return f"{metaclass}__{prop}"


def main():
    reflection_path, metamodel_path, out_path = sys.argv[1:4]
    with open(reflection_path) as f:
        reflection = json.load(f)
    with open(metamodel_path) as f:
        metamodel = json.load(f)
    kinds = {c["name"]: c["kind"] for c in metamodel["classes"] if "kind" in c}
    classes = {c["name"]: c for c in metamodel["classes"]}

    def generals(name, metamodel_too):
        seen, stack = set(), [name]
        while stack:
            c = classes.get(stack.pop())
            if c is None:
                continue
            for g in c.get("bases", []) + (c.get("metamodel_generalizations", []) if metamodel_too else []):
                if g not in seen:
                    seen.add(g)
                    stack.append(g)
        return seen

    # Per metaclass, the kinds that specialise it in the metamodel but whose
    # model class does not derive from its class.
    metamodel_only = {m: sorted(k for k in kinds if m in generals(k, True) and m not in generals(k, False))
                      for m in kinds}
    accessors = {}
    accessor_owners = {}
    for a in metamodel.get("accessors", []):
        accessor_owners[a["name"]] = a["owner"] if isinstance(a["owner"], list) else [a["owner"]]
        if not a.get("key"):
            continue
        owners = a["owner"] if isinstance(a["owner"], list) else [a["owner"]]
        for owner in owners:
            accessors.setdefault((owner, a["key"]), a)

    names = []
    seen_names = set()
    seen_bindings = set()
    concepts = []
    getters = []
    bindings = []
    for row in reflection["metaclasses"]:
        m = row["metaclass"]
        if m not in kinds:
            raise SystemExit(f"reflection: {m} is no element kind")
        for p in row["properties"]:
            name = p["name"]
            if (m, name) in seen_bindings:
                raise SystemExit(f"reflection: {m} binds {name} twice")
            seen_bindings.add((m, name))
            if name not in seen_names:
                seen_names.add(name)
                names.append(name)
            fn = ident(m, name)
            read = p.get("read")
            label = p.get("result", "")
            lines = [f"// {m}::{name} ({p.get('result', 'value')})",
                     f"Value {fn}(Context& context, const Element& element) {{",
                     f"    if (!context.check_reflection_target(element, {kinds[m]})) return {{}};"]
            readable = "true"
            readable_elsewhere = "true"
            accessor = accessors.get((m, name)) if read is None else None
            if read == "custom":
                lines.append(f"    return custom::{fn}(context, element);")
            else:
                # Candidate readings in order of preference; each is used
                # only when it compiles for the metaclass's model class.
                reads = []
                guards = []
                if read is not None and read.startswith("accessors::"):
                    accessor = next(a for a in metamodel["accessors"] if a["name"] == read[len("accessors::"):])
                    read = None
                if accessor is not None:
                    shape = accessor.get("shape", "view")
                    if shape == "end":
                        reads.append(f"accessors::{accessor['name']}(const_cast<T&>(typed))")
                    else:
                        reads.append(f"accessors::{accessor['name']}(typed)")
                    # An accessor checks its owner's kind as a contract.
                    guards.append(" || ".join(f"is_metamodel_subtype_kind(element.type_id(), Types::{o})"
                                              for o in accessor_owners[accessor["name"]]))
                for method in dict.fromkeys([read or snake(name), snake(name)]):
                    reads.append(f"typed.{method}()")
                    # Free functions of the model, found by argument-dependent lookup.
                    reads.append(f"{method}(typed)")
                tests = []
                for i, expr in enumerate(reads):
                    concept = f"readable_{fn}_{i}"
                    # The reading must have the shape of the result: a list
                    # for the list labels, a single value for the others.
                    shape_test = {"elements": "ListReading", "strings": "ListReading", "": None}.get(label, "!ListReading")
                    shape = ""
                    if shape_test:
                        declared = re.sub(r"\btyped\b", lambda _: "std::declval<const T&>()", expr)
                        shape = f" && {shape_test}<decltype({declared})>"
                    concepts.append(f"template <class T>\nconcept {concept} = requires(const Context& context, const T& typed) {{\n"
                                    f"    reflect(context, {expr});\n}}{shape};")
                    tests.append((f"{concept}<::radude::sysml::{m}>", expr, guards[i] if i < len(guards) else None))
                readable = " || ".join(t for t, _, _ in tests)
                # Whether elements of kinds that specialise the metaclass only
                # in the metamodel (each read as its own model class) are read too.
                others = metamodel_only[m]
                if others:
                    readable_elsewhere = " && ".join(
                        "(" + " || ".join(t.replace(f"<::radude::sysml::{m}>", f"<::radude::sysml::{k}>")
                                          for t, _, _ in tests) + ")"
                        for k in others)
                lines.append("    auto read = [&]<class T>(const T& typed) -> Value {")
                for i, (test, expr, guard) in enumerate(tests):
                    keyword = "if" if i == 0 else "} else if"
                    generic = test.replace(f"<::radude::sysml::{m}>", "<T>")
                    lines.append(f"        {keyword} constexpr ({generic}) {{")
                    if guard:
                        lines.append(f"            if ({guard}) return reflect(context, {expr});")
                        lines.append("            return {};")
                    else:
                        lines.append(f"            return reflect(context, {expr});")
                lines.append("        } else {")
                lines.append("            return {};")
                lines.append("        }")
                lines.append("    };")
                # Kinds that specialise the metaclass only in the metamodel
                # have another model class: they are read as that class, else
                # through what accepts any namespace, or any element.
                lines.append(f"    if (const auto* model = as<::radude::sysml::{m}>(&element)) return read(*model);")
                for k in metamodel_only[m]:
                    lines.append(f"    if (const auto* other = as<::radude::sysml::{k}>(&element)) return read(*other);")
                lines.append("    if (const auto* ns = as<::radude::sysml::Namespace>(&element)) return read(*ns);")
                lines.append("    return read(element);")
            lines.append("}")
            getters.append("\n".join(lines))
            bindings.append(f"    {{{kinds[m]}, \"{name}\", &{fn}, {readable}, {readable_elsewhere}}},")

    out = ["// Generated from reflection.json by generate_reflection.py. Do not edit.", "",
           '#include "reflection/conversions.hpp"',
           '#include "reflection/custom_getters.hpp"',
           '#include "reflection/table.hpp"', "",
           '#include "radude/sysml.model/generated/accessors.hpp"',
           '#include "radude/sysml.model/generated/classes.hpp"',
           '#include "radude/sysml.model/accessor_searches.hpp"',
           '#include "radude/sysml.model/action_slots.hpp"',
           '#include "radude/sysml.model/arguments_accessor.hpp"',
           '#include "radude/sysml.model/feature_walks.hpp"',
           '#include "radude/sysml.model/featuring_stream.hpp"',
           '#include "radude/sysml.model/membership_walk.hpp"',
           '#include "radude/sysml.model/derived_properties.hpp"',
           '#include "radude/sysml.model/element_views.hpp"',
           '#include "radude/sysml.model/heritage_stream.hpp"',
           '#include "radude/sysml.model/members.hpp"',
           '#include "radude/sysml.model/type_operations.hpp"', "",
           "namespace radude::sysml::vm::detail {", "namespace {", ""]
    out += concepts
    out.append("")
    out += [g + "\n" for g in getters]
    out.append("const ReflectionBinding generated_bindings[] = {")
    out += bindings
    out.append("};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::span<const ReflectionBinding> generated_reflection_bindings() noexcept { return generated_bindings; }")
    out.append(f"std::size_t generated_reflection_name_count() noexcept {{ return {len(names)}; }}")
    out.append("")
    out.append("}  // namespace radude::sysml::vm::detail")
    text = "\n".join(out) + "\n"
    os.makedirs(os.path.dirname(out_path), exist_ok=True)
    if os.path.exists(out_path) and open(out_path).read() == text:
        return
    with open(out_path, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
