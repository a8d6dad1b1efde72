#pragma once
// Reading and replacing one end of a type relationship: which element the end
// designates, whether it may change, which textual reference it came from.

#include "radude/sysml.model/element.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace radude::sysml {

/// One end of a type relationship, viewed as an element of class T.
template <class T>
class ReferenceAccessor {
public:
    ReferenceAccessor(detail::TypeRelationship& relationship, bool target_end) noexcept
        : relationship_(&relationship), target_end_(target_end) {}

    /// The end's element when it is a T; an unset source end stands for the
    /// relationship's owner when that is a T.
    [[nodiscard]] T* element() const noexcept;
    /// False for a relationship written in a type's declaration: its ends
    /// follow the type.
    [[nodiscard]] bool modifiable() const noexcept;
    /// The id of the textual reference the end was resolved from.
    [[nodiscard]] std::optional<std::uint32_t> reference_id() const noexcept;
    /// Makes the relationship own `element` in this end, releasing what the
    /// end held; none (nothing changed) when the end is not modifiable.
    T* set_owned_element(T& element) const;
    /// Puts an owned feature chaining `features` into this end; none when the
    /// end is not modifiable.
    Feature* set_chain(std::span<Feature* const> features) const;

    [[nodiscard]] detail::TypeRelationship& relationship() const noexcept { return *relationship_; }
    [[nodiscard]] bool is_target_end() const noexcept { return target_end_; }

private:
    detail::TypeRelationship* relationship_;
    bool target_end_;
};

extern template class ReferenceAccessor<Type>;
extern template class ReferenceAccessor<Feature>;
extern template class ReferenceAccessor<Classifier>;

using TypeReference = ReferenceAccessor<Type>;
using FeatureReference = ReferenceAccessor<Feature>;
using ClassifierReference = ReferenceAccessor<Classifier>;

}  // namespace radude::sysml
