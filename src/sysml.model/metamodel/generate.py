#!/usr/bin/env python3
"""Generates the repetitive C++ of the model from metamodel.json.

Usage: generate.py <metamodel.json> <output dir>

Writes, under the output dir:
  include/radude/sysml.model/generated/kinds.hpp    kinds, names, subtype rows, header fields
  include/radude/sysml.model/generated/classes.hpp  one class per metaclass with its members
  generated_kinds.cpp                               name table, subtype tables, relationship ends, slot classes
  generated_classes.cpp                             constructors, reset and visits of the classes
  generated_pools.cpp                               per-kind construction and destruction table
Files are only rewritten when their text changes.

A class marked "hand_written_members" gets the declarations (and short inline
bodies) of include/radude/sysml.model/members/<class_name>.inc included in the
public section of its generated body; the metamodel itself holds no C++.
"""
import json
import os
import sys

KIND_COUNT = 175


def load(path):
    with open(path, encoding="utf-8") as f:
        model = json.load(f)
    classes = model["classes"]
    by_name = {c["name"]: c for c in classes}
    kinds = sorted((c for c in classes if "kind" in c), key=lambda c: c["kind"])
    if [c["kind"] for c in kinds] != list(range(KIND_COUNT)):
        sys.exit("metamodel: kinds must be numbered 0..174 without gaps")
    for c in classes:
        for b in c["bases"]:
            if b not in by_name:
                sys.exit(f"metamodel: {c['name']} names unknown base {b}")
    return model, classes, by_name, kinds


def ident(name):
    """C++ identifier of a class for use in generated names (detail::X -> detail_X)."""
    return name.replace("::", "_")


def ancestors(name, by_name, extra=False, memo=None):
    """Every class `name` derives from (itself included), through all bases;
    with extra=True also through the further metamodel generalisations."""
    seen = set()
    stack = [name]
    while stack:
        n = stack.pop()
        if n in seen:
            continue
        seen.add(n)
        c = by_name[n]
        stack.extend(c["bases"])
        if extra:
            stack.extend(c.get("metamodel_generalizations", []))
    return seen


def row_text(cls_name, kinds, anc):
    bits = ["0"] * KIND_COUNT
    for k in kinds:
        if cls_name in anc[k["name"]]:
            bits[KIND_COUNT - 1 - k["kind"]] = "1"
    return "".join(bits)


def topo_order(classes, by_name):
    order, done = [], set()

    def visit(n):
        if n in done:
            return
        for b in by_name[n]["bases"]:
            visit(b)
        done.add(n)
        order.append(by_name[n])

    for c in classes:
        visit(c["name"])
    return order


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


HEADER_NOTE = "// Generated from metamodel.json by generate.py. Do not edit.\n"


def cxx_class(name):
    return name  # detail::X stays qualified inside radude::sysml


def initial_header(model):
    data = [0] * 7
    for f in model["header_fields"]:
        data[f["byte"]] |= (f["initial"] & ((1 << f["width"]) - 1)) << f["bit"]
    return data


