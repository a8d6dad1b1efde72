// The bounds of multiplicity ranges: bound expressions must be integers (or
// naturals, by configuration) and evaluated bounds must not be negative.

#include "documentation.hpp"
#include "library_types.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/action_slots.hpp>
#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.sema/operator_typing.hpp>

#include <fmt/format.h>

#include <limits>
#include <optional>
#include <vector>

namespace radude::sysml::rules {

namespace {

constexpr std::int64_t int_max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int_min = std::numeric_limits<std::int64_t>::min();

// A bound value: a number, or `*` (no upper limit).
struct Bound {
    std::int64_t value = 0;
    bool infinite = false;
};

// The value expressions of an expression's argument features, in order.
std::vector<const Expression*> argument_values(const Expression& expression) {
    std::vector<const Expression*> out;
    const auto& owned = expression.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const auto* membership = as<FeatureMembership>(owned.relationships()[i]);
        if (membership == nullptr) continue;
        const auto* feature = as<Feature>(membership->member_element());
        if (feature == nullptr) continue;
        if (const Expression* value = feature->value_expression()) out.push_back(value);
    }
    return out;
}

// Evaluates the literal forms a bound is written in: integers, `*`, and a
// sign in front of them. Anything else has no value known here.
std::optional<Bound> evaluate_bound(const Expression& expression, int depth = 0) {
    if (depth > 16) return std::nullopt;
    if (const auto* literal = as<LiteralInteger>(&expression)) {
        if (literal->value() > static_cast<std::uint64_t>(int_max)) return std::nullopt;
        return Bound{static_cast<std::int64_t>(literal->value()), false};
    }
    if (is<LiteralInfinity>(expression)) return Bound{0, true};
    if (expression.type_id() != Types::OperatorExpression) return std::nullopt;
    const auto& op = static_cast<const OperatorExpression&>(expression);
    const auto arguments = argument_values(expression);
    if (arguments.size() != 1) return std::nullopt;
    auto operand = evaluate_bound(*arguments[0], depth + 1);
    if (!operand || operand->infinite) return std::nullopt;
    if (op.explicit_operator() == Operator::Plus) return operand;
    if (op.explicit_operator() == Operator::Minus) {
        if (operand->value == int_min) return std::nullopt;
        return Bound{-operand->value, false};
    }
    return std::nullopt;
}

// The evaluated bounds of a range: cached ones when analysis stored them,
// else the literal bounds of its expression.
std::optional<IntegerRange> evaluated_bounds(const MultiplicityRange& range) {
    if (range.has_cached_bounds()) return range.cached_bounds();
    const Expression* bounds = range.bounds_expression();
    if (bounds == nullptr) return std::nullopt;
    std::optional<Bound> lower;
    std::optional<Bound> upper;
    if (const auto* op = as<OperatorExpression>(bounds);
        op != nullptr && bounds->type_id() == Types::OperatorExpression && op->explicit_operator() == Operator::Range) {
        const auto arguments = argument_values(*bounds);
        if (arguments.size() != 2) return std::nullopt;
        lower = evaluate_bound(*arguments[0]);
        upper = evaluate_bound(*arguments[1]);
        if (lower && lower->infinite) return std::nullopt;
    } else {
        upper = evaluate_bound(*bounds);
        if (upper && !upper->infinite) lower = upper;
        else if (upper) lower = Bound{0, false};
    }
    if (!lower || !upper) return std::nullopt;
    if (upper->infinite) return IntegerRange(lower->value, int_max, false);
    const std::int64_t end = upper->value == int_max ? int_max : upper->value + 1;
    return IntegerRange(lower->value, end, true);
}

// The lower and upper bound expressions of a range: `[n..m]` gives both,
// `[n]` only an upper one.
std::pair<const Expression*, const Expression*> bound_expressions(const MultiplicityRange& range) {
    const Expression* bounds = range.bounds_expression();
    if (bounds == nullptr) return {nullptr, nullptr};
    if (bounds->type_id() == Types::OperatorExpression &&
        static_cast<const OperatorExpression&>(*bounds).explicit_operator() == Operator::Range) {
        const auto arguments = argument_values(*bounds);
        if (arguments.size() != 2) return {nullptr, nullptr};
        return {arguments[0], arguments[1]};
    }
    return {nullptr, bounds};
}

// The value a bound stands for: the referenced feature of a reference,
// otherwise the result type analysis recorded (a classification test gives
// a Boolean whatever type it tests); none when unknown.
const Element* bound_value(const Expression& bound, const stdlib::Cached& library) {
    if (bound.type_id() == Types::FeatureReferenceExpression) return feature_reference_referent(bound);
    const ResultTyping typing = result_typing_of(bound);
    if (typing.get() != nullptr && typing.tag() == kClassificationTest) return library.boolean();
    return typing.get();
}

// Whether the feature declares a type itself (a typing the text wrote).
bool has_written_typing(const Feature& feature) {
    const auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::FeatureTyping) continue;
        const Relationship* relationship = list.relationship_at(i);
        if (relationship != nullptr && !relationship->is_implied()) return true;
    }
    return false;
}

