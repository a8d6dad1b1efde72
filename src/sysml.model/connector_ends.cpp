// Reading and editing the declared ends and messages of connectors.

#include "radude/sysml.model/connector_ends.hpp"

#include "radude/sysml.model/document.hpp"

namespace radude::sysml {

namespace detail {

namespace {

constexpr std::array<Types, 1> end_relationships{Types::EndFeatureMembership};
constexpr std::array<Types, 2> message_relationships{Types::EndFeatureMembership, Types::ParameterMembership};
constexpr std::array<Types, 1> feature_targets{Types::Feature};

const RelatedElementsConfig ends_config{&union_row_v<EndFeatureMembership>, &ClassInfo<Feature>::row,
                                        end_relationships, feature_targets};
const RelatedElementsConfig messages_config{&union_row_v<EndFeatureMembership, ParameterMembership>,
                                            &ClassInfo<Feature>::row, message_relationships, feature_targets};

/// An element a list may take over: of the owner's document and owned by nothing yet.
void expect_adoptable(const Element& owner, const Element& element) {
    RADUDE_PRECONDITION(&element.document_ref() == &owner.document_ref(),
                         "Cannot take ownership of an element from another document!");
    RADUDE_PRECONDITION(element.parent() == nullptr && element.owner_link() == nullptr,
                         "Cannot steal ownership of an element!");
}

}  // namespace

template <bool Messages>
GenericRelatedElements& DeclaredListAccessor<Messages>::list() const noexcept {
    if (auto* connector = as<Connector>(static_cast<Element*>(owner_))) return connector->declared_ends();
    return unchecked_as<ConnectorAsUsage>(static_cast<Element*>(owner_))->declared_ends();
}

template <bool Messages>
bool DeclaredListAccessor<Messages>::modifiable() const noexcept {
    const auto& rows = list();
    if (rows.empty()) return true;
    bool ends = rows.relationship_types()[0] == Types::EndFeatureMembership;
    if constexpr (Messages) return !ends;
    return ends || is<Connector>(*owner_);
}

template <bool Messages>
Types DeclaredListAccessor<Messages>::default_element_kind() const noexcept {
    if constexpr (Messages) return Types::EventOccurrenceUsage;
    if (is_any<Flow, FlowUsage>(*owner_)) return Types::FlowEnd;
    if (is<Connector>(*owner_)) return Types::Feature;
    if (is<InterfaceUsage>(*owner_)) return Types::PortUsage;
    return Types::ReferenceUsage;
}

template <bool Messages>
std::optional<related_element_t> DeclaredListAccessor<Messages>::push_back(Feature& element) {
    return insert(list().size(), element);
}

template <bool Messages>
std::optional<related_element_t> DeclaredListAccessor<Messages>::push_back(Relationship& relationship,
                                                                           Feature& element) {
    if (!modifiable()) return std::nullopt;
    RelatedElements::assert_related_element_types(relationship.type_id(), Messages ? messages_config : ends_config,
                                                  element.type_id(), Ownership::Owned, true);
    expect_adoptable(*owner_, relationship);
    expect_adoptable(*owner_, element);
    list().push_back(relationship, element, memory_resource_of(owner_->document_ref()));
    RelatedElements::link_related_element(*owner_, relationship, element, std::nullopt, {1, 1});
    return related_element_t{relationship.type_id(), element.type_id(), &relationship, &element};
}

template <bool Messages>
std::optional<related_element_t> DeclaredListAccessor<Messages>::insert(std::uint32_t index, Feature& element) {
    if (!modifiable()) return std::nullopt;
    auto& rows = list();
    RADUDE_PRECONDITION(index <= rows.size(), "Index {} is out of bounds for size {}", index, rows.size());
    expect_adoptable(*owner_, element);
    return RelatedElements::create_owned_relationship_at(
        {owner_, &rows, index}, {&element, std::nullopt, relationship_kind(), Ownership::Auto, 1});
}

template <bool Messages>
std::optional<related_element_t> DeclaredListAccessor<Messages>::emplace_back() {
    return emplace(list().size());
}

template <bool Messages>
std::optional<related_element_t> DeclaredListAccessor<Messages>::emplace(std::uint32_t index) {
    if (!modifiable()) return std::nullopt;
    RADUDE_PRECONDITION(index <= list().size(), "Index {} is out of bounds for size {}", index, list().size());
    auto& made = cast<Feature>(owner_->document_ref().make_element(default_element_kind()));
    return insert(index, made);
}

template <bool Messages>
void DeclaredListAccessor<Messages>::clear() {
    if (modifiable()) RelatedElements::clear(*owner_, list());
}

template <bool Messages>
bool DeclaredListAccessor<Messages>::erase(std::uint32_t index) {
    if (index >= size()) return false;
    RelatedElements::erase_at({owner_, &list()}, index, false);
    return true;
}

template <bool Messages>
Feature* DeclaredListAccessor<Messages>::extract(std::uint32_t index) {
    if (index >= size()) return nullptr;
    return as<Feature>(RelatedElements::erase_at({owner_, &list()}, index, true));
}

template class DeclaredListAccessor<false>;
template class DeclaredListAccessor<true>;

}  // namespace detail

EventOccurrenceUsage* MessagesAccessor::extract(std::uint32_t index) {
    Feature* element = DeclaredListAccessor::extract(index);
    if (element == nullptr || element->type_id() != Types::EventOccurrenceUsage) return nullptr;
    return static_cast<EventOccurrenceUsage*>(static_cast<Element*>(element));
}

ConnectorEndsAccessor declared_ends_accessor(Element& connector) {
    if (!is_any<Connector, ConnectorAsUsage>(connector)) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Postcondition failed: is_any<T...>()", std::source_location::current(),
                                                "Cannot cast {} to any of {}", connector.type_id(),
                                                "Connector, ConnectorAsUsage");
    return ConnectorEndsAccessor(static_cast<Type&>(connector));
}

MessagesAccessor declared_messages(FlowUsage& usage) noexcept { return MessagesAccessor(usage); }

}  // namespace radude::sysml