def gen_kinds_hpp(model, classes, by_name, kinds, rows):
    out = ["#pragma once", HEADER_NOTE, "#include <array>", "#include <cstddef>", "#include <cstdint>",
           "#include <span>", "#include <string_view>", "", "namespace radude {", "class StringID;", "}", "",
           "namespace radude::sysml {", ""]
    out.append("/// The element kinds: one value per metaclass that elements can carry.")
    out.append("enum class Types : std::uint8_t {")
    for k in kinds:
        out.append(f"    {k['name']} = {k['kind']},")
    out.append("};")
    out.append("")
    concrete = [k for k in kinds if not k["abstract"]]
    for ename, values in model.get("enumerations", {}).items():
        out.append(f"enum class {ename} : std::uint8_t {{ {', '.join(f'{v} = {i}' for i, v in enumerate(values))} }};")
    out.append("")
    out.append("/// Operators of operator expressions; 0-34 can be given explicitly, 35-38 are")
    out.append("/// fixed by the index, dot, collect and select expressions.")
    out.append("enum class Operator : std::uint8_t {")
    for o in model["operators"]:
        out.append(f"    {o['name']} = {o['value']},")
    out.append("};")
    out.append("")
    out.append(f"inline constexpr std::size_t kind_count = {KIND_COUNT};")
    out.append(f"inline constexpr std::size_t concrete_kind_count = {len(concrete)};")
    out.append("")
    out.append("// Every class of the model: the kind classes, the two relationship bases")
    out.append("// without a kind, and the mixins.")
    detail = [c for c in classes if c["name"].startswith("detail::")]
    for c in classes:
        if "::" not in c["name"]:
            out.append(f"class {c['name']};")
    out.append("namespace detail {")
    for c in detail:
        out.append(f"class {c['name'].split('::')[1]};")
    out.append("}  // namespace detail")
    out.append("")
    out.append("/// A set of kinds as 175 characters '0'/'1': kind k is in the set when")
    out.append("/// character [174 - k] is '1' (the highest kind first).")
    out.append("using KindRow = std::array<char, 176>;")
    out.append("")
    out.append("namespace rows {")
    for c in classes:
        out.append(f'inline constexpr KindRow {ident(c["name"])}{{"{rows[c["name"]]}"}};')
    out.append("}  // namespace rows")
    out.append("")
    out.append("/// Static facts of a class: its kind (when it has one), its subtype row and name.")
    out.append("template <class T>")
    out.append("struct ClassInfo;")
    for c in classes:
        has_kind = "kind" in c
        kind = f"Types::{c['name']}" if has_kind else "Types{255}"
        out.append(f"template <>")
        out.append(f"struct ClassInfo<{cxx_class(c['name'])}> {{")
        out.append(f"    static constexpr bool has_kind = {'true' if has_kind else 'false'};")
        out.append(f"    static constexpr Types kind = {kind};")
        out.append(f"    static constexpr bool is_mixin = {'true' if c.get('mixin') else 'false'};")
        out.append(f"    static constexpr const KindRow& row = rows::{ident(c['name'])};")
        out.append(f'    static constexpr std::string_view name = "{c["name"]}";')
        out.append("};")
    out.append("")
    out.append("/// A list of class types, for code that walks every class at compile time.")
    out.append("template <class... T>")
    out.append("struct TypeList {};")
    out.append("/// Every class of the model, kinds in kind order first.")
    out.append("using AllClasses = TypeList<")
    out.append(",\n".join("    " + cxx_class(c["name"]) for c in classes) + ">;")
    out.append("/// The class of a kind.")
    out.append("template <Types K>")
    out.append("struct KindClass;")
    for k in kinds:
        out.append(f"template <>")
        out.append(f"struct KindClass<Types::{k['name']}> {{")
        out.append(f"    using type = {k['name']};")
        out.append("};")
    out.append("")
    out.append("/// The fields of the seven header flag bytes of every element.")
    out.append("struct HeaderField {")
    out.append("    std::uint8_t byte;")
    out.append("    std::uint8_t bit;")
    out.append("    std::uint8_t width;")
    out.append("};")
    out.append("namespace header {")
    for f in model["header_fields"]:
        out.append(f"inline constexpr HeaderField {f['name']}{{{f['byte']}, {f['bit']}, {f['width']}}};")
    init = ", ".join(f"0x{b:02X}" for b in initial_header(model))
    out.append(f"inline constexpr std::array<std::uint8_t, 7> initial{{{init}}};")
    out.append("}  // namespace header")
    out.append("")
    out.append("/// StringID of a kind; \"unknown\" for a value above 174.")
    out.append("std::string_view kind_name(Types kind) noexcept;")
    out.append("/// True for the ten abstract kinds, which no element carries.")
    out.append("bool is_abstract_kind(Types kind) noexcept;")
    out.append("/// Pool index of a concrete kind (its position among the concrete kinds), -1 otherwise.")
    out.append("int pool_index_of(Types kind) noexcept;")
    out.append("/// Kind served by pool `index`.")
    out.append("Types kind_of_pool(std::size_t index) noexcept;")
    out.append("/// The class-tree row of a kind (the kind and all kinds deriving from it), null above 174.")
    out.append("const KindRow* subtype_row(Types kind) noexcept;")
    out.append("/// Class-tree test: `kind` is `base` or derives from it. A kind above 174 is nothing.")
    out.append("bool is_subtype_kind(Types kind, Types base) noexcept;")
    out.append("/// The same test under the full generalisation hierarchy of the metamodel.")
    out.append("bool is_metamodel_subtype_kind(Types kind, Types base) noexcept;")
    out.append("")
    out.append("/// The operator's text in the textual notation, interned once per process.")
    out.append("radude::StringID operator_name(Operator op);")
    out.append("")
    out.append("/// Relationship ends: allowed source and target kinds and the chaining flag.")
    out.append("bool is_valid_relationship_source(Types relationship, Types source) noexcept;")
    out.append("bool is_valid_relationship_target(Types relationship, Types target) noexcept;")
    out.append("bool is_chaining_allowed(Types relationship) noexcept;")
    out.append("std::span<const Types> relationship_source_types(Types relationship) noexcept;")
    out.append("std::span<const Types> relationship_target_types(Types relationship) noexcept;")
    out.append("const KindRow& relationship_source_mask(Types relationship) noexcept;")
    out.append("const KindRow& relationship_target_mask(Types relationship) noexcept;")
    out.append("")
    out.append("/// The class a type relationship's source or target slot accepts (`Type`")
    out.append("/// for the other kinds).")
    out.append("Types member_slot_class(Types relationship, bool target_end) noexcept;")
    out.append("")
    out.append("}  // namespace radude::sysml")
    return "\n".join(out) + "\n"


def union_row(names, rows):
    bits = ["0"] * KIND_COUNT
    for n in names:
        for i, ch in enumerate(rows[n]):
            if ch == "1":
                bits[i] = "1"
    return "".join(bits)