// Reports `bound` unless its value is or specializes `expected`. A feature is
// shown by its first type, which is what the reader compares with.
void check_bound_type(const Expression& bound, const Type& expected, const stdlib::Cached& library,
                      RuleContext& context, std::string_view message) {
    const Element* value = bound_value(bound, library);
    if (value == nullptr || is_placeholder(*value) || is_placeholder(expected)) return;
    const auto* type = as<Type>(value);
    if (type != nullptr && specializes(*type, expected)) return;
    // A feature whose types are all implied (`attribute n = size(xs);`) has
    // no type of its own to judge: its value decides, which is not known here.
    if (const auto* feature = as<Feature>(value); feature != nullptr && !has_written_typing(*feature)) return;
    const Element* shown = value;
    if (const auto* feature = as<Feature>(value))
        if (const Type* first = first_typing(*feature)) shown = first;
    context.report(at_node(bound), "{}{}", message, qualified_name(*shown));
}

}  // namespace

std::string format_range(const IntegerRange& range) {
    const std::int64_t lower = range.lower();
    if (!range.bounded()) return fmt::format("[{}..*]", lower);
    const std::int64_t end = range.upper_field();
    const std::int64_t next = lower == int_max ? int_max : lower + 1;
    if (end == next) return fmt::format("[{}]", lower);
    const std::int64_t last = end == int_min ? int_min : end - 1;
    return fmt::format("[{}..{}]", lower, last);
}

RuleDescriptor MultiplicityRangeBoundResultTypes::descriptor() {
    static const RuleCode codes[] = {
        {StringID("multiplicity-range-bounds"), std::nullopt, documentation("multiplicity-range-bounds")}};
    return make_descriptor("multiplicity-range-bound-result-types",
                           documentation("multiplicity-range-bound-result-types"), codes);
}

void MultiplicityRangeBoundResultTypes::check(const MultiplicityRange& range, RuleContext& context) const {
    const auto [lower, upper] = bound_expressions(range);
    if (upper == nullptr) return;
    // The bound types need the standard library's integer types, which are
    // known only to a resolved model; the signs are checked on any model.
    const stdlib::Cached* library = run_library(context);
    const bool natural = bound_type == conf::MultiplicityBoundType::natural;
    const Type* expected = library == nullptr ? nullptr : natural ? library->natural() : library->integer();
    if (expected != nullptr) {
        if (lower != nullptr)
            check_bound_type(*lower, *expected, *library, context,
                             natural ? "Multiplicity lower bound must be a natural but is "
                                     : "Multiplicity lower bound must be an integer but is ");
        check_bound_type(*upper, *expected, *library, context,
                         natural ? "Multiplicity upper bound must be a natural but is "
                                 : "Multiplicity upper bound must be an integer but is ");
    }
    const auto bounds = evaluated_bounds(range);
    if (!bounds) return;
    const bool negative = bounds->lower() < 0 || (bounds->bounded() && bounds->upper_field() - 1 <= -2);
    if (!negative) return;
    const Expression* expression = range.bounds_expression();
    const Element& place = expression != nullptr ? static_cast<const Element&>(*expression) : range;
    static const StringID code("multiplicity-range-bounds");
    context.report(with_code(at_node(place), code), "Multiplicity range {} must be non-negative",
                   format_range(*bounds));
}

}  // namespace radude::sysml::rules
