#include "radude/sysml.interpreter/library_cache.hpp"

#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.stdlib/cached.hpp"

namespace radude::sysml::vm {

namespace {

const Type* type_of(const stdlib::Cached& cached, stdlib::Named which) { return as<Type>(cached.named(which)); }
const Feature* feature_of(const stdlib::Cached& cached, stdlib::Named which) {
    return as<Feature>(cached.named(which));
}

}  // namespace

LibraryCache library_cache_from(const stdlib::Cached& cached) {
    using stdlib::Named;
    LibraryCache cache;
    cache.boolean = type_of(cached, Named::boolean);
    cache.string = type_of(cached, Named::string);
    cache.complex = type_of(cached, Named::complex);
    cache.real = type_of(cached, Named::real);
    cache.rational = type_of(cached, Named::rational);
    cache.integer = type_of(cached, Named::integer);
    cache.positive = type_of(cached, Named::positive);
    cache.self = feature_of(cached, Named::self_reference);
    cache.annotated_element = feature_of(cached, Named::metadata_annotated_element);
    cache.ordered_collection = type_of(cached, Named::ordered_collection);
    cache.collection_elements = feature_of(cached, Named::collection_elements);
    cache.array = type_of(cached, Named::array);
    cache.array_dimensions = feature_of(cached, Named::array_dimensions);
    cache.unit_prefix = type_of(cached, Named::unit_prefix);
    cache.unit_prefix_conversion_factor = feature_of(cached, Named::unit_prefix_factor);
    cache.unit_conversion = feature_of(cached, Named::measurement_unit_conversion);
    cache.conversion_factor = feature_of(cached, Named::unit_conversion_factor);
    cache.reference_unit = feature_of(cached, Named::unit_conversion_reference);

    for (std::size_t k = 0; k < cache.metaclasses.size(); ++k)
        cache.metaclasses[k] = as<Type>(cached.metaclass_for(static_cast<Types>(k)));

    // The literal groups of the cache are in the order of the enumeration.
    using E = LibraryCache::Enumeration;
    auto& literals = cache.enumeration_literals;
    for (std::size_t v = 0; v < 3; ++v) {
        literals[static_cast<std::size_t>(E::VisibilityKind)][v] = cached.visibility_kind(v);
        literals[static_cast<std::size_t>(E::FeatureDirectionKind)][v] = cached.feature_direction_kind(v);
        literals[static_cast<std::size_t>(E::PortionKind)][v] = cached.portion_kind(v);
        literals[static_cast<std::size_t>(E::RequirementConstraintKind)][v] = cached.requirement_constraint_kind(v);
        literals[static_cast<std::size_t>(E::StateSubactionKind)][v] = cached.state_subaction_kind(v);
        literals[static_cast<std::size_t>(E::TransitionFeatureKind)][v] = cached.transition_feature_kind(v);
        literals[static_cast<std::size_t>(E::TriggerKind)][v] = cached.trigger_kind(v);
    }
    return cache;
}

}  // namespace radude::sysml::vm