def gen_kinds_cpp(model, classes, by_name, kinds, rows, mm_rows):
    out = [HEADER_NOTE, '#include "radude/sysml.model/generated/kinds.hpp"', "", "#include <radude/core/string_id.hpp>", "",
           "#include <cstdlib>", "",
           "namespace radude::sysml {", "namespace {", ""]
    out.append("constexpr std::string_view kind_names[] = {")
    for k in kinds:
        out.append(f'    "{k["name"]}",')
    out.append("};")
    out.append("")
    out.append("constexpr const KindRow* class_tree_rows[] = {")
    for k in kinds:
        out.append(f"    &rows::{k['name']},")
    out.append("};")
    out.append("")
    out.append("constexpr KindRow metamodel_rows[] = {")
    for k in kinds:
        out.append(f'    KindRow{{"{mm_rows[k["name"]]}"}},')
    out.append("};")
    out.append("")
    concrete = [k for k in kinds if not k["abstract"]]
    pool_of = {k["kind"]: i for i, k in enumerate(concrete)}
    out.append("constexpr short pool_indices[] = {")
    out.append("    " + ", ".join(str(pool_of.get(k["kind"], -1)) for k in kinds))
    out.append("};")
    out.append("constexpr Types pool_kinds[] = {")
    out.append("    " + ", ".join(f"Types::{k['name']}" for k in concrete))
    out.append("};")
    out.append("")
    out.append("struct EndRecord {")
    out.append("    std::span<const Types> sources;")
    out.append("    std::span<const Types> targets;")
    out.append("    KindRow source_mask;")
    out.append("    KindRow target_mask;")
    out.append("    bool chaining;")
    out.append("};")
    empty_row = "0" * KIND_COUNT
    for k in kinds:
        ends = k.get("ends")
        if ends:
            out.append(f"constexpr Types {k['name']}_sources[] = {{{', '.join('Types::' + s for s in ends['sources'])}}};")
            out.append(f"constexpr Types {k['name']}_targets[] = {{{', '.join('Types::' + s for s in ends['targets'])}}};")
    out.append("constexpr EndRecord end_records[] = {")
    for k in kinds:
        ends = k.get("ends")
        if ends:
            out.append(f'    {{{k["name"]}_sources, {k["name"]}_targets, KindRow{{"{union_row(ends["sources"], rows)}"}}, '
                       f'KindRow{{"{union_row(ends["targets"], rows)}"}}, {"true" if ends["chaining"] else "false"}}},')
        else:
            out.append(f'    {{{{}}, {{}}, KindRow{{"{empty_row}"}}, KindRow{{"{empty_row}"}}, false}},')
    out.append("};")
    out.append("")
    out.append("struct SlotClasses {")
    out.append("    Types source;")
    out.append("    Types target;")
    out.append("};")
    out.append("constexpr SlotClasses slot_classes[] = {")
    for k in kinds:
        slots = k.get("slot_classes", {"source": "Type", "target": "Type"})
        out.append(f"    {{Types::{slots['source']}, Types::{slots['target']}}},")
    out.append("};")
    out.append("")
    out.append("constexpr bool in_row(const KindRow& row, Types kind) noexcept {")
    out.append("    auto k = static_cast<std::size_t>(kind);")
    out.append("    return k < kind_count && row[kind_count - 1 - k] == '1';")
    out.append("}")
    out.append("")
    out.append("// A relationship kind above 174 is a broken invariant of the caller.")
    out.append("const EndRecord& end_record(Types relationship) noexcept {")
    out.append("    auto r = static_cast<std::size_t>(relationship);")
    out.append("    if (r >= kind_count) std::abort();")
    out.append("    return end_records[r];")
    out.append("}")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("std::string_view kind_name(Types kind) noexcept {")
    out.append("    auto k = static_cast<std::size_t>(kind);")
    out.append('    return k < kind_count ? kind_names[k] : std::string_view("unknown");')
    out.append("}")
    out.append("bool is_abstract_kind(Types kind) noexcept { return pool_index_of(kind) < 0; }")
    out.append("int pool_index_of(Types kind) noexcept {")
    out.append("    auto k = static_cast<std::size_t>(kind);")
    out.append("    return k < kind_count ? pool_indices[k] : -1;")
    out.append("}")
    out.append("Types kind_of_pool(std::size_t index) noexcept { return pool_kinds[index]; }")
    out.append("const KindRow* subtype_row(Types kind) noexcept {")
    out.append("    auto k = static_cast<std::size_t>(kind);")
    out.append("    return k < kind_count ? class_tree_rows[k] : nullptr;")
    out.append("}")
    out.append("bool is_subtype_kind(Types kind, Types base) noexcept {")
    out.append("    auto b = static_cast<std::size_t>(base);")
    out.append("    if (b >= kind_count) std::abort();")
    out.append("    return in_row(*class_tree_rows[b], kind);")
    out.append("}")
    out.append("bool is_metamodel_subtype_kind(Types kind, Types base) noexcept {")
    out.append("    auto b = static_cast<std::size_t>(base);")
    out.append("    if (b >= kind_count) std::abort();")
    out.append("    return in_row(metamodel_rows[b], kind);")
    out.append("}")
    out.append("bool is_valid_relationship_source(Types relationship, Types source) noexcept {")
    out.append("    return in_row(end_record(relationship).source_mask, source);")
    out.append("}")
    out.append("bool is_valid_relationship_target(Types relationship, Types target) noexcept {")
    out.append("    return in_row(end_record(relationship).target_mask, target);")
    out.append("}")
    out.append("bool is_chaining_allowed(Types relationship) noexcept { return end_record(relationship).chaining; }")
    out.append("radude::StringID operator_name(Operator op) {")
    out.append("    switch (op) {")
    for o in model["operators"]:
        text = o["text"].replace("\\", "\\\\").replace('"', '\\"')
        out.append(f'    case Operator::{o["name"]}: {{ static const radude::StringID s("{text}"); return s; }}')
    out.append("    }")
    out.append("    std::abort();")
    out.append("}")
    out.append("std::span<const Types> relationship_source_types(Types relationship) noexcept {")
    out.append("    return end_record(relationship).sources;")
    out.append("}")
    out.append("std::span<const Types> relationship_target_types(Types relationship) noexcept {")
    out.append("    return end_record(relationship).targets;")
    out.append("}")
    out.append("const KindRow& relationship_source_mask(Types relationship) noexcept {")
    out.append("    return end_record(relationship).source_mask;")
    out.append("}")
    out.append("const KindRow& relationship_target_mask(Types relationship) noexcept {")
    out.append("    return end_record(relationship).target_mask;")
    out.append("}")
    out.append("Types member_slot_class(Types relationship, bool target_end) noexcept {")
    out.append("    auto r = static_cast<std::size_t>(relationship);")
    out.append("    if (r >= kind_count) return Types::Type;")
    out.append("    return target_end ? slot_classes[r].target : slot_classes[r].source;")
    out.append("}")
    out.append("")
    out.append("}  // namespace radude::sysml")
    return "\n".join(out) + "\n"


