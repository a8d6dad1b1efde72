#include "library_types.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <array>

namespace radude::sysml::rules {

const stdlib::Cached* run_library(const RuleContext& context) noexcept {
    const auto data = context.erased_data();
    return data.holds<ValidationData>() ? data.get<ValidationData>().lib : nullptr;
}

bool is_library_type(const Type& type, const Type* handle, std::span<const std::string_view> path) {
    if (is_placeholder(type)) return false;
    return handle != nullptr ? specializes(type, *handle) : specializes(type, path);
}

bool result_is(const Expression& expression, std::span<const std::string_view> path) {
    const Type* type = result_typing_of(expression).get();
    if (type != nullptr && is_library_type(*type, nullptr, path)) return true;
    // The value of `new T(...)` is a T, whatever its result feature records.
    if (expression.type_id() == Types::ConstructorExpression)
        if (const Type* made = instantiated_type(static_cast<const ConstructorExpression&>(expression)))
            return is_library_type(*made, nullptr, path);
    return false;
}

bool result_is_boolean(const Expression& expression, const stdlib::Cached* library) {
    static constexpr std::array<std::string_view, 2> boolean{"ScalarValues", "Boolean"};
    const Type* type = result_typing_of(expression).get();
    return type != nullptr && is_library_type(*type, library != nullptr ? library->boolean() : nullptr, boolean);
}

std::vector<const Expression*> input_arguments(const Expression& expression) {
    std::vector<const Expression*> out;
    const auto& owned = expression.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        if (!is_subtype_kind(owned.relationship_types()[i], Types::FeatureMembership)) continue;
        const auto* feature = as<Feature>(owned.elements()[i]);
        if (feature == nullptr) continue;
        // The operand in brackets (the unit of `value [unit]`) is held
        // directly through a plain feature membership.
        if (owned.relationship_types()[i] == Types::FeatureMembership && is<Expression>(*feature)) {
            out.push_back(static_cast<const Expression*>(feature));
            continue;
        }
        if (!feature->is_directed_as(FeatureDirectionKind::In)) continue;
        if (const Expression* value = feature->value_expression()) out.push_back(value);
    }
    return out;
}

}  // namespace radude::sysml::rules
