#include "radude/sysml.interpreter/element_ops.hpp"

#include "radude/sysml.interpreter/builtins.hpp"
#include "radude/sysml.model/accessor_searches.hpp"
#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/accessors.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/placeholders.hpp"

#include <algorithm>

namespace radude::sysml::vm {

namespace {

constexpr std::array<std::string_view, 2> library_names[] = {
    {"ScalarValues", "Integer"}, {"ScalarValues", "Real"},    {"ScalarValues", "Boolean"}, {"ScalarValues", "Positive"},
    {"ScalarValues", "String"},  {"ScalarValues", "Complex"}, {"ScalarValues", "Rational"}};

// The library type of a scalar kind, and its two-segment name.
std::pair<const Type*, std::span<const std::string_view>> library_type(ValueType kind, const LibraryCache& lib) {
    switch (kind) {
    case ValueType::Integer: return {lib.integer, library_names[0]};
    case ValueType::Real: return {lib.real, library_names[1]};
    case ValueType::Bool: return {lib.boolean, library_names[2]};
    case ValueType::Infinity: return {lib.positive, library_names[3]};
    case ValueType::String: return {lib.string, library_names[4]};
    case ValueType::Complex: return {lib.complex, library_names[5]};
    default: return {lib.rational, library_names[6]};
    }
}

// The typings of a feature: FeatureTyping and ConjugatedPortTyping targets.
template <class F>
bool any_typing(const Feature& feature, F&& test) {
    auto& heritage = feature.heritage();
    auto kinds = heritage.relationship_types();
    auto targets = heritage.elements();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::FeatureTyping && kinds[i] != Types::ConjugatedPortTyping) continue;
        if (auto* t = as<Type>(targets[i]); t != nullptr && test(*t)) return true;
    }
    return false;
}

unsigned kind_of(const Element& e) { return static_cast<unsigned>(e.type_id()); }

// Library metaclasses specialise as the metamodel does: a calculation usage
// is an expression, a connection usage a part usage.
bool kind_conforms(unsigned kind, unsigned base) {
    return kind == base || is_metamodel_subtype_kind(static_cast<Types>(kind), static_cast<Types>(base));
}

bool scalar_is_instance(const ScalarView& item, const Type& type, const LibraryCache& lib, bool exact) {
    switch (item.kind) {
    case ValueType::Element: {
        auto* f = as<Feature>(item.element);
        if (f == nullptr) return false;
        if (f == &type) return true;
        return any_typing(*f, [&](const Type& t) { return exact ? &t == &type : specializes(t, type); });
    }
    case ValueType::Metaclass: {
        if (exact) {
            if (item.metaclass != nullptr) return item.metaclass == &type;
            auto name = type.name();
            return is_standard_library_element(type) && name && name->view() == kind_name(item.element->type_id());
        }
        auto k = metaclass_kind(type);
        return k && kind_conforms(kind_of(*item.element), *k);
    }
    default: {
        auto [t, name] = library_type(item.kind, lib);
        if (t != nullptr) return exact ? t == &type : specializes(*t, type);
        return type.matches_qualified_name(name);
    }
    }
}

bool owned_metadata_matches(const Element& element, const Type& type, const LibraryCache& lib, bool exact) {
    std::vector<Value> metadata;
    collect_owned_metadata_to(metadata, element);
    for (auto& m : metadata)
        if (scalar_is_instance(*m.as_scalar(), type, lib, exact)) return true;
    return false;
}

bool scalar_is_meta(const ScalarView& item, const Type& type, const LibraryCache& lib, bool exact) {
    auto k = metaclass_kind(type);
    auto test_kind = [&](unsigned kind) { return k && (exact ? kind == *k : kind_conforms(kind, *k)); };
    switch (item.kind) {
    case ValueType::Element:
        if (k) return test_kind(kind_of(*item.element));
        return owned_metadata_matches(*item.element, type, lib, exact);
    case ValueType::Metaclass: return test_kind(kind_of(*item.element));
    default: return test_kind(static_cast<unsigned>(Types::DataType));
    }
}

enum class Quantifier { All, Some };

