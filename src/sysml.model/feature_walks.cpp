// End-feature counts, binary tests, redefinition closures and result parameters.

#include "radude/sysml.model/feature_walks.hpp"

#include "radude/sysml.model/accessor_searches.hpp"

#include "radude/sysml.model/featuring_stream.hpp"
#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/views.hpp"

#include <boost/container/small_vector.hpp>

#include <algorithm>
#include <initializer_list>

namespace radude::sysml {

bool has_owned_end_features(const Namespace& ns, std::size_t n) {
    const auto& children = ns.owned_relationship_list();
    auto kinds = children.relationship_types();
    std::size_t count = 0;
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        bool end = kinds[i] == Types::EndFeatureMembership;
        if (!end && is_subtype_kind(kinds[i], Types::FeatureMembership)) {
            const auto* feature = as<Feature>(children.element_at(i));
            end = feature != nullptr && feature->is_end();
        }
        if (end && ++count > n) return false;
    }
    return count == n;
}

bool is_owned_feature_kind(Types kind) noexcept {
    for (Types excluded : {Types::Multiplicity, Types::MetadataFeature, Types::BindingConnector})
        if (is_metamodel_subtype_kind(kind, excluded)) return false;
    return is_subtype_kind(kind, Types::Feature);
}

bool is_binary(const Element& element) {
    if (is_metamodel_subtype_kind(element.type_id(), Types::Association))
        return has_owned_end_features(static_cast<const Namespace&>(element), 2);
    const GenericRelatedElements* ends = nullptr;
    bool usage = false;
    if (const auto* connector = as<Connector>(&element)) {
        ends = &connector->declared_ends();
    } else if (const auto* connector_usage = as<ConnectorAsUsage>(&element)) {
        ends = &connector_usage->declared_ends();
        usage = true;
    } else {
        return false;
    }
    std::size_t k = ends->size();
    // For the connector usages the declared ends count only when the list
    // starts with an end feature membership.
    if (usage && (k == 0 || ends->relationship_types()[0] != Types::EndFeatureMembership)) k = 0;
    return k < 3 && has_owned_end_features(static_cast<const Namespace&>(element), 2 - k);
}

Type* context_type_from_related_features(const Type& type, std::uint32_t options) {
    using Types8 = boost::container::small_vector<Type*, 8>;
    Types8 candidates;
    detail::walk_pairs(type, options, true, [&](Relationship& relationship, Element& element) {
        if (!is<FeatureMembership>(relationship)) return false;
        const auto* end = as<Feature>(&element);
        if (end == nullptr || !end->is_end()) return false;
        const Feature* referenced = end->referenced_feature();
        if (referenced == nullptr) return false;
        Types8 collected;
        auto stream = featuring_types(*referenced, {true, true});
        while (auto featuring = stream.next()) collected.push_back(featuring->type);
        // A feature whose featuring types left no candidate lets the next end start afresh.
        if (candidates.empty()) {
            candidates = std::move(collected);
            return false;
        }
        for (std::size_t i = 0; i < candidates.size();) {
            Type* candidate = candidates[i];
            auto narrower = std::find_if(collected.begin(), collected.end(),
                                         [&](Type* t) { return specializes(*t, *candidate); });
            if (narrower != collected.end()) {
                candidates[i++] = *narrower;
            } else if (std::any_of(collected.begin(), collected.end(),
                                   [&](Type* t) { return specializes(*candidate, *t); })) {
                ++i;
            } else {
                candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        return false;
    });
    return candidates.empty() ? nullptr : candidates.front();
}

Type* default_featuring_type(const Element& connector) {
    if (!is_any<Connector, ConnectorAsUsage>(connector)) return nullptr;
    return context_type_from_related_features(static_cast<const Type&>(connector), 0x103);
}

void RedefinitionClosure::visit_features_breadth_first(const Element& element) {
    const auto* start = as<Feature>(&element);
    if (start == nullptr) return;
    queue_.clear();
    queue_.push_back(start);
    while (!queue_.empty()) {
        const Feature* feature = queue_.front();
        queue_.pop_front();
        const auto& heritage = feature->heritage();
        auto kinds = heritage.relationship_types();
        for (std::uint32_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] != Types::Redefinition) continue;
            const auto* redefined = as<Feature>(heritage.element_at(i));
            if (redefined == nullptr) continue;
            const Feature* target = &feature_target(*redefined);
            if (set_.insert(target).second) queue_.push_back(target);
        }
    }
}

std::vector<Feature*> discard_redefined_features(std::span<Feature* const> features) {
    RedefinitionClosure closure;
    for (const Feature* f : features)
        if (f != nullptr) closure.visit_features_breadth_first(*f);
    std::vector<Feature*> out;
    out.reserve(features.size());
    for (Feature* f : features)
        if (closure.empty() || f == nullptr || !closure.contains(*f)) out.push_back(f);
    return out;
}

bool is_function_kind(Types kind) noexcept { return is_metamodel_subtype_kind(kind, Types::Function); }

Feature* own_result_parameter(const Type& type) noexcept {
    const auto& children = type.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::ReturnParameterMembership)
            if (auto* feature = as<Feature>(children.element_at(i))) return feature;
    return nullptr;
}

Feature* function_result(const Type& function) {
    if (Feature* own = own_result_parameter(function)) return own;
    auto stream = heritage_stream(function, {false, true, true});
    while (auto s = stream.next()) {
        if (!is_function_kind(s->target_kind)) stream.prune();
        if (Feature* result = own_result_parameter(*s->target)) return result;
    }
    return nullptr;
}

namespace {

/// The first type the feature's typings reach (through its heritage, implied
/// relationships included) that passes `pred`.
template <class Pred>
Type* first_typed(const Feature& feature, Pred pred) {
    auto stream = heritage_stream(feature, {true, true, true});
    while (auto s = stream.next()) {
        if (s->relationship_kind != Types::FeatureTyping && s->relationship_kind != Types::ConjugatedPortTyping)
            continue;
        if (pred(*s->target)) return s->target;
    }
    return nullptr;
}

bool is_function_like(const Element& type) noexcept {
    return is_metamodel_subtype_kind(type.type_id(), Types::Function);
}

}  // namespace

Type* function_of_feature(const Feature& feature) {
    return first_typed(feature, [](const Type& t) { return is_function_kind(t.type_id()); });
}

Feature* expression_result(const Element& expression) {
    const auto* feature = as<Feature>(&expression);
    if (feature == nullptr) return nullptr;
    if (Feature* own = own_result_parameter(*feature)) return own;
    // Constraints, requirements, concerns and viewpoints have no result of
    // their own to lend: the search goes on to the next function type.
    Type* function = first_typed(*feature, [](const Type& t) {
        switch (t.type_id()) {
        case Types::ConstraintDefinition:
        case Types::RequirementDefinition:
        case Types::ConcernDefinition:
        case Types::ViewpointDefinition: return false;
        default: return is_function_like(t);
        }
    });
    return function != nullptr ? function_result(*function) : nullptr;
}

Type* expression_function(const Element& expression) {
    const auto* feature = as<Feature>(&expression);
    if (feature == nullptr) return nullptr;
    if (const auto* instantiation = as<InstantiationExpression>(&expression)) {
        Type* type = instantiated_type(*instantiation);
        if (type == nullptr) return nullptr;
        if (const auto* typed = as<Feature>(type)) return function_of_feature(*typed);
        return is_function_like(*type) ? type : nullptr;
    }
    return first_typed(*feature, [](const Type& t) { return is_function_like(t); });
}

}  // namespace radude::sysml
