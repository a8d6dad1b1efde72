#pragma once
// The model's own expression evaluator as analysis uses it: the library
// handles the evaluator consults, taken from the standard-library cache, and
// the evaluator of multiplicity bounds. Every evaluation is bounded by the
// evaluator's step and depth limits, so hostile expressions (recursive
// constants, endless chains) end with no value instead of hanging.

#include "radude/sysml.sema/multiplicity_bounds.hpp"

#include <radude/sysml.interpreter/compiler.hpp>
#include <radude/sysml.interpreter/context.hpp>
#include <radude/sysml.stdlib/cached.hpp>

namespace radude::sysml {

/// The evaluator's library handles from the cache; every handle is empty
/// without a cache.
vm::LibraryCache evaluation_library(const stdlib::Cached* cache);

/// Evaluates bounds expressions with the expression evaluator, discarding
/// its diagnostics: a multiplicity that does not evaluate simply stays
/// unevaluated.
class ModelBoundsEvaluator final : public BoundsEvaluator {
public:
    explicit ModelBoundsEvaluator(const vm::LibraryCache& library) : context_(library) {}
    std::optional<BoundsValue> evaluate(const Expression& expression, const Element& context) override;

private:
    vm::Context context_;
    vm::Compiler compiler_;
};

}  // namespace radude::sysml
