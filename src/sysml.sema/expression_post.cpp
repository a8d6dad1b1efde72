// Model-level evaluability of plain and operator expressions.

#include "radude/sysml.sema/expression_post.hpp"

#include "radude/sysml.sema/reference_evaluability.hpp"

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <vector>

namespace radude::sysml {

namespace {

/// The feature owns a feature of its own.
bool owns_feature(const Feature& feature) {
    const auto& children = feature.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (is_subtype_kind(kinds[i], Types::FeatureMembership) && is<Feature>(children.element_at(i))) return true;
    return false;
}

bool plain_expression_evaluable(const Expression& expression) {
    const auto& heritage = expression.heritage();
    for (std::uint32_t i = 0; i < heritage.size(); ++i)
        if (!heritage.relationship_at(i)->is_implied()) return false;
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        const Feature& feature = cast<Feature>(*children.element_at(i));
        if (kinds[i] != Types::ReturnParameterMembership && feature.direction() != FeatureDirectionKind::In)
            return false;
        if (feature.feature_value_member() != nullptr || owns_feature(feature)) return false;
    }
    // A result expression is owned through a result expression membership,
    // which is no `in` parameter.
    if (const Expression* result = expression.result_expression()) {
        if (result->direction() != FeatureDirectionKind::In) return false;
        return result->is_model_level_evaluable();
    }
    return true;
}

bool operator_expression_evaluable(const Expression& expression) {
    const Operator op = static_cast<const OperatorExpression&>(expression).explicit_operator();
    if (op == Operator::Conjugation || op == Operator::All || op == Operator::Quantity) return false;
    const auto& children = expression.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::FeatureMembership)) continue;
        const auto* feature = as<Feature>(children.element_at(i));
        if (feature == nullptr) continue;
        const auto direction = feature->direction();
        if (direction != FeatureDirectionKind::In && direction != FeatureDirectionKind::Inout) continue;
        const Expression* value = feature->value_expression();
        if (value != nullptr && !value->is_model_level_evaluable()) return false;
    }
    return true;
}

bool is_plain(Types kind) {
    return kind == Types::Expression || kind == Types::BooleanExpression || kind == Types::Invariant;
}
bool is_operator(Types kind) { return kind == Types::OperatorExpression || kind == Types::IndexExpression; }

}  // namespace

bool post_transform_expression(Expression& expression) {
    const bool evaluable = plain_expression_evaluable(expression);
    expression.set_is_model_level_evaluable(evaluable);
    return evaluable;
}

void post_transform_operator_expression(Expression& expression) {
    expression.set_is_model_level_evaluable(operator_expression_evaluable(expression));
}

void post_transform_expressions(std::span<GeneratedDocument* const> documents, const stdlib::Cached* cache) {
    std::vector<Expression*> expressions;
    for (GeneratedDocument* document : documents)
        document->for_each_of_subtype(Types::Expression, [&](Element& e) {
            if (is_plain(e.type_id()) || is_operator(e.type_id()) || has_reference_evaluability(e.type_id()))
                expressions.push_back(static_cast<Expression*>(&e));
        });
    // An expression reads the flags of the expressions it owns: deeper ones
    // go first.
    // Depths are remembered, so that deep nesting costs one climb per
    // element.
    boost::unordered_flat_map<const Element*, std::size_t> depths;
    auto depth = [&](const Element& e) {
        std::vector<const Element*> climbed;
        std::size_t d = 0;
        for (const Element* p = &e; p != nullptr; p = p->parent()) {
            if (auto known = depths.find(p); known != depths.end()) {
                d = known->second;
                break;
            }
            climbed.push_back(p);
        }
        for (auto it = climbed.rbegin(); it != climbed.rend(); ++it) depths[*it] = ++d;
        return d;
    };
    std::vector<std::pair<std::size_t, Expression*>> ordered;
    ordered.reserve(expressions.size());
    for (Expression* e : expressions) ordered.emplace_back(depth(*e), e);
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [d, e] : ordered) {
        if (is_plain(e->type_id()))
            post_transform_expression(*e);
        else if (is_operator(e->type_id()))
            post_transform_operator_expression(*e);
        else
            decide_reference_evaluability(*e, cache);
    }
}

}  // namespace radude::sysml