# What each member type of the metamodel description becomes in C++: its
# storage, its constructor initialiser, its accessors, its part in reset()
# and its step in a walk. A type without a walk step owns nothing to visit.
def _link_decl(m):
    n = m["name"]
    if m.get("link"):
        return [f"ReferenceLink {n}_link_;", f"Element* {n}_ = nullptr;"]
    return [f"Element* {n}_ = nullptr;"]


def _i64_decl(m):
    v = int(m.get("init", 0))
    lit = "INT64_MAX" if v == 9223372036854775807 else str(v)
    return [f"std::int64_t {m['name']}_ = {lit};"]


def _list_accessors(ty):
    def accessors(m, in_mixin):
        n = m["name"]
        return [f"const {ty}& {n}() const noexcept {{ return {n}_; }}", f"{ty}& {n}() noexcept {{ return {n}_; }}"]
    return accessors


def _value_accessors(ty):
    def accessors(m, in_mixin):
        n = m["name"]
        return [f"{ty} {n}() const noexcept {{ return {n}_; }}", f"void set_{n}({ty} v) noexcept {{ {n}_ = v; }}"]
    return accessors


def _owned_slot_accessors(m, in_mixin):
    n = m["name"]
    out = [f"Relationship* {n}() const noexcept {{ return static_cast<Relationship*>({n}_); }}",
           f"Element*& {n}_slot() noexcept {{ return {n}_; }}"]
    acc, target = m.get("accessor"), m.get("target")
    if acc:
        out.append(f"{target}* {acc}() const noexcept {{ return related_as<{target}>({n}_); }}")
    if not in_mixin:
        out.append(slot_accessor(m))
    return out


def _element_ref_accessors(m, in_mixin):
    n = m["name"]
    out = [f"Element* {n}() const noexcept {{ return {n}_; }}"]
    if m.get("link"):
        out.append(f"ReferenceLink {n}_link() const noexcept {{ return {n}_link_; }}")
    return out


def _element_ref_reset(m):
    n = m["name"]
    if m.get("link"):
        return [f"detail::unlink_reference(*this, {n}_, {n}_link_);", f"{n}_ = nullptr;"]
    return [f"{n}_ = nullptr;"]


def _element_ref_walk(n, self_name):
    # Reported only while this element owns what the reference holds.
    return f"if (detail::visit_slot(visitor, {n}_ != nullptr && {n}_->parent() == {self_name} ? {n}_ : nullptr)) return true;"