template <class Test>
bool test_sequence(const Value& value, Quantifier q, Test&& test) {
    switch (value.tag()) {
    case 9: return false;
    case 10: return test(ScalarView::of(0));
    case 11:
    case 12:
    case 13: {
        std::uint64_t n = value.size();
        for (std::uint64_t i = 0; i < n; ++i) {
            bool passes = test(*value.item(static_cast<std::int64_t>(i)));
            if (q == Quantifier::All && !passes) return false;
            if (q == Quantifier::Some && passes) return true;
        }
        return q == Quantifier::All;
    }
    default: return test(*value.as_scalar());
    }
}

BoundMetaclass bind(const Element& element, const LibraryCache& lib) {
    return BoundMetaclass{&element, lib.metaclass(kind_of(element))};
}

// Whether `member` redefines `feature`, directly or through a chain of
// redefinitions.
bool redefines(const Feature& member, const Feature& feature) {
    std::vector<const Feature*> pending{&member};
    std::vector<const Feature*> seen;
    while (!pending.empty()) {
        const Feature* current = pending.back();
        pending.pop_back();
        auto& heritage = current->heritage();
        for (std::uint32_t i = 0; i < heritage.size(); ++i) {
            if (heritage.relationship_types()[i] != Types::Redefinition) continue;
            auto* redefined = as<Feature>(heritage.elements()[i]);
            if (redefined == nullptr) continue;
            if (redefined == &feature) return true;
            if (std::find(seen.begin(), seen.end(), redefined) == seen.end()) {
                seen.push_back(redefined);
                pending.push_back(redefined);
            }
        }
    }
    return false;
}

}  // namespace

std::vector<const Expression*> operand_expressions(const Element& expression) {
    std::vector<const Expression*> out;
    auto* ns = as<Namespace>(&expression);
    if (ns == nullptr) return out;
    auto& list = ns->owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        Types k = list.relationship_types()[i];
        if (k == Types::ResultExpressionMembership || k == Types::ReturnParameterMembership) continue;
        if (k != Types::FeatureMembership && !is_subtype_kind(k, Types::FeatureMembership)) continue;
        auto* f = as<Feature>(list.elements()[i]);
        if (f == nullptr) continue;
        if (const Expression* value = f->value_expression()) {
            auto d = f->direction();
            if (d && (*d == FeatureDirectionKind::In || *d == FeatureDirectionKind::Inout)) out.push_back(value);
        } else if (auto* e = as<Expression>(f)) {
            out.push_back(e);
        }
    }
    return out;
}

const Type* first_type_of(const Element& element) {
    if (auto* f = as<Feature>(&element)) {
        const Type* found = nullptr;
        any_typing(*f, [&](const Type& t) {
            found = &t;
            return true;
        });
        return found;
    }
    return as<Type>(&element);
}

const Feature* find_feature_in_type(const Feature& feature, const Type* type, bool later_redefinition_wins) {
    // Chains and owners of an odd model may lead back to a type searched
    // before: each type is searched once.
    std::vector<const Type*> searched;
    while (type != nullptr) {
        if (auto* f = as<Feature>(type)) {
            auto chain = accessors::chaining_feature(*f).to_vector();
            if (!chain.empty()) type = chain.back();
        }
        if (std::find(searched.begin(), searched.end(), type) != searched.end()) return &feature;
        searched.push_back(type);
        const Feature* candidate = nullptr;
        for (Feature* visited : accessors::feature(*type).to_vector()) {
            if (visited == &feature) {
                candidate = visited;
                if (!later_redefinition_wins) break;
                continue;
            }
            if (redefines(*visited, feature)) {
                candidate = visited;
                break;
            }
        }
        if (candidate != nullptr && candidate != &feature) return candidate;
        if (candidate == &feature && feature.owner_link() != type) return candidate;
        auto* as_feature = as<Feature>(type);
        if (as_feature == nullptr) return &feature;
        type = as<Type>(as_feature->owner_link());
    }
    return &feature;
}

