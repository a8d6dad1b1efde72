// Reading a metamodel property of the elements a value binds to their
// metaclasses; shared by the tree compiler and the byte-code machine so both
// give the same values and the same failures.

#include "radude/sysml.interpreter/reflection.hpp"

#include "radude/sysml.interpreter/element_ops.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <fmt/format.h>

namespace radude::sysml::vm::detail {

bool is_reflection_scope(const Value& scope) {
    if (scope.is_metaclass()) return true;
    auto items = scope.as_array();
    if (!items || items->empty()) return false;
    for (const Value& item : *items)
        if (!item.is_metaclass()) return false;
    return true;
}

expected<Value, ReflectionError> read_reflected_property(Context& context, const Feature& feature,
                                                         const Value& scope) {
    // The getter is the one bound under the metaclass that declares the
    // feature; it reads every bound element once, in order.
    auto key = make_reflection_key(feature);
    ReflectionGetter getter = key ? find_reflection_getter(*key) : nullptr;
    if (getter == nullptr)
        return unexpected(
            ReflectionError{"type-error", fmt::format("No reflection associated with {}", element_text(feature))});
    auto read = [&](const Value& bound) { return getter(context, *bound.get<BoundMetaclass>().element); };
    if (scope.is_metaclass()) return read(scope);
    Value result;
    auto items = scope.as_array();
    for (const Value& item : *items) {
        Value one = read(item);
        if (context.failed()) return Value();
        if (auto joined = concat(result, std::move(one)); !joined)
            return unexpected(ReflectionError{"value-error", std::string(joined.error())});
    }
    return result;
}

}  // namespace radude::sysml::vm::detail
