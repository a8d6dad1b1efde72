#include "radude/sysml.model/reference_accessor.hpp"

#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/references.hpp"

namespace radude::sysml {

template <class T>
T* ReferenceAccessor<T>::element() const noexcept {
    Element* node = target_end_ ? relationship_->target_element() : relationship_->source_element();
    if (node == nullptr && !target_end_) node = relationship_->parent();
    return node != nullptr && is<T>(*node) ? unchecked_as<T>(node) : nullptr;
}

template <class T>
bool ReferenceAccessor<T>::modifiable() const noexcept {
    Element* parent = relationship_->parent();
    return parent == nullptr || !is<Type>(*parent);
}

template <class T>
std::optional<std::uint32_t> ReferenceAccessor<T>::reference_id() const noexcept {
    ReferenceLink link = target_end_ ? relationship_->target_element_link() : relationship_->source_element_link();
    auto details = link_details(link);
    return details ? details->reference_id : std::nullopt;
}

template <class T>
T* ReferenceAccessor<T>::set_owned_element(T& element) const {
    return relationship_->set_owned_end(target_end_, element) != nullptr ? &element : nullptr;
}

template <class T>
Feature* ReferenceAccessor<T>::set_chain(std::span<Feature* const> features) const {
    return relationship_->set_node_chain(target_end_, features);
}

template class ReferenceAccessor<Type>;
template class ReferenceAccessor<Feature>;
template class ReferenceAccessor<Classifier>;

}  // namespace radude::sysml