std::pair<const Expression*, const Type*> find_owned_feature(const Expression& expression) {
    const Feature* first = nullptr;
    const Feature* second = nullptr;
    Types first_kind = Types::Element;
    auto& list = expression.owned_relationship_list();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        Types k = list.relationship_types()[i];
        if (!is_subtype_kind(k, Types::FeatureMembership) && k != Types::FeatureMembership) continue;
        auto* f = as<Feature>(list.elements()[i]);
        if (f == nullptr) continue;
        if (first == nullptr) {
            first = f;
            first_kind = k;
        } else {
            second = f;
            break;
        }
    }
    if (first == nullptr) return {nullptr, nullptr};
    auto type_of = [](const Feature* reference) -> const Type* {
        if (reference == nullptr) return nullptr;
        const Type* t = first_type_of(*reference);
        if (t == nullptr || is_placeholder(*t)) return nullptr;
        return t;
    };
    bool parameter = first_kind == Types::ParameterMembership || first_kind == Types::ReturnParameterMembership ||
                     first_kind == Types::SubjectMembership || first_kind == Types::ActorMembership ||
                     first_kind == Types::StakeholderMembership;
    if (parameter && first->value_expression() != nullptr) return {first->value_expression(), type_of(second)};
    return {nullptr, type_of(first)};
}

expected<Value, OperationError> get_member_feature(const Value& value, const Feature& feature,
                                                   bool later_redefinition_wins) {
    auto resolve = [&](const ScalarView& item) -> expected<const Feature*, OperationError> {
        switch (item.kind) {
        case ValueType::Element: return find_feature_in_type(feature, as<Type>(item.element), later_redefinition_wins);
        case ValueType::Metaclass:
            return find_feature_in_type(feature, as<Type>(item.metaclass), later_redefinition_wins);
        default: return unexpected(OperationError{"type", "Built-in data types have no member features"});
        }
    };
    if (value.is_null()) return Value();
    if (value.is_range()) return unexpected(OperationError{"type", "Built-in data types have no member features"});
    std::vector<Value> out;
    std::uint64_t n = value.size();
    for (std::uint64_t i = 0; i < n; ++i) {
        auto r = resolve(*value.item(static_cast<std::int64_t>(i)));
        if (!r) return unexpected(r.error());
        if (*r != nullptr) out.emplace_back(static_cast<const Element*>(*r));
    }
    return Value::from_values(std::move(out));
}

std::optional<unsigned> metaclass_kind(const Type& type) {
    if (!is_standard_library_element(type)) return std::nullopt;
    auto name = type.name();
    if (!name) return std::nullopt;
    for (unsigned k = 0; k < 175; ++k)
        if (kind_name(static_cast<Types>(k)) == name->view()) return k;
    return std::nullopt;
}

bool is_instance(const ScalarView& item, const Type& type, const LibraryCache& lib) {
    return scalar_is_instance(item, type, lib, false);
}
bool has_type(const ScalarView& item, const Type& type, const LibraryCache& lib) {
    return scalar_is_instance(item, type, lib, true);
}
bool is_meta(const ScalarView& item, const Type& type, const LibraryCache& lib) {
    return scalar_is_meta(item, type, lib, false);
}
bool has_meta(const ScalarView& item, const Type& type, const LibraryCache& lib) {
    return scalar_is_meta(item, type, lib, true);
}

bool is_type_all(const Value& v, const Type& t, const LibraryCache& lib) {
    return test_sequence(v, Quantifier::All, [&](const ScalarView& s) { return is_instance(s, t, lib); });
}
bool has_type_all(const Value& v, const Type& t, const LibraryCache& lib) {
    return test_sequence(v, Quantifier::All, [&](const ScalarView& s) { return has_type(s, t, lib); });
}
bool is_meta_all(const Value& v, const Type& t, const LibraryCache& lib) {
    return test_sequence(v, Quantifier::All, [&](const ScalarView& s) { return is_meta(s, t, lib); });
}
bool has_meta_all(const Value& v, const Type& t, const LibraryCache& lib) {
    return test_sequence(v, Quantifier::All, [&](const ScalarView& s) { return has_meta(s, t, lib); });
}
bool type_test(const Value& v, const Type& t, const LibraryCache& lib) {
    return test_sequence(v, Quantifier::Some, [&](const ScalarView& s) { return is_instance(s, t, lib); });
}
bool meta_test(const Value& v, const Type& t, const LibraryCache& lib) {
    return test_sequence(v, Quantifier::Some, [&](const ScalarView& s) { return is_meta(s, t, lib); });
}

