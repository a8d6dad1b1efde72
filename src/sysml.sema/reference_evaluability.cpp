// Model-level evaluability of reference, invocation and related expressions.

#include "radude/sysml.sema/reference_evaluability.hpp"

#include <radude/sysml.model/accessor_searches.hpp>
#include <radude/sysml.model/action_slots.hpp>
#include <radude/sysml.model/arguments_accessor.hpp>
#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <array>
#include <string_view>

namespace radude::sysml {

namespace {

bool is_metadata_kind(const Element* element) {
    return element != nullptr && is_any<MetadataFeature, Metaclass, MetadataUsage, MetadataDefinition>(*element);
}

/// A kernel expression (usages built on expressions are not among them).
const Expression* as_kernel_expression(const Element* element) {
    if (element == nullptr || is<Usage>(*element)) return nullptr;
    return as<Expression>(element);
}

Element* present(Element* element) {
    return element != nullptr && !is_placeholder(*element) ? element : nullptr;
}

/// Every argument is evaluable (true without arguments).
bool arguments_evaluable(const InstantiationExpression& expression) {
    bool all = true;
    argument(expression).for_each([&](Expression* value) {
        if (value != nullptr && !value->is_model_level_evaluable()) all = false;
        return !all;
    });
    return all;
}

bool first_argument_evaluable(const InstantiationExpression& expression) {
    const Expression* first = argument(expression).first();
    return first != nullptr && first->is_model_level_evaluable();
}

bool specializes_self(const Feature& feature, const stdlib::Cached* cache) {
    if (cache != nullptr)
        if (const auto* self = as<Type>(cache->named(stdlib::Named::self_reference)))
            return &feature == self || specializes(feature, *self);
    static constexpr std::array<std::string_view, 3> path{"Base", "Anything", "self"};
    return specializes(feature, std::span<const std::string_view>(path));
}

bool reference_evaluable(const Expression& expression, const stdlib::Cached* cache) {
    Element* referent = present(feature_reference_referent(expression));
    if (referent == nullptr) return false;
    if (const Expression* named = as_kernel_expression(referent)) return named->is_model_level_evaluable();
    const auto* feature = as<Feature>(referent);
    // Anything but a feature is featured by nothing and has no value.
    if (feature == nullptr) return true;
    const Type* owner = feature->owning_type();
    if (is_metadata_kind(owner)) return true;
    if (owner == nullptr) {
        bool featured = false;
        for (Types kind : feature->type_relationships().relationship_types()) featured |= kind == Types::TypeFeaturing;
        const Expression* value = feature->value_expression();
        if (!featured && (value == nullptr || value->is_model_level_evaluable())) return true;
    }
    return specializes_self(*feature, cache);
}

/// Operators whose library functions an evaluation never folds.
bool is_unfolded_operator(Operator op) {
    return op == Operator::Conjugation || op == Operator::All || op == Operator::Quantity;
}

bool invocation_evaluable(const InvocationExpression& expression) {
    Element* invoked = present(instantiated_type(expression));
    if (auto* feature = as<Feature>(invoked)) invoked = present(&feature->feature_target());
    if (invoked == nullptr) return false;
    const auto name = invoked->declared_name();
    if (!name) return false;
    if (invoked->document_ref().document_tier() != DocumentTier::StandardLibrary) return false;
    // Every operator value, the fixed ones ("#", ".", "collect", ".?") included.
    constexpr unsigned operator_count = static_cast<unsigned>(Operator::Select) + 1;
    for (unsigned i = 0; i < operator_count; ++i) {
        const auto op = static_cast<Operator>(i);
        if (operator_name(op).view() != name->view()) continue;
        return !is_unfolded_operator(op) && arguments_evaluable(expression);
    }
    return false;
}

}  // namespace

bool has_reference_evaluability(Types kind) noexcept {
    switch (kind) {
    case Types::FeatureReferenceExpression:
    case Types::InvocationExpression:
    case Types::ConstructorExpression:
    case Types::SelectExpression:
    case Types::CollectExpression:
    case Types::FeatureChainExpression:
    case Types::TriggerInvocationExpression: return true;
    default: return false;
    }
}

void decide_reference_evaluability(Expression& expression, const stdlib::Cached* cache) {
    bool evaluable = false;
    switch (expression.type_id()) {
    case Types::FeatureReferenceExpression: evaluable = reference_evaluable(expression, cache); break;
    case Types::InvocationExpression:
        evaluable = invocation_evaluable(static_cast<const InvocationExpression&>(expression));
        break;
    case Types::ConstructorExpression:
    case Types::SelectExpression:
    case Types::CollectExpression:
        evaluable = arguments_evaluable(static_cast<const InstantiationExpression&>(expression));
        break;
    case Types::FeatureChainExpression:
        evaluable = first_argument_evaluable(static_cast<const InstantiationExpression&>(expression)) &&
                    expression.result_typing() != 0;
        break;
    case Types::TriggerInvocationExpression:
        evaluable = first_argument_evaluable(static_cast<const InstantiationExpression&>(expression));
        break;
    default: return;
    }
    expression.set_is_model_level_evaluable(evaluable);
}

}  // namespace radude::sysml
