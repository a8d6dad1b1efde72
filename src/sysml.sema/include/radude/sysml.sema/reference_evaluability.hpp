#pragma once
// Whether a reference, invocation, constructor, select, collect, feature
// chain or trigger expression can be evaluated at model level.
//
// A feature reference is when what it names is an evaluable expression, a
// feature of metadata, a feature that nothing features and whose value (if
// any) is evaluable, or a feature that specialises `Base::Anything::self`.
// An invocation is only when it invokes one of the standard library's
// operator functions (but `~`, `all` and `[`) with evaluable arguments. A
// constructor, select or collect is when its arguments are; a feature chain
// when its first argument is and the chain has a result type; a trigger
// when its first argument is.

#include <radude/sysml.model/generated/classes.hpp>

namespace radude::sysml::stdlib {
class Cached;
}

namespace radude::sysml {

/// Whether the kind's evaluability is decided here.
bool has_reference_evaluability(Types kind) noexcept;

/// Decides and stores the flag of an expression of such a kind (a flag
/// fixed by the expression's kind is kept). `cache` may be null: a
/// reference then looks for `Base::Anything::self` by its path.
void decide_reference_evaluability(Expression& expression, const stdlib::Cached* cache);

}  // namespace radude::sysml
