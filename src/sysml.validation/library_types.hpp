#pragma once
// Standard-library types as the rules see them: through the run's library
// cache when validation has one, by qualified name otherwise.

#include "radude/sysml.validation/rule_object.hpp"

#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <span>
#include <string_view>

namespace radude::sysml::rules {

/// The library cache of the run; null when the run has none.
const stdlib::Cached* run_library(const RuleContext& context) noexcept;

/// `type` is or specializes `handle` when that is given, else the library
/// type whose qualified name is `path` (root first).
bool is_library_type(const Type& type, const Type* handle, std::span<const std::string_view> path);

/// The result typing semantic analysis recorded for the expression.
inline ResultTyping result_typing_of(const Expression& expression) noexcept {
    return ResultTyping{expression.result_typing()};
}

/// The expression's recorded result type is or specializes the library type
/// named `path`; false without a result type.
bool result_is(const Expression& expression, std::span<const std::string_view> path);

/// The expression's recorded result type is the library's Boolean or
/// specializes it.
bool result_is_boolean(const Expression& expression, const stdlib::Cached* library);

/// The expression's own arguments in membership order: the values of its
/// input parameters (directed `in` or `inout`) and the operands it holds
/// directly, such as the unit in brackets.
std::vector<const Expression*> input_arguments(const Expression& expression);

}  // namespace radude::sysml::rules