Value type_cast(const Value& value, const Type& type, const LibraryCache& lib) {
    switch (value.tag()) {
    case 9: return {};
    case 10: return is_instance(ScalarView::of(0), type, lib) ? value : Value();
    case 11:
    case 12:
    case 13: {
        std::vector<Value> kept;
        std::uint64_t n = value.size();
        for (std::uint64_t i = 0; i < n; ++i) {
            auto item = *value.item(static_cast<std::int64_t>(i));
            if (is_instance(item, type, lib)) kept.push_back(Value::from_scalar(item));
        }
        return Value::from_values(std::move(kept));
    }
    default: return is_instance(*value.as_scalar(), type, lib) ? value : Value();
    }
}

Value evaluate_meta_cast(const Value& value, const Type& type, const LibraryCache& lib) {
    std::vector<const Element*> elements;
    if (value.is_element() || value.is_element_list()) {
        elements = *value.as_elements();
    } else if (value.is_array()) {
        for (auto& i : value.get<Array>().items)
            if (i.is_element()) elements.push_back(i.element());
    } else {
        return {};
    }
    auto k = metaclass_kind(type);
    std::vector<Value> out;
    for (auto* e : elements) {
        if (k) {
            if (kind_conforms(kind_of(*e), *k)) out.emplace_back(bind(*e, lib));
            continue;
        }
        std::vector<Value> metadata;
        collect_owned_metadata_to(metadata, *e);
        for (auto& m : metadata)
            if (is_instance(*m.as_scalar(), type, lib)) out.push_back(std::move(m));
    }
    return Value::from_values(std::move(out));
}

void collect_owned_metadata_to(std::vector<Value>& out, const Element& element) {
    auto* ns = as<Namespace>(&element);
    if (ns == nullptr) return;
    auto visit = [&](const GenericRelatedElements& list) {
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            Types k = list.relationship_types()[i];
            bool membership = k == Types::OwningMembership || is_subtype_kind(k, Types::OwningMembership);
            bool annotation = k == Types::Annotation || is_subtype_kind(k, Types::Annotation);
            if (!membership && !annotation) continue;
            Element* m = list.elements()[i];
            if (m == nullptr || !is_any<MetadataFeature, MetadataUsage>(*m)) continue;
            auto annotated = annotated_elements(*m);
            if (std::find(annotated.begin(), annotated.end(), &element) != annotated.end()) out.emplace_back(m);
        }
    };
    visit(ns->prefixes());
    visit(ns->owned_relationship_list());
}

void collect_owned_metadata_to(std::vector<Value>& out, const Element& element, const LibraryCache& library) {
    collect_owned_metadata_to(out, element);
    out.emplace_back(bind(element, library));
}

Value get_metadata(const Element& element, const LibraryCache& library) {
    std::vector<Value> items;
    collect_owned_metadata_to(items, element, library);
    return Value::from_values(std::move(items));
}

expected<Value, OperationError> get_annotated_elements(const LibraryCache& library, const Value& value) {
    if (value.is_metaclass()) return value;
    if (value.is_element() && is_any<MetadataFeature, MetadataUsage>(*value.element())) {
        std::vector<Value> out;
        for (auto* e : annotated_elements(*value.element())) out.emplace_back(bind(*e, library));
        return Value::from_values(std::move(out));
    }
    return unexpected(OperationError{"type", "Cannot get annotated elements of non-metadata value."});
}

expected<std::int64_t, OperationError> get_array_index(const Value& indices, const Value& dimensions) {
    // Both counts are finite and equal before the walk, so it always ends.
    if (indices.size() != dimensions.size() || dimensions.is_unbounded_range())
        return unexpected(OperationError{"value", "index dimensions don't match array dimensions"});
    std::int64_t c = 1;
    std::uint64_t n = dimensions.size();
    for (std::uint64_t i = 0; i < n; ++i) {
        auto d = *dimensions.item(static_cast<std::int64_t>(i));
        if (d.kind != ValueType::Integer) return unexpected(OperationError{"type", "dimensions must be integer sequences"});
        auto e = *indices.item(static_cast<std::int64_t>(i));
        if (e.kind != ValueType::Integer)
            return unexpected(OperationError{"type", "array indices must be integer sequences"});
        if (e.integer < 1 || e.integer > d.integer) return unexpected(OperationError{"index", "array index out of bounds"});
        std::int64_t next = 0;
        if (__builtin_mul_overflow(d.integer, c - 1, &next) || __builtin_add_overflow(next, e.integer, &next))
            return unexpected(OperationError{"index", "array index out of bounds"});
        c = next;
    }
    return c;
}

}  // namespace radude::sysml::vm
