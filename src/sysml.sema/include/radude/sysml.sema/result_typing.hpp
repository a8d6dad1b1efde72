#pragma once
// The result types of expressions that name lookups need before anything is
// evaluated: a feature reference is typed by the feature it names, a chain by
// its target feature (both set when their references resolve), an expression
// with a return parameter (a cast, a metadata access) by that parameter, and
// an index expression like the sequence it indexes. A feature chain through
// such an expression is then searched inside that type. With the library
// cache, literals and operator expressions are typed too (see
// operator_typing.hpp).

#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <radude/sysml.stdlib/cached.hpp>

#include <cstddef>

namespace radude::sysml {

/// Sets the expression's result typing when it is not set and can be told
/// from what is resolved so far; true when it was set now. Operator
/// expressions are typed only with `operators`, once every reference is
/// resolved: their operands' types must be final.
bool type_expression(Expression& expression, const stdlib::Cached* cache = nullptr, bool operators = false);

/// `type_expression` for every expression of the document; returns how many
/// were typed now.
std::size_t type_document_expressions(GeneratedDocument& document, const stdlib::Cached* cache = nullptr,
                                      bool operators = false);

}  // namespace radude::sysml
