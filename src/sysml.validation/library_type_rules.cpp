// Rules on expressions whose values must be of a standard-library type: the
// arguments of `after`, `at` and `when` triggers, and the unit of a quantity
// written `value [unit]`. They judge the result types that semantic analysis
// recorded, looking through sums, differences and units.

#include "documentation.hpp"
#include "library_types.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/action_slots.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <boost/container/small_vector.hpp>
#include <fmt/format.h>

#include <array>

namespace radude::sysml::rules {

namespace {

constexpr std::array<std::string_view, 2> duration_value{"ISQBase", "DurationValue"};
constexpr std::array<std::string_view, 2> duration_unit{"ISQBase", "DurationUnit"};
constexpr std::array<std::string_view, 2> time_instant_value{"Time", "TimeInstantValue"};
constexpr std::array<std::string_view, 2> tensor_measurement_reference{"MeasurementReferences",
                                                                       "TensorMeasurementReference"};

using WorkStack = boost::container::small_vector<const Expression*, 32>;

Operator operator_of(const Expression& expression) noexcept {
    return static_cast<const OperatorExpression&>(expression).explicit_operator();
}

// `value [unit]` with a duration unit.
bool is_duration_unit_expression(const Expression& x) {
    if (!is<OperatorExpression>(x) || operator_of(x) != Operator::Quantity) return false;
    const auto arguments = input_arguments(x);
    return arguments.size() > 1 && result_is(*arguments[1], duration_unit);
}

// A duration: typed as one, written with a duration unit, or a sum,
// difference or remainder of durations.
bool is_duration(const Expression& e) {
    if (is_duration_unit_expression(e) || result_is(e, duration_value)) return true;
    if (!is<OperatorExpression>(e)) return false;
    WorkStack stack{&e};
    while (!stack.empty()) {
        const Expression& x = *stack.back();
        stack.pop_back();
        if (is_duration_unit_expression(x)) continue;
        if (!is<OperatorExpression>(x)) {
            if (result_is(x, duration_value)) continue;
            return false;
        }
        const Operator op = operator_of(x);
        if (op != Operator::Plus && op != Operator::Minus && op != Operator::Modulo) return false;
        for (const Expression* argument : input_arguments(x)) stack.push_back(argument);
    }
    return true;
}

// An instant: typed as one, or an instant plus or minus a duration (the
// instant first), or a unary plus of an instant.
bool is_time_instant(const Expression& a) {
    WorkStack stack{&a};
    while (!stack.empty()) {
        const Expression& x = *stack.back();
        stack.pop_back();
        if (x.type_id() != Types::OperatorExpression) {
            if (result_is(x, time_instant_value)) continue;
            return false;
        }
        const Operator op = operator_of(x);
        if (op != Operator::Plus && op != Operator::Minus) return false;
        const auto arguments = input_arguments(x);
        if (arguments.size() > 2) return false;
        if (arguments.size() == 2) {
            if (!is_duration(*arguments[1])) return false;
            stack.push_back(arguments[0]);
        } else if (op == Operator::Minus) {
            return false;
        } else if (!arguments.empty()) {
            stack.push_back(arguments[0]);
        }
    }
    return true;
}

bool is_boolean_argument(const Expression& a, const stdlib::Cached* library) {
    if (a.type_id() != Types::FeatureReferenceExpression)
        return a.type_id() == Types::LiteralBoolean || result_is_boolean(a, library);
    const Element* referent = feature_reference_referent(a);
    if (referent == nullptr) return false;
    if (const auto* expression = as<Expression>(referent))
        return expression->type_id() == Types::LiteralBoolean || result_is_boolean(*expression, library);
    static constexpr std::array<std::string_view, 2> boolean{"ScalarValues", "Boolean"};
    const auto* type = as<Type>(referent);
    return type != nullptr && is_library_type(*type, library != nullptr ? library->boolean() : nullptr, boolean);
}

// The first argument of the trigger, when it is of `kind`; reports `message`
// there (or at the trigger without one) unless `accepts` holds for it.
template <class Accepts>
void check_trigger(const TriggerInvocationExpression& trigger, TriggerKind kind, RuleContext& context,
                   std::string_view message, Accepts&& accepts) {
    if (trigger.kind() != kind) return;
    const auto arguments = input_arguments(trigger);
    const Expression* first = arguments.empty() ? nullptr : arguments[0];
    if (first != nullptr && accepts(*first)) return;
    context.report(at_node(first != nullptr ? static_cast<const Element&>(*first) : trigger), "{}", message);
}

}  // namespace

RuleDescriptor TriggerInvocationExpressionAfterArgument::descriptor() {
    return make_descriptor("trigger-invocation-expression-after-argument",
                           documentation("trigger-invocation-expression-after-argument"));
}
void TriggerInvocationExpressionAfterArgument::check(const TriggerInvocationExpression& element,
                                                     RuleContext& context) const {
    check_trigger(element, TriggerKind::After, context, "An after expression must be a DurationValue",
                  [](const Expression& a) { return is_duration(a); });
}

RuleDescriptor TriggerInvocationExpressionAtArgument::descriptor() {
    return make_descriptor("trigger-invocation-expression-at-argument",
                           documentation("trigger-invocation-expression-at-argument"));
}
void TriggerInvocationExpressionAtArgument::check(const TriggerInvocationExpression& element,
                                                  RuleContext& context) const {
    check_trigger(element, TriggerKind::At, context, "An at expression must be a TimeInstantValue",
                  [](const Expression& a) {
                      if (is_any<SelectExpression, CollectExpression>(a)) return false;
                      if (a.type_id() == Types::OperatorExpression) return is_time_instant(a);
                      return result_is(a, time_instant_value);
                  });
}

RuleDescriptor TriggerInvocationExpressionWhenArgument::descriptor() {
    return make_descriptor("trigger-invocation-expression-when-argument",
                           documentation("trigger-invocation-expression-when-argument"));
}
void TriggerInvocationExpressionWhenArgument::check(const TriggerInvocationExpression& element,
                                                    RuleContext& context) const {
    const stdlib::Cached* library = run_library(context);
    check_trigger(element, TriggerKind::When, context, "A when expression must be a Boolean",
                  [library](const Expression& a) { return is_boolean_argument(a, library); });
}

RuleDescriptor QuantityOperatorExpression::descriptor() {
    return make_descriptor("quantity-operator-expression", documentation("quantity-operator-expression"));
}
void QuantityOperatorExpression::check(const OperatorExpression& element, RuleContext& context) const {
    if (element.explicit_operator() != Operator::Quantity) return;
    const auto arguments = input_arguments(element);
    if (arguments.size() < 2) return;
    const Expression& unit = *arguments[1];
    const Type* type = result_typing_of(unit).get();
    // Only what analysis resolved is judged.
    if (type == nullptr || is_placeholder(*type)) return;
    const stdlib::Cached* library = run_library(context);
    const auto* handle =
        library != nullptr ? as<Type>(library->named(stdlib::Named::tensor_measurement_reference)) : nullptr;
    if (is_library_type(*type, handle, tensor_measurement_reference)) return;
    DiagnosticArgs args = at_node(element, severity);
    args.related_information.push_back(
        note_at(unit, fmt::format("{} does not conform to MeasurementReferences::MeasurementUnit", qualified_name(*type))));
    context.report(std::move(args), "Invalid quantity expression, expected a measurement unit as the second argument");
}

}  // namespace radude::sysml::rules
