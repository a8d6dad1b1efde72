#pragma once
// The standard-library cache: strong handles to the library elements that
// analysis, validation and evaluation need (the root type, scalar value
// types, metaclasses, operator functions, implicit supertypes, enumeration
// literals), found once by qualified name among the indexed top-level names.
//
// The cache fills lazily: every `update` looks up only the handles still
// empty, and once all are found it is complete and `update` looks nothing up.
// A stored handle keeps its document alive and is never replaced. Missing
// elements are simply empty handles; nothing here is an error.

#include "radude/sysml.stdlib/implicit_supertypes.hpp"

#include <radude/basic_parser/static_index.hpp>
#include <radude/sysml.model/element.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

namespace radude::sysml::stdlib {

/// A qualified name from a top-level library package downwards.
using Path = std::span<const std::string_view>;

/// One cached element with the reference on its document.
class Handle {
public:
    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    [[nodiscard]] Element* get() const noexcept { return element_; }
    explicit operator bool() const noexcept { return element_ != nullptr; }
    /// Stores an element in an empty handle (taking a document reference).
    void store(Element& element);

private:
    Element* element_ = nullptr;
    Ref<BasicDocument> document_;
};

/// The kinds a found element may have.
using KindFilter = bool (*)(Types kind);

/// Looks a path up; none when nothing (of an accepted kind) is found.
using Lookup = std::function<Element*(Path path, KindFilter accept)>;

/// The default lookup: the first segment among the index's top-level names
/// (a standard-library document's symbol first, else the last symbol), the
/// rest through each namespace's member names; visibility plays no part.
Element* lookup_in_index(const StaticIndex& index, Path path, KindFilter accept);

enum class Named : std::uint8_t {
    anything, ordered_collection, array, self_reference, that, this_, collection_elements, array_dimensions,
    scalar_value, boolean, string, numerical_value, number, complex, real, rational, integer, natural, positive,
    metadata_annotated_element, metaobject, tensor_quantity_value, tensor_measurement_reference,
    measurement_unit_conversion, unit_conversion, unit_conversion_factor, unit_conversion_reference, unit_prefix,
    unit_prefix_factor, semantic_metadata, semantic_metadata_base_type,
};
inline constexpr std::size_t named_count = 31;
inline constexpr std::size_t operator_count = 39;

/// The path of a named handle.
Path named_path(Named which) noexcept;
/// The path of a kind's library metaclass.
Path metaclass_path(Types kind);
/// The path of an operator's library function, by `Operator` value.
Path operator_function_path(std::size_t op);

class Cached {
public:
    Cached() = default;
    explicit Cached(const StaticIndex& index) { update(index); }
    Cached(const Cached&) = delete;
    Cached& operator=(const Cached&) = delete;

    /// Fills the empty handles through the index; returns `all_complete`.
    bool update(const StaticIndex& index);
    /// Fills the empty handles through `lookup`; returns `all_complete`.
    bool update(const Lookup& lookup);
    [[nodiscard]] bool all_complete() const noexcept { return all_complete_; }
    /// How many lookups the updates made so far.
    [[nodiscard]] std::size_t lookups() const noexcept { return lookups_; }

    [[nodiscard]] Element* named(Named which) const noexcept { return named_[static_cast<std::size_t>(which)].get(); }
    [[nodiscard]] Type* anything() const noexcept { return as<Type>(named(Named::anything)); }
    [[nodiscard]] Type* boolean() const noexcept { return as<Type>(named(Named::boolean)); }
    [[nodiscard]] Type* string() const noexcept { return as<Type>(named(Named::string)); }
    [[nodiscard]] Type* integer() const noexcept { return as<Type>(named(Named::integer)); }
    [[nodiscard]] Type* natural() const noexcept { return as<Type>(named(Named::natural)); }
    [[nodiscard]] Type* real() const noexcept { return as<Type>(named(Named::real)); }
    [[nodiscard]] Type* rational() const noexcept { return as<Type>(named(Named::rational)); }
    [[nodiscard]] Type* positive() const noexcept { return as<Type>(named(Named::positive)); }

    /// The library metaclass of a kind.
    [[nodiscard]] Element* metaclass_for(Types kind) const;
    /// The cached element of an implicit supertype; none beyond the table.
    [[nodiscard]] Element* implicit_supertype(std::size_t supertype) const noexcept {
        return supertype < implicit_supertype_count ? implicit_supertypes_[supertype].get() : nullptr;
    }
    /// The cached element chosen for an element kind in a role.
    [[nodiscard]] Element* implicit_supertype_for(Types kind, ImplicitSpecializationKind role) const {
        auto supertype = stdlib::implicit_supertype_for(kind, role);
        return supertype ? implicit_supertype(*supertype) : nullptr;
    }
    /// The library function of an `Operator` value.
    [[nodiscard]] Element* operator_function_for(std::size_t op) const;

    /// Enumeration literal groups, by the model's enumeration value; none
    /// beyond the group.
    [[nodiscard]] Element* visibility_kind(std::size_t value) const noexcept { return literal(0, value); }
    [[nodiscard]] Element* feature_direction_kind(std::size_t value) const noexcept { return literal(1, value); }
    [[nodiscard]] Element* portion_kind(std::size_t value) const noexcept { return literal(2, value); }
    [[nodiscard]] Element* requirement_constraint_kind(std::size_t value) const noexcept { return literal(3, value); }
    [[nodiscard]] Element* state_subaction_kind(std::size_t value) const noexcept { return literal(4, value); }
    [[nodiscard]] Element* transition_feature_kind(std::size_t value) const noexcept { return literal(5, value); }
    [[nodiscard]] Element* trigger_kind(std::size_t value) const noexcept { return literal(6, value); }

private:
    [[nodiscard]] Element* literal(std::size_t group, std::size_t value) const noexcept;
    bool fill(Handle& handle, Path path, KindFilter accept, const Lookup& lookup);

    std::array<Handle, named_count> named_;
    std::array<Handle, kind_count> metaclasses_;
    std::array<Handle, implicit_supertype_count> implicit_supertypes_;
    std::array<Handle, operator_count> operators_;
    std::array<std::array<Handle, 3>, 7> literals_;
    bool all_complete_ = false;
    std::size_t lookups_ = 0;
};

/// The read-only view handed to analysis, validation and evaluation.
class ConstCache {
public:
    explicit ConstCache(const Cached& cached) noexcept : cached_(&cached) {}
    [[nodiscard]] const Cached& operator*() const noexcept { return *cached_; }
    [[nodiscard]] const Cached* operator->() const noexcept { return cached_; }

private:
    const Cached* cached_;
};

}  // namespace radude::sysml::stdlib
