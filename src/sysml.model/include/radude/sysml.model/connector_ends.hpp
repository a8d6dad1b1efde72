#pragma once
// Editing the list a connector declares ahead of its body: its declared ends
// (rows of an end feature membership and its end feature) or, for a flow
// usage, its messages (rows of a parameter membership and an event
// occurrence). The list holds one or the other, never both: its first row
// decides, and an accessor whose list holds the other sort reads empty and
// refuses every change. Every change keeps the row, the owner's ownership of
// the relationship, the relationship's ownership of its element and the
// document's pools consistent.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace radude::sysml {

namespace detail {

/// The shared reading and editing of a declared list; `Messages` picks which
/// sort of rows the accessor works on.
template <bool Messages>
class DeclaredListAccessor {
public:
    explicit DeclaredListAccessor(Type& owner) noexcept : owner_(&owner) {}

    /// True when the list is empty or holds this accessor's sort of rows.
    [[nodiscard]] bool modifiable() const noexcept;
    /// The row count, 0 when the list holds the other sort.
    [[nodiscard]] std::uint32_t size() const noexcept { return modifiable() ? list().size() : 0; }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    [[nodiscard]] std::span<Types> relationship_types() const noexcept { return readable(list().relationship_types()); }
    [[nodiscard]] std::span<Types> element_types() const noexcept { return readable(list().element_types()); }
    [[nodiscard]] std::span<Element* const> relationships() const noexcept { return readable(list().relationships()); }
    [[nodiscard]] std::span<Element* const> elements() const noexcept { return readable(list().elements()); }
    /// Row `index`, none past the end.
    [[nodiscard]] std::optional<RelatedEntry> at(std::uint32_t index) const noexcept {
        return index < size() ? list().entry_at(index) : std::nullopt;
    }
    [[nodiscard]] Type& owner() const noexcept { return *owner_; }

    /// Appends `element`, owned through a new relationship of the list's
    /// kind. The element must be free: no owner yet, and of the owner's document.
    std::optional<related_element_t> push_back(Feature& element);
    /// Appends a relationship made by the caller (not yet owned) with its
    /// element; the pair must be one the list admits, owning its element.
    std::optional<related_element_t> push_back(Relationship& relationship, Feature& element);
    /// Inserts before `index` (at most the size).
    std::optional<related_element_t> insert(std::uint32_t index, Feature& element);
    /// Appends or inserts a new element of the list's default kind.
    std::optional<related_element_t> emplace_back();
    std::optional<related_element_t> emplace(std::uint32_t index);
    /// Removes every row; their relationships and elements go back to the document.
    void clear();
    /// Removes row `index` and releases its element; false past the end.
    bool erase(std::uint32_t index);
    /// Removes row `index` keeping its element alive and detached; none past the end.
    Feature* extract(std::uint32_t index);

protected:
    [[nodiscard]] GenericRelatedElements& list() const noexcept;
    template <class T>
    [[nodiscard]] std::span<T> readable(std::span<T> column) const noexcept {
        return modifiable() ? column : std::span<T>{};
    }
    [[nodiscard]] Types relationship_kind() const noexcept {
        return Messages ? Types::ParameterMembership : Types::EndFeatureMembership;
    }
    [[nodiscard]] Types default_element_kind() const noexcept;

    Type* owner_;
};

extern template class DeclaredListAccessor<false>;
extern template class DeclaredListAccessor<true>;

}  // namespace detail

/// The declared ends of a `Connector` or a connector usage. A connector's
/// ends are always modifiable; a connector usage's only while its list holds
/// no messages. New ends are flow ends for flows, port usages for interface
/// usages, reference usages for the other connector usages and plain
/// features for the other connectors.
class ConnectorEndsAccessor : public detail::DeclaredListAccessor<false> {
public:
    using DeclaredListAccessor::DeclaredListAccessor;
};

/// The messages of a flow usage; modifiable while its list holds no ends.
/// New messages are event occurrence usages.
class MessagesAccessor : public detail::DeclaredListAccessor<true> {
public:
    using DeclaredListAccessor::DeclaredListAccessor;

    /// Removes row `index` keeping its element; returns it when it is exactly
    /// an event occurrence usage (the row goes either way).
    EventOccurrenceUsage* extract(std::uint32_t index);
};

/// The accessor of a connector's (or connector usage's) declared ends; any
/// other kind is a contract failure.
ConnectorEndsAccessor declared_ends_accessor(Element& connector);
/// The accessor of a flow usage's messages.
MessagesAccessor declared_messages(FlowUsage& usage) noexcept;

}  // namespace radude::sysml
