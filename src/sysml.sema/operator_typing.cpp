// Result types of literals and operator expressions.

#include "radude/sysml.sema/operator_typing.hpp"

#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>

#include <array>
#include <vector>

namespace radude::sysml {

namespace {

using stdlib::Named;

constexpr std::array<Named, 13> kBasicTypes = {
    Named::scalar_value, Named::boolean,  Named::string,  Named::numerical_value,       Named::number,
    Named::complex,      Named::real,     Named::rational, Named::integer,              Named::natural,
    Named::positive,     Named::tensor_quantity_value,      Named::tensor_measurement_reference,
};

const Type* library_type(BasicType basic, const stdlib::Cached& cache) {
    return as<Type>(cache.named(kBasicTypes[static_cast<std::size_t>(basic)]));
}

ResultTyping plain(const Type* type) { return type != nullptr ? ResultTyping::make(type) : ResultTyping{}; }

ResultTyping plain(std::optional<BasicType> basic, const stdlib::Cached& cache) {
    return basic ? plain(library_type(*basic, cache)) : ResultTyping{};
}

bool is_parameter(Types kind) {
    return is_subtype_kind(kind, Types::ParameterMembership) && kind != Types::ReturnParameterMembership;
}

}  // namespace

std::vector<const Expression*> arguments_of(const Expression& expression) {
    std::vector<const Expression*> out;
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership) || kinds[i] == Types::ReturnParameterMembership)
            continue;
        const auto* feature = as<Feature>(children.element_at(i));
        if (feature != nullptr && feature->value_expression() != nullptr) out.push_back(feature->value_expression());
    }
    return out;
}

/// The typing an expression declares: its return parameter, else that of
/// its result expression.
ResultTyping declared_result_typing(const Expression& expression, bool through_function) {
    for (Element* r : expression.owned_relationship_list().relationships())
        if (r != nullptr && r->type_id() == Types::ReturnParameterMembership)
            if (const auto* type = as<Type>(static_cast<Membership*>(r)->member_element())) return plain(type);
    if (const Expression* result = expression.result_expression()) return ResultTyping{result->result_typing()};
    if (!through_function) return {};
    // The result parameter of the first function among the typings.
    const auto& heritage = expression.heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::FeatureTyping && kinds[i] != Types::ConjugatedPortTyping) continue;
        const auto* type = as<Type>(heritage.element_at(i));
        if (type == nullptr) continue;
        switch (type->type_id()) {
        case Types::Function:
        case Types::Predicate:
        case Types::CalculationDefinition:
        case Types::CaseDefinition:
        case Types::AnalysisCaseDefinition:
        case Types::VerificationCaseDefinition:
        case Types::UseCaseDefinition: return plain(function_result(*type));
        default: break;
        }
    }
    return {};
}

ResultTyping typing_of(const Expression& argument, bool transparent) {
    ResultTyping typing{argument.result_typing()};
    if (typing.word == 0) typing = declared_result_typing(argument, false);
    if (transparent && argument.type_id() == Types::FeatureReferenceExpression)
        if (const auto* referenced = as<Expression>(typing.get())) return ResultTyping{referenced->result_typing()};
    return typing;
}

bool arguments_ready(const std::vector<const Expression*>& arguments) {
    for (const Expression* a : arguments)
    {
        if (a->type_id() == Types::NullExpression) continue;
        const ResultTyping typing = typing_of(*a, false);
        if (typing.get() == nullptr || is_placeholder(*typing.get())) return false;
    }
    return true;
}

ResultTyping infer_from_argument(const std::vector<const Expression*>& arguments, std::size_t first,
                                 std::size_t last, bool transparent) {
    for (std::size_t i = first; i < arguments.size(); ++i) {
        const Expression& a = *arguments[i];
        const ResultTyping typing = a.type_id() == Types::NullExpression ? ResultTyping{} : typing_of(a, transparent);
        const bool empty = typing.tag() == 0 && (typing.get() == nullptr || typing.get()->type_id() == Types::NullExpression);
        if (a.type_id() == Types::NullExpression || empty) {
            if (i >= last) return {};
            continue;
        }
        return typing;
    }
    return {};
}

