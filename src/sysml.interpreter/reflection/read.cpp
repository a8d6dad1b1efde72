// Reading a metamodel property of the elements a value binds to their
// metaclasses; shared by the tree compiler and the byte-code machine so both
// give the same values and the same failures.

#include "radude/sysml.interpreter/reflection.hpp"

#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace radude::sysml::vm::detail {

bool is_reflection_scope(const Value& scope) {
    if (scope.is_metaclass()) return true;
    auto items = scope.as_array();
    if (!items || items->empty()) return false;
    for (const Value& item : *items)
        if (!item.is_metaclass()) return false;
    return true;
}

ReflectionGetter reflection_getter_of(const Feature& feature) {
    auto key = make_reflection_key(feature);
    return key ? find_reflection_getter(*key) : nullptr;
}

bool reads_by_reflection(const Feature& feature, const Value& scope) {
    if (is_reflection_scope(scope)) return true;
    // A metamodel property is read by reflection from whatever scope it is
    // asked of, so that a scope which is no bound element fails plainly
    // instead of reading the library's own feature.
    return !scope.is_null() && reflection_getter_of(feature) != nullptr;
}

expected<Value, ReflectionError> read_reflected_property(Context& context, const Feature& feature,
                                                         const Value& scope) {
    // The getter is the one bound under the metaclass that declares the
    // feature; it reads every bound element once, in order.
    ReflectionGetter getter = reflection_getter_of(feature);
    if (getter == nullptr)
        return unexpected(
            ReflectionError{"type-error", fmt::format("No reflection associated with {}", element_text(feature))});
    if (scope.is_metaclass()) return getter(context, *scope.get<BoundMetaclass>().element);
    std::vector<Value> items;
    if (auto listed = append_items_to(scope, items); !listed)
        return unexpected(ReflectionError{"model-error", std::string(listed.error())});
    Value result;
    for (const Value& item : items) {
        if (!item.is_metaclass())
            return unexpected(ReflectionError{
                "type-error", fmt::format("Cannot evaluate reflection to {} on {}", element_text(feature), item)});
        Value one = getter(context, *item.get<BoundMetaclass>().element);
        if (context.failed()) return Value();
        if (auto joined = concat(result, std::move(one)); !joined)
            return unexpected(ReflectionError{"model-error", std::string(joined.error())});
    }
    return result;
}

}  // namespace radude::sysml::vm::detail