MEMBER_TYPES = {
    "relationship_list": dict(
        decl=lambda m: [f"GenericRelatedElements {m['name']}_;"],
        accessors=_list_accessors("GenericRelatedElements"),
        reset=lambda m: [f"{m['name']}_.clear();"],
        walk=lambda n, s: f"if (detail::visit_list(visitor, {n}_)) return true;"),
    "element_list": dict(
        decl=lambda m: [f"ElementKindList {m['name']}_;"],
        accessors=_list_accessors("ElementKindList"),
        reset=lambda m: [f"{m['name']}_.clear();"],
        walk=lambda n, s: f"if (detail::visit_vector(visitor, {n}_)) return true;"),
    "end_list": dict(
        decl=lambda m: [f"EndList {m['name']}_;"],
        accessors=_list_accessors("EndList"),
        reset=lambda m: [f"detail::unlink_ends(*this, {m['name']}_);", f"{m['name']}_.clear();"]),
    "owned_slot": dict(
        decl=lambda m: [f"Element* {m['name']}_ = nullptr;  // an owned relationship"],
        accessors=_owned_slot_accessors,
        reset=lambda m: [f"{m['name']}_ = nullptr;"],
        walk=lambda n, s: f"if (detail::visit_slot(visitor, {n}_)) return true;"),
    "element_ref": dict(
        decl=_link_decl,
        accessors=_element_ref_accessors,
        reset=_element_ref_reset,
        walk=_element_ref_walk),
    "string": dict(
        decl=lambda m: [f"std::pmr::string {m['name']}_;"],
        init=lambda m: f"{m['name']}_(memory_resource_of(document))",
        accessors=lambda m, in_mixin: [f"std::string_view {m['name']}() const noexcept {{ return {m['name']}_; }}",
                                       f"void set_{m['name']}(std::string_view text) {{ {m['name']}_.assign(text); }}"]),
    "string_id": dict(
        decl=lambda m: [f"StringID {m['name']}_;"],
        init=lambda m: f'{m["name"]}_(StringID("{m.get("init", "")}"))',
        accessors=lambda m, in_mixin: [f"StringID {m['name']}() const noexcept {{ return {m['name']}_; }}",
                                       f"void set_{m['name']}(StringID value) noexcept {{ {m['name']}_ = value; }}"]),
    "f64": dict(
        decl=lambda m: [f"double {m['name']}_ = {float(m.get('init', 0.0))!r};"],
        accessors=_value_accessors("double")),
    "u64": dict(
        decl=lambda m: [f"std::uint64_t {m['name']}_ = {int(m.get('init', 0))}u;"],
        accessors=_value_accessors("std::uint64_t")),
    "i64": dict(decl=_i64_decl, accessors=_value_accessors("std::int64_t")),
    "bool": dict(
        decl=lambda m: [f"bool {m['name']}_ = {'true' if m.get('init') else 'false'};"],
        accessors=_value_accessors("bool")),
    "type_ref": dict(
        decl=lambda m: [f"Type* {m['name']}_ = nullptr;"],
        accessors=lambda m, in_mixin: [f"Type* {m['name']}() const noexcept {{ return {m['name']}_; }}",
                                       "/// Holds one count on the type's document while it is another document.",
                                       f"void set_{m['name']}(Element& holder, Type* type) noexcept;"],
        reset=lambda m: [f"detail::drop_type_reference(*this, {m['name']}_);"]),
    "result_typing": dict(
        decl=lambda m: [f"std::uintptr_t {m['name']}_ = 0;"],
        accessors=lambda m, in_mixin: [
            f"std::uintptr_t {m['name']}() const noexcept {{ return {m['name']}_; }}",
            "/// Stores the tagged word; a type of another document is held by one count on it.",
            f"void set_{m['name']}(std::uintptr_t word) noexcept;",
            f"void clear_{m['name']}() noexcept {{ set_{m['name']}(0); }}"],
        reset=lambda m: [f"set_{m['name']}(0);"]),
    "redefinition_map_ptr": dict(
        decl=lambda m: [f"RedefinitionMap* {m['name']}_ = nullptr;"],
        accessors=lambda m, in_mixin: [],
        reset=lambda m: [f"detail::give_back_redefinition_map(*this, {m['name']}_);"]),
    "name_index_ptr": dict(
        decl=lambda m: [f"NameIndexSlot {m['name']}_;"],
        accessors=lambda m, in_mixin: [],
        reset=lambda m: [f"{m['name']}_.release();"]),
}


def member_type(m):
    t = m["type"]
    if t not in MEMBER_TYPES:
        sys.exit(f"metamodel: unknown member type {t}")
    return MEMBER_TYPES[t]


def member_decl(m):
    return member_type(m)["decl"](m)


def member_ctor_init(m):
    init = member_type(m).get("init")
    return init(m) if init else None


def slot_accessor(m):
    n = m["name"]
    return f"MemberAccessor<{m['relationship']}, {m['target']}> {n}_accessor() noexcept {{ return {{*this, {n}_}}; }}"


def member_accessors(m, in_mixin=False):
    if m.get("accessor") is False:
        return []
    return member_type(m)["accessors"](m, in_mixin)


def member_reset(m, owner):
    reset = member_type(m).get("reset")
    return reset(m) if reset else []


WALKS = ["owned_relationships", "prefixes_and_children", "children", "body", "heritage"]


def walk_method(walk):
    return f"visit_{walk}"


def class_members(name, by_name):
    """Every member a class has: its own, its bases' and its mixins', by name."""
    out = {}
    for a in ancestors(name, by_name):
        for m in by_name[a].get("members", []):
            out[m["name"]] = m
    return out


def walk_step(step, members, self_name="this"):
    """Code of one step of a walk; it returns true from the walk on a stop."""
    if isinstance(step, dict):
        slots = ", ".join(f"{n}_" for n in step["batch"])
        return [f"if (detail::visit_batch(visitor, std::array<Element*, {len(step['batch'])}>{{{slots}}})) return true;"]
    if step.startswith("@"):
        return [f"if ({walk_method(step[1:])}(visitor)) return true;"]
    m = members.get(step)
    if m is None:
        sys.exit(f"metamodel: walk step {step} names no member")
    walk = member_type(m).get("walk")
    if walk is None:
        sys.exit(f"metamodel: walk step {step} is a member of type {m['type']}, which owns nothing")
    return [walk(m["name"], self_name)]


def declares_walk(name, walk, by_name):
    """Whether a class other than `name` above it already declares the walk."""
    return any(walk in by_name[a].get("walks", {}) for a in ancestors(name, by_name) if a != name)


def resolved_walk(name, walk, by_name):
    """The steps of a walk as the class runs it: its own or the nearest base's
    along the primary chain; none when no class declares it."""
    n = name
    while n is not None:
        walks = by_name[n].get("walks", {})
        if walk in walks:
            return walks[walk]
        bases = by_name[n]["bases"]
        n = bases[0] if bases else None
    return None


def owning_members(name, by_name):
    """Members through which a class owns relationships or elements."""
    return [m for m in class_members(name, by_name).values()
            if m["type"] in ("relationship_list", "element_list", "owned_slot")]


