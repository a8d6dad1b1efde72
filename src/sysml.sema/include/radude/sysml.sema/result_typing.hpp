#pragma once
// The result types of expressions that name lookups need before anything is
// evaluated: a feature reference is typed by the feature it names, a chain by
// its target feature (both set when their references resolve), an expression
// with a return parameter (a cast, a metadata access) by that parameter, and
// an index expression like the sequence it indexes. A feature chain through
// such an expression is then searched inside that type.

#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <cstddef>

namespace radude::sysml {

/// Sets the expression's result typing when it is not set and can be told
/// from what is resolved so far; true when it was set now.
bool type_expression(Expression& expression);

/// `type_expression` for every expression of the document; returns how many
/// were typed now.
std::size_t type_document_expressions(GeneratedDocument& document);

}  // namespace radude::sysml