namespace {

std::optional<BasicType> basic_of(const ResultTyping& typing, const stdlib::Cached& cache) {
    if (typing.get() == nullptr) return std::nullopt;
    return basic_type_of(*typing.get(), typing.tag() == kClassificationTest, cache);
}

bool integral(BasicType t) { return t == BasicType::Integer || t == BasicType::Natural || t == BasicType::Positive; }
bool counting(BasicType t) { return t == BasicType::Natural || t == BasicType::Positive; }

std::optional<BasicType> arithmetic(Operator op, std::optional<BasicType> l, std::optional<BasicType> r, bool unary) {
    using B = BasicType;
    if (unary) {
        if (!l) return std::nullopt;
        if (*l == B::TensorQuantityValue || *l == B::TensorMeasurementReference || op == Operator::Plus) return l;
        if (op != Operator::Minus) return std::nullopt;
        if (*l == B::String) return std::nullopt;
        return integral(*l) ? B::Integer : *l;
    }
    if (!l || !r) return std::nullopt;
    if (*l == B::TensorQuantityValue || *r == B::TensorQuantityValue) return B::TensorQuantityValue;
    if (*l == B::TensorMeasurementReference || *r == B::TensorMeasurementReference) return B::TensorMeasurementReference;
    if (*l == B::Boolean || *r == B::Boolean) return std::nullopt;
    const B g = std::min(*l, *r);
    switch (op) {
    case Operator::Plus:
        if (counting(*l) && counting(*r)) return (*l == B::Positive || *r == B::Positive) ? B::Positive : B::Natural;
        if (*l == B::String || *r == B::String)
            return (*l == B::String && *r == B::String) ? std::optional<B>(B::String) : std::nullopt;
        return g;
    case Operator::Minus: return integral(*l) && integral(*r) ? B::Integer : g;
    case Operator::Multiply:
        if (counting(*l) && counting(*r)) return (*l == B::Positive && *r == B::Positive) ? B::Positive : B::Natural;
        return g;
    case Operator::Divide: return integral(*l) && integral(*r) ? B::Rational : g;
    case Operator::Modulo:
        if (g < B::Integer) return g;
        if (*r == B::Integer) return B::Integer;
        return counting(*l) ? B::Natural : B::Integer;
    case Operator::ExponentStar:
    case Operator::ExponentCaret:
        if (integral(*l) && integral(*r)) return g == B::Integer ? B::Rational : g;
        if (*l == B::Rational) return integral(*r) ? B::Rational : B::Real;
        return g;
    default: return std::nullopt;
    }
}

/// The tested type of a classification test: the first typing of the type
/// operand (the first argument feature without a value); Boolean without it.
ResultTyping classification_test(const Expression& expression, const stdlib::Cached& cache) {
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_parameter(kinds[i])) continue;
        const auto* feature = as<Feature>(children.element_at(i));
        if (feature == nullptr || feature->value_expression() != nullptr) continue;
        const auto& heritage = feature->heritage();
        for (std::uint32_t j = 0; j < heritage.size(); ++j) {
            if (heritage.relationship_types()[j] != Types::FeatureTyping) continue;
            const auto* type = as<Type>(heritage.element_at(j));
            if (type != nullptr && !is_placeholder(*type)) return ResultTyping::make(type, kClassificationTest);
            break;
        }
        break;
    }
    return plain(library_type(BasicType::Boolean, cache));
}

/// A typing read as a value type: a classification test is a Boolean.
ResultTyping as_value(const ResultTyping& typing, const stdlib::Cached& cache) {
    if (typing.get() == nullptr) return {};
    if (typing.tag() == kClassificationTest) return plain(library_type(BasicType::Boolean, cache));
    return plain(typing.get());
}

}  // namespace

std::optional<BasicType> basic_type_of(const Type& type, bool test, const stdlib::Cached& cache) {
    if (test) return BasicType::Boolean;
    for (std::size_t k = kBasicTypes.size(); k-- > 0;) {
        const Type* basic = as<Type>(cache.named(kBasicTypes[k]));
        if (basic != nullptr && (basic == &type || conforms(type, *basic))) return static_cast<BasicType>(k);
    }
    return std::nullopt;
}

ResultTyping literal_result_typing(const Expression& expression, const stdlib::Cached& cache) {
    switch (expression.type_id()) {
    case Types::LiteralString: return plain(cache.string());
    case Types::LiteralRational: return plain(cache.rational());
    case Types::LiteralBoolean: return plain(cache.boolean());
    case Types::LiteralInfinity: return plain(cache.positive());
    case Types::LiteralInteger:
        return plain(static_cast<const LiteralInteger&>(expression).value() == 0 ? cache.natural() : cache.positive());
    default: return {};
    }
}