def check_walks(classes, by_name):
    """Every concrete class runs all four walks, and its owned-relationships
    walk reaches every member through which it owns something (members a
    class leaves out on purpose are named in its "walk_skips")."""
    for c in classes:
        for w in c.get("walks", {}):
            if w not in WALKS:
                sys.exit(f"metamodel: {c['name']} declares unknown walk {w}")
        if c.get("mixin") or c.get("abstract") or "kind" not in c:
            continue
        name = c["name"]
        for w in WALKS[:4]:
            if resolved_walk(name, w, by_name) is None:
                sys.exit(f"metamodel: {name} has no {w} walk")
        reached, pending = set(), ["@owned_relationships"]
        while pending:
            step = pending.pop()
            if isinstance(step, dict):
                reached.update(step["batch"])
                continue
            if step.startswith("@"):
                steps = resolved_walk(name, step[1:], by_name)
                if steps == "hand_written":
                    reached.update(resolved_hand_written(name, step[1:], by_name))
                    continue
                pending.extend(steps or [])
                continue
            reached.add(step)
        skips = set()
        for a in ancestors(name, by_name):
            skips.update(by_name[a].get("walk_skips", []))
        missing = [m["name"] for m in owning_members(name, by_name) if m["name"] not in reached | skips]
        if missing:
            sys.exit(f"metamodel: the walks of {name} miss {', '.join(missing)}")


def resolved_hand_written(name, walk, by_name):
    """The members a hand-written walk reports, as its class states them."""
    n = name
    while n is not None:
        if walk in by_name[n].get("walks", {}):
            return by_name[n].get("hand_written_walk_members", {}).get(walk, [])
        bases = by_name[n]["bases"]
        n = bases[0] if bases else None
    return []


OVERRIDE_SIGNATURES = {
    "set_related_element": "void set_related_element(Element& element, ReferenceInfo reference, RelatedElementOptions options) override;",
    "reset_relationship": "void reset_relationship(bool keep_element) override;",
    "related_element": "Element* related_element() const noexcept override;",
    "owning_related_element": "Element* owning_related_element() const noexcept override;",
    "on_parent_changed": "void on_parent_changed(Element* old_parent, Element* new_parent) override;",
    "on_owner_changed": "void on_owner_changed(Element* old_parent, Element* new_parent, Element* old_owner, Element* new_owner) override;",
    "on_name_changed": "void on_name_changed(int which, StringID old_value, StringID new_value) override;",
    "do_update_reference_link": "void do_update_reference_link(Element& node, const ReferenceDetails& details, std::optional<ReferenceLink> link) override;",
    "on_relationship_added": "void on_relationship_added(Relationship& relationship, Element* element) override;",
    "on_relationship_removed": "void on_relationship_removed(Relationship& relationship, Element* element) override;",
}


def all_mixins(name, by_name):
    return {a for a in ancestors(name, by_name) if by_name[a].get("mixin")}


def introduced_mixins(c, by_name):
    """Mixins that class c brings in beyond those of its primary base, in a
    stable order; their members are reset and visited by c."""
    if c.get("mixin") or not c["bases"]:
        return []
    primary = c["bases"][0]
    inherited = all_mixins(primary, by_name)
    order = []
    for b in c["bases"][1:]:
        for a in sorted(ancestors(b, by_name)):
            if by_name[a].get("mixin") and a not in inherited and a not in order:
                order.append(a)
    return order


def gen_classes_hpp(model, order, by_name):
    out = ["#pragma once", HEADER_NOTE, '#include "radude/sysml.model/element.hpp"',
           '#include "radude/sysml.model/member_accessor.hpp"',
           '#include "radude/sysml.model/name_index.hpp"', "",
           "#include <cstdint>", "#include <memory_resource>", "#include <span>", "#include <string>",
           "#include <string_view>", "", "namespace radude::sysml {", ""]
    for c in order:
        if c.get("hand_written"):
            continue
        name = c["name"]
        short = name.split("::")[-1]
        ns_open = name.startswith("detail::")
        if ns_open:
            out.append("namespace detail {")
        bases = ", ".join(f"public {b}" for b in c["bases"])
        kind = f" (kind {c['kind']})" if "kind" in c else ""
        out.append(f"/// {name}{kind}{', abstract' if c['abstract'] and 'kind' in c else ''}.")
        out.append(f"class {short}{' : ' + bases if bases else ''} {{")
        out.append("public:")
        members = c.get("members", [])
        if c.get("mixin"):
            for m in members:
                for line in member_accessors(m, in_mixin=True):
                    out.append("    " + line)
            if members:
                out.append("")
                out.append("protected:")
                out.append("    void reset_mixin_members(Element& self) noexcept;")
                out.append("")
                for m in members:
                    for line in member_decl(m):
                        out.append("    " + line)
            out.append("};")
            out.append("")
            continue
        out.append(f"    {short}(GeneratedDocument& document, Types kind);")
        for m in members:
            for line in member_accessors(m):
                out.append("    " + line)
        needs_reset = any(member_reset(m, c) for m in members) or any(
            by_name[x].get("members") for x in introduced_mixins(c, by_name))
        if needs_reset:
            out.append("    void reset() override;")
        for w, steps in c.get("walks", {}).items():
            virtual = "override" if declares_walk(name, w, by_name) or w != "heritage" else ""
            prefix = "" if virtual else "virtual "
            out.append(f"    {prefix}bool {walk_method(w)}(ChildrenVisitor& visitor) const{' ' + virtual if virtual else ''};")
        if list_members(c, by_name):
            out.append("    GenericRelatedElements* list_holding(const Element& relationship) noexcept override;")
        for o in c.get("overrides", []):
            out.append("    " + OVERRIDE_SIGNATURES[o])
        for mx in introduced_mixins(c, by_name):
            for m in by_name[mx].get("members", []):
                if m["type"] == "owned_slot":
                    out.append("    " + slot_accessor(m))
        for a in c.get("flag_accessors", []):
            for line in flag_accessor(a, c):
                out.append("    " + line)
        if c.get("hand_written_members"):
            out.append(f'#include "radude/sysml.model/members/{snake_name(short)}.inc"')
        for e in c.get("end_accessors", []):
            out.append("    " + end_accessor(e))
        slot_members = [m for m in members if m["type"] == "owned_slot"]
        if members:
            out.append("")
            out.append("protected:")
            for m in members:
                for line in member_decl(m):
                    out.append("    " + line)
        out.append("};")
        if ns_open:
            out.append("}  // namespace detail")
        out.append("")
    out.append("}  // namespace radude::sysml")
    return "\n".join(out) + "\n"


