#include "radude/sysml.interpreter/static_types.hpp"

#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/heritage_stream.hpp"

namespace radude::sysml::vm {

std::uint8_t multiplicity_level(std::uint8_t expected, std::uint8_t actual) {
    static constexpr std::uint8_t table[5][5] = {
        {2, 2, 1, 1, 0}, {1, 2, 1, 1, 0}, {2, 2, 2, 2, 2}, {1, 2, 1, 2, 2}, {0, 0, 1, 1, 2}};
    return expected < 5 && actual < 5 ? table[expected][actual] : 0;
}

bool kind_accepts(std::uint8_t expected, std::uint8_t actual) {
    switch (expected) {
    case kind::Integer: return actual == kind::Integer || actual == kind::Real || actual == kind::Infinity;
    case kind::Real:
        return actual == kind::Integer || actual == kind::Real || actual == kind::Infinity || actual == kind::Rational;
    case kind::Bool: return true;
    case kind::Complex:
        return actual == kind::Integer || actual == kind::Real || actual == kind::Infinity ||
               actual == kind::Complex || actual == kind::Rational;
    case kind::Null:
    case kind::Infinity:
    case kind::String:
    case kind::Element: return actual == expected;
    default: return actual == kind::Integer || actual == kind::Infinity || actual == kind::Rational;
    }
}

std::uint8_t fits(const StaticType& actual, const TypeSpec& expected) {
    std::uint8_t level = multiplicity_level(expected.multiplicity, actual.multiplicity);
    if (level == 0) return 0;
    if (!expected.type_name.empty() && actual.type != nullptr)
        return specializes(*actual.type, expected.type_name) ? level : 0;
    return kind_accepts(expected.kind, actual.kind) ? level : 0;
}

bool count_fits(const Value& value, std::uint8_t multiplicity) {
    std::uint64_t n = value.size();
    switch (multiplicity) {
    case shape::Optional: return n <= 1;
    case shape::One: return n == 1;
    case shape::Any: return true;
    case shape::Some: return n >= 1;
    default: return n >= 2;
    }
}

StaticType static_type_of(const Value& value) {
    StaticType t;
    std::uint64_t n = value.size();
    t.multiplicity = n == 0 ? shape::Optional : n == 1 ? shape::One : shape::Many;
    switch (value.tag()) {
    case 0:
    case 10: t.kind = kind::Integer; break;
    case 1: t.kind = kind::Real; break;
    case 2: t.kind = kind::Bool; break;
    case 3: t.kind = kind::Infinity; break;
    case 4: t.kind = kind::String; break;
    case 5: t.kind = kind::Element; t.type = first_type_of(*value.element()); break;
    case 6: t.kind = kind::Element; t.type = as<Type>(value.get<BoundMetaclass>().metaclass); break;
    case 7: t.kind = kind::Complex; break;
    case 8: t.kind = kind::Rational; break;
    case 9: t.kind = kind::Null; break;
    case 11: {
        auto& items = value.get<Array>().items;
        if (!items.empty()) {
            auto first = static_type_of(items.front());
            t.kind = first.kind;
            t.type = first.type;
        }
        break;
    }
    default: t.kind = kind::Element; t.type = first_type_of(*value.as_elements()->front()); break;
    }
    return t;
}

bool value_fits(const StaticType& expected, const Value& value) {
    if (!count_fits(value, expected.multiplicity)) return false;
    StaticType actual = static_type_of(value);
    if (expected.type != nullptr) {
        if (actual.type != nullptr) return specializes(*actual.type, *expected.type);
        if (expected.kind == kind::Element) return false;
    }
    return kind_accepts(expected.kind, actual.kind);
}

std::string format_static_type(const StaticType& type) { return format_static_type(type.kind, type.multiplicity); }

}  // namespace radude::sysml::vm