ResultTyping operator_result_typing(const Expression& expression, const stdlib::Cached& cache) {
    if (expression.type_id() == Types::OperatorExpression)
        return operator_rule(expression, static_cast<const OperatorExpression&>(expression).explicit_operator(), cache);
    const auto arguments = arguments_of(expression);
    if (!arguments_ready(arguments)) return {};
    auto argument = [&](std::size_t i) { return i < arguments.size() ? typing_of(*arguments[i], false) : ResultTyping{}; };
    switch (expression.type_id()) {
    case Types::IndexExpression: return as_value(argument(0), cache);
    case Types::SelectExpression: {
        if (arguments.empty()) return {};
        if (arguments.size() > 1) {
            const ResultTyping body = typing_of(*arguments[1], true);
            if (body.get() != nullptr && body.tag() == kClassificationTest) return plain(body.get());
        }
        return as_value(argument(0), cache);
    }
    case Types::CollectExpression: {
        if (arguments.size() < 2) return {};
        return as_value(typing_of(*arguments[1], true), cache);
    }
    default: return {};
    }
}

ResultTyping operator_rule(const Expression& expression, Operator op, const stdlib::Cached& cache,
                           std::span<const std::uint8_t> selection) {
    const auto arguments = arguments_of(expression);
    // With a selection only the selected arguments are read.
    std::vector<const Expression*> read;
    for (std::uint8_t position : selection)
        if (position < arguments.size()) read.push_back(arguments[position]);
    if (!arguments_ready(selection.empty() ? arguments : read)) return {};
    auto argument = [&](std::size_t i) { return i < arguments.size() ? typing_of(*arguments[i], false) : ResultTyping{}; };
    switch (op) {
    case Operator::If: return infer_from_argument(arguments, 1, 2, true);
    case Operator::NullCoalescing: return infer_from_argument(arguments, 0, 1, false);
    case Operator::Implies:
    case Operator::LogicalOr:
    case Operator::Or:
    case Operator::Xor:
    case Operator::LogicalAnd:
    case Operator::And:
    case Operator::Equals:
    case Operator::Same:
    case Operator::NotEquals:
    case Operator::NotSame:
    case Operator::Less:
    case Operator::LessEqual:
    case Operator::Greater:
    case Operator::GreaterEqual:
    case Operator::Not: return plain(cache.boolean());
    case Operator::IsType:
    case Operator::HasType:
    case Operator::At:
    case Operator::AtAt: return classification_test(expression, cache);
    case Operator::As:
    case Operator::Meta: return declared_result_typing(expression);
    case Operator::Range: {
        const auto start = basic_of(argument(0), cache);
        if (start == BasicType::Natural || start == BasicType::Positive) return plain(*start, cache);
        return plain(BasicType::Integer, cache);
    }
    case Operator::Plus:
    case Operator::Minus:
    case Operator::Multiply:
    case Operator::Divide:
    case Operator::Modulo:
    case Operator::ExponentStar:
    case Operator::ExponentCaret: {
        const std::size_t n = std::min<std::size_t>(arguments.size(), 2);
        if (n == 0) return {};
        std::array<std::optional<BasicType>, 2> operands{basic_of(argument(0), cache),
                                                          n > 1 ? basic_of(argument(1), cache) : std::nullopt};
        std::size_t count = n;
        if (!selection.empty()) {
            const auto own = operands;
            count = std::min<std::size_t>(selection.size(), 2);
            for (std::size_t i = 0; i < count; ++i)
                operands[i] = selection[i] < n ? own[selection[i]] : std::nullopt;
        }
        return plain(arithmetic(op, operands[0], count > 1 ? operands[1] : std::nullopt, count == 1), cache);
    }
    case Operator::Conjugation:
    case Operator::All: return infer_from_argument(arguments, 0, 0, false);
    case Operator::Quantity: return plain(BasicType::TensorQuantityValue, cache);
    case Operator::Comma: return infer_from_argument(arguments, 0, arguments.size() + 1, false);
    case Operator::Index: return as_value(argument(0), cache);
    case Operator::Collect:
        if (arguments.size() < 2) return {};
        return as_value(typing_of(*arguments[1], true), cache);
    case Operator::Select: {
        if (arguments.empty()) return {};
        if (arguments.size() > 1) {
            const ResultTyping body = typing_of(*arguments[1], true);
            if (body.get() != nullptr && body.tag() == kClassificationTest) return plain(body.get());
        }
        return as_value(argument(0), cache);
    }
    default: return {};
    }
}

}  // namespace radude::sysml