def check_hand_written_members(classes, metamodel_dir):
    """Every class marked with hand-written members has its members file."""
    members_dir = os.path.join(metamodel_dir, "..", "include", "radude", "sysml.model", "members")
    for c in classes:
        if c.get("hand_written_members"):
            path = os.path.join(members_dir, snake_name(c["name"].split("::")[-1]) + ".inc")
            if not os.path.isfile(path):
                sys.exit(f"metamodel: {c['name']} has hand-written members but no {os.path.normpath(path)}")


def snake_name(short):
    """File name of a class's hand-written members: Feature -> feature, TypeRelationship -> type_relationship."""
    return "".join(("_" + ch.lower()) if ch.isupper() and i else ch.lower() for i, ch in enumerate(short))


def end_accessor(e):
    """A relationship end under the class's own name: the target, the source
    (falling back to the owning type) or the owning type."""
    source = {"target": "related_element()", "source": "source_or_owner()", "owner": "type_owner()"}[e["end"]]
    return f"{e['type']}* {e['name']}() const noexcept {{ return as<{e['type']}>({source}); }}"


def flag_accessor(a, c):
    """Getter and setter of a property held in the header flag bytes."""
    n, f, t = a["name"], a["field"], a["type"]
    setter = a.get("setter", f"set_{n}")
    out = []
    if "present_field" in a:
        p = a["present_field"]
        out.append(f"std::optional<{t}> {n}() const noexcept {{")
        out.append(f"    if (!get_header(header::{p})) return std::nullopt;")
        out.append(f"    return {t}(get_header(header::{f}));")
        out.append("}")
        out.append(f"void {setter}(std::optional<{t}> value) noexcept {{")
        out.append(f"    set_header(header::{p}, value ? 1 : 0);")
        out.append(f"    set_header(header::{f}, value ? static_cast<unsigned>(*value) : 1u);")
        out.append("}")
        return out
    if t == "bool":
        out.append(f"bool {n}() const noexcept {{ return get_header(header::{f}) != 0; }}")
        value = "value ? 1u : 0u"
    else:
        out.append(f"{t} {n}() const noexcept {{ return {t}(get_header(header::{f})); }}")
        value = "static_cast<unsigned>(value)"
    if a.get("read_only"):
        return out
    if a.get("exact_kind"):
        out.append(f"/// Stores the value only for an element of exactly this kind.")
        out.append(f"bool {setter}({t} value) noexcept {{")
        out.append(f"    if (type_id() != Types::{c['name']}) return false;")
        out.append(f"    set_header(header::{f}, {value});")
        out.append("    return true;")
        out.append("}")
    elif "fixed_by" in a:
        out.append(f"/// Leaves the value alone while it is fixed.")
        out.append(f"void {setter}({t} value) noexcept {{")
        out.append(f"    if (!get_header(header::{a['fixed_by']})) set_header(header::{f}, {value});")
        out.append("}")
    else:
        out.append(f"void {setter}({t} value) noexcept {{ set_header(header::{f}, {value}); }}")
    return out


def list_members(c, by_name):
    """The relationship lists a class adds, its own and those of the mixins it brings in."""
    names = [m["name"] for m in c.get("members", []) if m["type"] == "relationship_list"]
    for mx in introduced_mixins(c, by_name):
        names += [m["name"] for m in by_name[mx].get("members", []) if m["type"] == "relationship_list"]
    return names


def header_assignments(c, by_name):
    return [f"set_header(header::{f}, {v});" for f, v in c.get("header", {}).items()]


