#pragma once
// Whether an expression can be evaluated at model level (from metadata
// inside the model). A plain expression, Boolean expression or invariant is
// when it specialises nothing explicitly, its features are `in` parameters
// without values or features of their own (the result parameter may have
// any direction), and its result expression, if any, is. An operator or
// index expression is when its operator is not `~`, `all` or `[` and every
// argument value is. The flag is stored on the expression (a flag fixed by
// the expression's kind is kept).

#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>

namespace radude::sysml::stdlib {
class Cached;
}

namespace radude::sysml {

/// Decides and stores the flag of an `Expression`, `BooleanExpression` or
/// `Invariant`; returns it.
bool post_transform_expression(Expression& expression);

/// Decides and stores the flag of an `OperatorExpression` or
/// `IndexExpression`.
void post_transform_operator_expression(Expression& expression);

/// Both, and the evaluability of reference and invocation expressions, for
/// every expression of the documents they apply to, inner expressions before
/// the expressions that read them.
void post_transform_expressions(std::span<GeneratedDocument* const> documents,
                                const stdlib::Cached* cache = nullptr);

}  // namespace radude::sysml
