// The featuring-types stream of features.

#include "radude/sysml.model/featuring_stream.hpp"

#include <algorithm>

namespace radude::sysml {

FeaturingTypesStream::FeaturingTypesStream(const Feature& feature, FeaturingOptions options)
    : impl_(TLCache<detail::FeaturingStreamImpl>::borrow()) {
    impl_->current = &feature;
    impl_->position = 0;
    impl_->options = options;
}

FeaturingTypesStream featuring_types(const Feature& feature, FeaturingOptions options) {
    return FeaturingTypesStream(feature, options);
}

std::optional<FeaturingType> FeaturingTypesStream::offer(Element& element) {
    auto& impl = *impl_;
    auto* type = as<Type>(&element);
    if (type == nullptr) return std::nullopt;
    if (std::find(impl.visited.begin(), impl.visited.end(), &element) != impl.visited.end()) return std::nullopt;
    impl.visited.push_back(&element);
    if (impl.options.expand)
        if (const auto* feature = as<Feature>(&element)) impl.pending.push_back(feature);
    return FeaturingType{element.type_id(), type};
}

// The current feature's list is done: queue what it inherits its featuring
// types from, and offer its owning type.
std::optional<FeaturingType> FeaturingTypesStream::finish_current() {
    auto& impl = *impl_;
    const Feature& feature = *impl.current;
    impl.position = detail::FeaturingStreamImpl::scanned;
    impl.current = nullptr;

    const auto& list = feature.type_relationships();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != Types::FeatureChaining) continue;
        if (const auto* chained = as<Feature>(list.element_at(i))) impl.pending.push_front(chained);
        break;
    }
    if (feature.get_header(header::owned_by_feature_membership) != 0) {
        if (Element* owner = feature.owner_link(); owner != nullptr && is<Type>(*owner)) return offer(*owner);
        return std::nullopt;
    }
    if (feature.get_header(header::owned_by_variant) != 0) {
        const auto* variation = as<Usage>(feature.owner_link());
        if (variation != nullptr && variation->get_header(header::is_variation) != 0)
            impl.pending.push_front(variation);
    }
    return std::nullopt;
}

std::optional<FeaturingType> FeaturingTypesStream::next() {
    auto& impl = *impl_;
    for (;;) {
        if (impl.current == nullptr) {
            if (impl.pending.empty()) return std::nullopt;
            impl.current = impl.pending.front();
            impl.pending.pop_front();
            impl.position = 0;
        }
        const auto& list = impl.current->type_relationships();
        auto kinds = list.relationship_types();
        while (impl.position < kinds.size()) {
            std::uint32_t i = impl.position++;
            if (kinds[i] != Types::TypeFeaturing) continue;
            if (!impl.options.include_implied && list.relationship_at(i)->is_implied()) continue;
            Element* featuring = list.element_at(i);
            if (featuring == nullptr) continue;
            if (auto found = offer(*featuring)) return found;
        }
        if (auto found = finish_current()) return found;
    }
}

}  // namespace radude::sysml
