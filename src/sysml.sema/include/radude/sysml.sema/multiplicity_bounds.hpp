#pragma once
// Multiplicity range bounds: the bounds expression of every multiplicity
// range ([5], [*], [1..*], [0..n]) is evaluated once during analysis and the
// result cached on the range as a half-open interval (see `IntegerRange`).
//
// Evaluation goes through `BoundsEvaluator`. The built-in evaluator knows
// integer literals, `*`, the range operator `..` and references to features
// whose value is such an expression (a named constant), which is what
// multiplicities are written with; a full expression evaluator can be
// plugged in by implementing the same interface. Anything it cannot
// evaluate leaves the range unevaluated, without a diagnostic.

#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <cstdint>
#include <optional>

namespace radude::sysml {

/// The values a bounds expression can usefully give.
struct BoundsValue {
    enum class Kind : std::uint8_t { Integer, Infinity, Range } kind = Kind::Integer;
    /// Integer: the value; range: the lower bound.
    std::int64_t value = 0;
    /// Range: the exclusive upper bound, when bounded.
    std::int64_t upper = 0;
    bool bounded = true;
};

class BoundsEvaluator {
public:
    virtual ~BoundsEvaluator() = default;
    /// The value of `expression` evaluated for `context`; none when it has
    /// no value of the kinds above.
    virtual std::optional<BoundsValue> evaluate(const Expression& expression, const Element& context) = 0;
};

/// Literals, `*`, `a..b` and constant feature references, in a bounded
/// number of steps (reference cycles end).
class LiteralBoundsEvaluator final : public BoundsEvaluator {
public:
    std::optional<BoundsValue> evaluate(const Expression& expression, const Element& context) override;
};

/// Evaluates the range's bounds expression and caches the bounds.
void evaluate_multiplicity_bounds(MultiplicityRange& range, BoundsEvaluator& evaluator);
/// The same for every multiplicity range of the document.
void evaluate_document_bounds(GeneratedDocument& document, BoundsEvaluator& evaluator);

}  // namespace radude::sysml
