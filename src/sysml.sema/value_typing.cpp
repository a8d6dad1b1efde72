// Implied typing of a feature from the result type of its value.

#include "radude/sysml.sema/value_typing.hpp"

#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.model/related_elements.hpp>
#include <radude/sysml.stdlib/cached.hpp>

namespace radude::sysml::sema {

namespace {

bool has_explicit_redefinition(const Feature& feature) {
    const auto& heritage = feature.heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::Redefinition && !heritage.relationship_at(i)->is_implied()) return true;
    return false;
}

bool is_loop_variable(const Feature& feature) {
    if (feature.type_id() != Types::ReferenceUsage) return false;
    const Element* membership = feature.parent();
    const auto* loop = membership != nullptr ? as<ForLoopActionUsage>(membership->parent()) : nullptr;
    return loop != nullptr && loop->loop_variable() == &feature;
}

}  // namespace

bool needs_type_from_value(const Feature& feature) {
    if (feature.feature_value_member() == nullptr) return false;
    const auto& heritage = feature.heritage();
    if (!heritage.empty()) {
        const Relationship* first = heritage.relationship_at(0);
        if (first == nullptr || !first->is_implied()) return false;
    }
    if (feature.direction().has_value() && has_explicit_redefinition(feature)) return is_loop_variable(feature);
    return true;
}

bool type_from_value(Feature& feature, const stdlib::Cached* cache) {
    if (!needs_type_from_value(feature)) return false;
    const Expression* value = feature.value_expression();
    RADUDE_PRECONDITION(value != nullptr);
    const ResultTyping typing{value->result_typing()};
    Type* type = typing.get();
    if (typing.tag() == 1) type = cache != nullptr ? cache->boolean() : nullptr;
    if (type == nullptr || is_placeholder(*type) || type == &feature) return false;
    const Types kind = is<Feature>(*type) ? Types::Specialization : Types::FeatureTyping;
    auto created = detail::RelatedElements::create_owned_relationship(
        {&feature, &feature.heritage()}, {type, std::nullopt, kind, detail::Ownership::Referenced});
    // Marked as analysis's own, so that the semantic reset removes it again.
    created.relationship->set_is_implied(true);
    created.relationship->set_header(header::added_by_analysis, 1);
    created.relationship->set_sema_state(SemaState::Scoped);
    return true;
}

bool is_typing_from_value(const Feature& feature, std::uint32_t index) {
    const auto& heritage = feature.heritage();
    if (index >= heritage.size()) return false;
    const Relationship* relationship = heritage.relationship_at(index);
    if (relationship == nullptr || !relationship->is_implied()) return false;
    const Types kind = relationship->type_id();
    if (kind != Types::FeatureTyping && kind != Types::Specialization) return false;
    const Expression* value = feature.value_expression();
    if (value == nullptr) return false;
    const ResultTyping typing{value->result_typing()};
    if (typing.tag() == 1) return kind == Types::FeatureTyping;
    return typing.get() != nullptr && heritage.element_at(index) == typing.get();
}

}  // namespace radude::sysml::sema
