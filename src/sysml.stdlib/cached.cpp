// Filling the standard-library cache.

#include "radude/sysml.stdlib/cached.hpp"

#include <radude/sysml.model/members.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <stdexcept>
#include <vector>

namespace radude::sysml::stdlib {

namespace {

using Segments = std::vector<std::string_view>;

bool any_type(Types kind) { return is_subtype_kind(kind, Types::Type); }
bool any_feature(Types kind) { return is_subtype_kind(kind, Types::Feature); }
bool metaclass_kind(Types kind) { return kind == Types::Metaclass || kind == Types::MetadataDefinition; }
bool function_kind(Types kind) { return kind == Types::Function || kind == Types::Predicate; }
bool enumeration_usage(Types kind) { return kind == Types::EnumerationUsage; }

struct NamedEntry {
    Segments path;
    KindFilter accept;
};

const std::vector<NamedEntry>& named_table() {
    static const std::vector<NamedEntry> table{
        {{"Base", "Anything"}, any_type},
        {{"Collections", "OrderedCollection"}, any_type},
        {{"Collections", "Array"}, any_type},
        {{"Base", "Anything", "self"}, any_feature},
        {{"Base", "things", "that"}, any_feature},
        {{"Occurrences", "Occurrence", "this"}, any_feature},
        {{"Collections", "Collection", "elements"}, any_feature},
        {{"Collections", "Array", "dimensions"}, any_feature},
        {{"ScalarValues", "ScalarValue"}, any_type},
        {{"ScalarValues", "Boolean"}, any_type},
        {{"ScalarValues", "String"}, any_type},
        {{"ScalarValues", "NumericalValue"}, any_type},
        {{"ScalarValues", "Number"}, any_type},
        {{"ScalarValues", "Complex"}, any_type},
        {{"ScalarValues", "Real"}, any_type},
        {{"ScalarValues", "Rational"}, any_type},
        {{"ScalarValues", "Integer"}, any_type},
        {{"ScalarValues", "Natural"}, any_type},
        {{"ScalarValues", "Positive"}, any_type},
        {{"Metaobjects", "Metaobject", "annotatedElement"}, any_feature},
        {{"Metaobjects", "Metaobject"}, any_type},
        {{"Quantities", "TensorQuantityValue"}, any_type},
        {{"MeasurementReferences", "TensorMeasurementReference"}, any_type},
        {{"MeasurementReferences", "MeasurementUnit", "unitConversion"}, any_feature},
        {{"MeasurementReferences", "UnitConversion"}, any_type},
        {{"MeasurementReferences", "UnitConversion", "conversionFactor"}, any_feature},
        {{"MeasurementReferences", "UnitConversion", "referenceUnit"}, any_feature},
        {{"MeasurementReferences", "UnitPrefix"}, any_type},
        {{"MeasurementReferences", "UnitPrefix", "conversionFactor"}, any_feature},
        {{"Metaobjects", "SemanticMetadata"}, any_type},
        {{"Metaobjects", "SemanticMetadata", "baseType"}, any_feature},
    };
    return table;
}

const std::vector<Segments>& operator_table() {
    static const std::vector<Segments> table{
        {"ControlFunctions", "if"},   {"ControlFunctions", "??"},      {"ControlFunctions", "implies"},
        {"ControlFunctions", "or"},   {"DataFunctions", "|"},          {"DataFunctions", "xor"},
        {"ControlFunctions", "and"},  {"DataFunctions", "&"},          {"BaseFunctions", "=="},
        {"BaseFunctions", "==="},     {"BaseFunctions", "!="},         {"BaseFunctions", "!=="},
        {"BaseFunctions", "istype"},  {"BaseFunctions", "hastype"},    {"BaseFunctions", "@"},
        {"BaseFunctions", "@@"},      {"BaseFunctions", "as"},         {"BaseFunctions", "meta"},
        {"DataFunctions", "<"},       {"DataFunctions", "<="},         {"DataFunctions", ">"},
        {"DataFunctions", ">="},      {"DataFunctions", ".."},         {"DataFunctions", "+"},
        {"DataFunctions", "-"},       {"DataFunctions", "*"},          {"DataFunctions", "/"},
        {"DataFunctions", "%"},       {"DataFunctions", "**"},         {"DataFunctions", "^"},
        {"DataFunctions", "~"},       {"DataFunctions", "not"},        {"BaseFunctions", "all"},
        {"BaseFunctions", "["},       {"BaseFunctions", ","},          {"BaseFunctions", "#"},
        {"ControlFunctions", "."},    {"ControlFunctions", "collect"}, {"ControlFunctions", "select"},
    };
    return table;
}

struct LiteralGroup {
    Segments enumeration;
    std::vector<std::string_view> literals;
    KindFilter accept;
};

const std::vector<LiteralGroup>& literal_table() {
    static const std::vector<LiteralGroup> table{
        {{"KerML", "Root", "VisibilityKind"}, {"private", "protected", "public"}, any_feature},
        {{"KerML", "Core", "FeatureDirectionKind"}, {"in", "inout", "out"}, any_feature},
        {{"SysML", "Systems", "PortionKind"}, {"timeslice", "snapshot"}, enumeration_usage},
        {{"SysML", "Systems", "RequirementConstraintKind"}, {"assumption", "requirement"}, enumeration_usage},
        {{"SysML", "Systems", "StateSubactionKind"}, {"entry", "do", "exit"}, enumeration_usage},
        {{"SysML", "Systems", "TransitionFeatureKind"}, {"trigger", "guard", "effect"}, enumeration_usage},
        {{"SysML", "Systems", "TriggerKind"}, {"when", "at", "after"}, enumeration_usage},
    };
    return table;
}

/// The package and layer of a kind's metaclass, by kind value.
std::pair<std::string_view, std::string_view> metaclass_layer(std::size_t kind) {
    if (kind <= 13) return {"KerML", "Root"};
    if (kind <= 33 || kind == 174) return {"KerML", "Core"};
    if (kind <= 79 || kind == 173) return {"KerML", "Kernel"};
    return {"SysML", "Systems"};
}

const std::vector<Segments>& metaclass_table() {
    static const std::vector<Segments> table = [] {
        std::vector<Segments> out;
        for (std::size_t k = 0; k < kind_count; ++k) {
            auto [package, layer] = metaclass_layer(k);
            out.push_back({package, layer, kind_name(static_cast<Types>(k))});
        }
        return out;
    }();
    return table;
}

Element* member_named(const Element& element, std::string_view name) {
    const auto* ns = as<Namespace>(&element);
    if (ns == nullptr || ns->name_index() == nullptr) return nullptr;
    Membership* membership = find_member(*ns, StringID(name));
    if (membership == nullptr) return nullptr;
    Element* member = membership->member_element();
    return member != nullptr && !is_placeholder(*member) ? member : nullptr;
}

}  // namespace

void Handle::store(Element& element) {
    if (element_ != nullptr) return;
    document_ = Ref<BasicDocument>(element.document());
    element_ = &element;
}

Path named_path(Named which) noexcept { return named_table()[static_cast<std::size_t>(which)].path; }

Path metaclass_path(Types kind) { return metaclass_table().at(static_cast<std::size_t>(kind)); }

Path operator_function_path(std::size_t op) { return operator_table().at(op); }

Element* lookup_in_index(const StaticIndex& index, Path path, KindFilter accept) {
    if (path.empty()) return nullptr;
    const IndexedSymbol* chosen = nullptr;
    IndexedSymbol library;
    IndexedSymbol last;
    bool have_library = false;
    bool have_last = false;
    index.visit(StringID(path.front()), [&](const IndexedSymbol& symbol) {
        if (!have_library && symbol.node != nullptr &&
            symbol.node->document().document_tier() == DocumentTier::StandardLibrary) {
            library = symbol;
            have_library = true;
        }
        last = symbol;
        have_last = true;
    });
    if (have_library) chosen = &library;
    else if (have_last) chosen = &last;
    if (chosen == nullptr) return nullptr;
    auto* membership = as<Membership>(static_cast<Element*>(chosen->node));
    if (membership == nullptr) return nullptr;
    Element* current = membership->member_element();
    if (current == nullptr || is_placeholder(*current)) return nullptr;
    for (std::size_t i = 1; i < path.size() && current != nullptr; ++i) current = member_named(*current, path[i]);
    if (current == nullptr || !accept(current->type_id())) return nullptr;
    return current;
}

bool Cached::fill(Handle& handle, Path path, KindFilter accept, const Lookup& lookup) {
    if (handle) return true;
    ++lookups_;
    if (Element* found = lookup(path, accept)) {
        handle.store(*found);
        return true;
    }
    return false;
}

bool Cached::update(const StaticIndex& index) {
    return update(Lookup([&index](Path path, KindFilter accept) { return lookup_in_index(index, path, accept); }));
}

bool Cached::update(const Lookup& lookup) {
    if (all_complete_) return true;
    bool complete = true;
    const auto& named = named_table();
    for (std::size_t i = 0; i < named_count; ++i) complete &= fill(named_[i], named[i].path, named[i].accept, lookup);
    const auto& metaclasses = metaclass_table();
    for (std::size_t k = 0; k < kind_count; ++k) complete &= fill(metaclasses_[k], metaclasses[k], metaclass_kind, lookup);
    for (std::size_t i = 0; i < implicit_supertype_count; ++i)
        complete &= fill(implicit_supertypes_[i], implicit_supertype_path(i), any_type, lookup);
    const auto& operators = operator_table();
    for (std::size_t o = 0; o < operator_count; ++o) complete &= fill(operators_[o], operators[o], function_kind, lookup);
    const auto& groups = literal_table();
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const auto& group = groups[g];
        bool missing = false;
        for (std::size_t l = 0; l < group.literals.size(); ++l) missing |= !literals_[g][l];
        if (!missing) continue;
        ++lookups_;
        Element* enumeration = lookup(group.enumeration, any_type);
        if (enumeration == nullptr) {
            complete = false;
            continue;
        }
        for (std::size_t l = 0; l < group.literals.size(); ++l) {
            if (literals_[g][l]) continue;
            Element* literal = member_named(*enumeration, group.literals[l]);
            if (literal != nullptr && group.accept(literal->type_id())) literals_[g][l].store(*literal);
            else complete = false;
        }
    }
    all_complete_ = complete;
    return complete;
}

Element* Cached::metaclass_for(Types kind) const {
    const auto k = static_cast<std::size_t>(kind);
    if (k >= kind_count) throw std::out_of_range("invalid array<T, N> subscript");
    return metaclasses_[k].get();
}

Element* Cached::operator_function_for(std::size_t op) const {
    if (op >= operator_count) throw std::out_of_range("invalid array<T, N> subscript");
    return operators_[op].get();
}

Element* Cached::literal(std::size_t group, std::size_t value) const noexcept {
    const auto& groups = literal_table();
    if (group >= groups.size() || value >= groups[group].literals.size()) return nullptr;
    return literals_[group][value].get();
}

}  // namespace radude::sysml::stdlib
