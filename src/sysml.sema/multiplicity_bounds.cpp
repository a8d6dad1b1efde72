// Evaluating and caching multiplicity bounds.

#include "radude/sysml.sema/multiplicity_bounds.hpp"

#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>

#include <limits>
#include <vector>

namespace radude::sysml {

namespace {

constexpr int kMaxSteps = 64;
constexpr std::int64_t kUnbounded = std::numeric_limits<std::int64_t>::max();

/// The value expressions of the operator's argument features, in order.
std::vector<const Expression*> arguments(const Expression& expression) {
    std::vector<const Expression*> out;
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::ParameterMembership) continue;
        const auto* feature = as<Feature>(children.element_at(i));
        out.push_back(feature != nullptr ? feature->value_expression() : nullptr);
    }
    return out;
}

/// A scalar: an integer or infinity, following constant references.
std::optional<BoundsValue> scalar(const Expression* expression, int& steps) {
    while (expression != nullptr && steps-- > 0) {
        switch (expression->type_id()) {
        case Types::LiteralInteger: {
            const auto value = static_cast<const LiteralInteger&>(*expression).value();
            if (value > static_cast<std::uint64_t>(kUnbounded - 1)) return std::nullopt;
            return BoundsValue{BoundsValue::Kind::Integer, static_cast<std::int64_t>(value), 0, true};
        }
        case Types::LiteralInfinity: return BoundsValue{BoundsValue::Kind::Infinity, 0, 0, false};
        case Types::FeatureReferenceExpression: {
            const auto* feature = as<Feature>(ResultTyping{expression->result_typing()}.get());
            if (feature == nullptr || is_placeholder(*feature)) return std::nullopt;
            expression = feature->value_expression();
            continue;
        }
        default: return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<BoundsValue> LiteralBoundsEvaluator::evaluate(const Expression& expression, const Element&) {
    int steps = kMaxSteps;
    if (expression.type_id() == Types::OperatorExpression &&
        static_cast<const OperatorExpression&>(expression).explicit_operator() == Operator::Range) {
        const auto operands = arguments(expression);
        if (operands.size() != 2) return std::nullopt;
        auto lower = scalar(operands[0], steps);
        auto upper = scalar(operands[1], steps);
        if (!lower || !upper || lower->kind != BoundsValue::Kind::Integer) return std::nullopt;
        if (upper->kind == BoundsValue::Kind::Infinity) return BoundsValue{BoundsValue::Kind::Range, lower->value, 0, false};
        return BoundsValue{BoundsValue::Kind::Range, lower->value, upper->value + 1, true};
    }
    return scalar(&expression, steps);
}

void evaluate_multiplicity_bounds(MultiplicityRange& range, BoundsEvaluator& evaluator) {
    const Expression* bounds = range.bounds_expression();
    if (bounds == nullptr) return;
    // A cross feature's multiplicity is evaluated for the end feature that owns it.
    const Element* context = &range;
    if (const auto* owner = as<Feature>(range.owner_link()))
        if (const auto* end = as<Feature>(owner->owner_link()); end != nullptr && end->owned_cross_feature() == owner)
            context = end;
    auto value = evaluator.evaluate(*bounds, *context);
    if (!value) return;
    switch (value->kind) {
    case BoundsValue::Kind::Integer: range.set_cached_bounds(IntegerRange(value->value, value->value + 1, true)); break;
    case BoundsValue::Kind::Infinity: range.set_cached_bounds(IntegerRange(0, kUnbounded, false)); break;
    case BoundsValue::Kind::Range:
        range.set_cached_bounds(IntegerRange(value->value, value->bounded ? value->upper : kUnbounded, value->bounded));
        break;
    }
}

void evaluate_document_bounds(GeneratedDocument& document, BoundsEvaluator& evaluator) {
    std::vector<MultiplicityRange*> ranges;
    document.for_each_of_subtype(Types::MultiplicityRange,
                                 [&](Element& e) { ranges.push_back(static_cast<MultiplicityRange*>(&e)); });
    for (MultiplicityRange* range : ranges) evaluate_multiplicity_bounds(*range, evaluator);
}

}  // namespace radude::sysml