def gen_classes_cpp(model, order, by_name):
    out = [HEADER_NOTE, '#include "radude/sysml.model/generated/classes.hpp"', "", "namespace radude::sysml {", ""]
    for c in order:
        if c.get("hand_written"):
            continue
        name = c["name"]
        short = name.split("::")[-1]
        members = c.get("members", [])
        if c.get("mixin"):
            if not members:
                continue
            out.append(f"void {name}::reset_mixin_members([[maybe_unused]] Element& self) noexcept {{")
            for m in members:
                for line in member_reset(m, c):
                    out.append("    " + line.replace("*this", "self"))
            out.append("}")
            out.append("")
            continue
        primary = c["bases"][0]
        inits = [f"{primary}(document, kind)"]
        inits += [i for i in (member_ctor_init(m) for m in members) if i]
        out.append(f"{name}::{short}([[maybe_unused]] GeneratedDocument& document, Types kind)")
        out.append(f"    : {', '.join(inits)} {{")
        for mx in introduced_mixins(c, by_name):
            for m in by_name[mx].get("members", []):
                init = member_ctor_init(m)
                if init:
                    out.append(f"    {init.split('(')[0]} = {init[len(init.split('(')[0]) + 1:-1]};")
        for line in header_assignments(c, by_name):
            out.append("    " + line)
        out.append("}")
        mixins = [x for x in introduced_mixins(c, by_name) if by_name[x].get("members")]
        if any(member_reset(m, c) for m in members) or mixins:
            out.append(f"void {name}::reset() {{")
            for m in members:
                for line in member_reset(m, c):
                    out.append("    " + line)
            for x in mixins:
                out.append(f"    {x}::reset_mixin_members(*this);")
            out.append(f"    {primary}::reset();")
            out.append("}")
        lists = list_members(c, by_name)
        if lists:
            out.append(f"GenericRelatedElements* {name}::list_holding(const Element& relationship) noexcept {{")
            for n in lists:
                out.append(f"    if ({n}_.index_of_relationship(relationship)) return &{n}_;")
            out.append(f"    return {primary}::list_holding(relationship);")
            out.append("}")
        all_members = class_members(name, by_name)
        for w, steps in c.get("walks", {}).items():
            if steps == "hand_written":
                continue
            out.append(f"bool {name}::{walk_method(w)}([[maybe_unused]] ChildrenVisitor& visitor) const {{")
            for step in steps:
                for line in walk_step(step, all_members):
                    out.append("    " + line)
            out.append("    return visitor.stopped();")
            out.append("}")
        out.append("")
    out.append("}  // namespace radude::sysml")
    return "\n".join(out) + "\n"


def gen_pools_cpp(model, kinds):
    out = [HEADER_NOTE, '#include "radude/sysml.model/generated/classes.hpp"',
           '#include "radude/sysml.model/detail/kind_ops.hpp"', "", "#include <new>", "",
           "namespace radude::sysml::detail {", ""]
    concrete = [k for k in kinds if not k["abstract"]]
    out.append("namespace {")
    for k in concrete:
        n = k["name"]
        post = k.get("post_construct")
        out.append(f"Element* construct_{n}(void* slot, GeneratedDocument& document, Types kind) {{")
        out.append(f"    auto* element = ::new (slot) {n}(document, kind);")
        if post:
            out.append(f"    {post}(*element);")
        out.append("    return element;")
        out.append("}")
        out.append(f"void destroy_{n}(Element* element) noexcept {{ static_cast<{n}*>(element)->~{n}(); }}")
    out.append("}  // namespace")
    out.append("")
    out.append(f"const KindOps kind_ops[{len(concrete)}] = {{")
    for k in concrete:
        n = k["name"]
        out.append(f"    {{Types::{n}, sizeof({n}), alignof({n}), {k['slots_per_block']}, &construct_{n}, &destroy_{n}}},")
    out.append("};")
    out.append("")
    out.append("}  // namespace radude::sysml::detail")
    return "\n".join(out) + "\n"


def check_slot_classes(kinds, by_name):
    """Every kind with the member-form source and target slots names the class
    each slot accepts; no other kind does."""
    for k in kinds:
        member_form = "detail::TypeRelationship" in ancestors(k["name"], by_name)
        slots = k.get("slot_classes")
        if member_form != (slots is not None):
            sys.exit(f"metamodel: {k['name']} slot_classes must be given exactly for the type relationships")
        for end in (slots or {}).values():
            if end not in by_name or "kind" not in by_name[end]:
                sys.exit(f"metamodel: {k['name']} names unknown slot class {end}")


def check_mixin_diamonds(classes, by_name):
    """A class must reach each mixin through one path only, so that narrowing
    to the mixin is unambiguous."""
    def paths(n, target):
        if n == target:
            return 1
        return sum(paths(b, target) for b in by_name[n]["bases"])
    for c in classes:
        for a in ancestors(c["name"], by_name):
            if a != c["name"] and paths(c["name"], a) > 1:
                sys.exit(f"metamodel: {c['name']} reaches {a} through more than one path")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    model, classes, by_name, kinds = load(sys.argv[1])
    outdir = sys.argv[2]
    check_mixin_diamonds(classes, by_name)
    check_walks(classes, by_name)
    check_slot_classes(kinds, by_name)
    check_hand_written_members(classes, os.path.dirname(os.path.abspath(sys.argv[1])))
    anc = {c["name"]: ancestors(c["name"], by_name) for c in classes}
    rows = {c["name"]: row_text(c["name"], kinds, anc) for c in classes}
    anc_mm = {k["name"]: ancestors(k["name"], by_name, extra=True) for k in kinds}
    mm_rows = {k["name"]: row_text(k["name"], kinds, anc_mm) for k in kinds}
    order = topo_order(classes, by_name)
    inc = os.path.join(outdir, "include", "radude", "sysml.model", "generated")
    write_if_changed(os.path.join(inc, "kinds.hpp"), gen_kinds_hpp(model, classes, by_name, kinds, rows))
    write_if_changed(os.path.join(inc, "classes.hpp"), gen_classes_hpp(model, order, by_name))
    write_if_changed(os.path.join(outdir, "generated_kinds.cpp"), gen_kinds_cpp(model, classes, by_name, kinds, rows, mm_rows))
    write_if_changed(os.path.join(outdir, "generated_classes.cpp"), gen_classes_cpp(model, order, by_name))
    write_if_changed(os.path.join(outdir, "generated_pools.cpp"), gen_pools_cpp(model, kinds))


if __name__ == "__main__":
    main()
