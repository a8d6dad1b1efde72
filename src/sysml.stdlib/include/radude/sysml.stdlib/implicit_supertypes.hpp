#pragma once
// Which standard-library element a model element implicitly specialises, by
// the element's kind and the role the specialisation plays: the 74 roles,
// the 183 library elements that can be chosen (each a qualified name), and
// the table from (kind, role) to library element. All of it is static data;
// the standard-library cache resolves the names to elements.

#include <radude/sysml.model/generated/kinds.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace radude::sysml::stdlib {

/// The role in which an element needs an implicit supertype.
enum class ImplicitSpecializationKind : std::uint8_t {
    accessed_feature,
    action_transition,
    after,
    annotated_element,
    assumption,
    at,
    base,
    base_type,
    binary,
    binary_object,
    case_actor,
    checked_constraint,
    classifier,
    concern,
    data_value,
    decision,
    do_,
    effect,
    enclosed_performance,
    entry,
    exclusive_state,
    exit,
    feature,
    feature_write,
    flow,
    guard,
    if_then_else,
    incoming_transfer,
    life,
    loop_variable,
    merge,
    message,
    negated,
    object,
    occurrence,
    owned_action,
    owned_performance,
    owned_port,
    participant,
    payload,
    performed_action,
    portion,
    requirement,
    requirement_actor,
    requirement_stakeholder,
    satisfied,
    snapshot,
    source_output,
    starting_at,
    state_transition,
    sub_analysis_case,
    sub_use_case,
    sub_verification_case,
    subaction,
    subcalculation,
    subcase,
    subitem,
    subobject,
    suboccurrence,
    subpart,
    subperformance,
    subport,
    subrendering,
    subrequirement,
    substate,
    subview,
    target,
    target_input,
    timeslice,
    transition_link,
    trigger,
    verification,
    view_rendering,
    when
};
inline constexpr std::size_t implicit_specialization_kind_count = 74;

/// The role's name ("accessed_feature" ... "when"); "unknown" beyond the table.
std::string_view to_string(ImplicitSpecializationKind kind) noexcept;

/// An index into the 183 library elements that can be implicit supertypes.
using ImplicitSupertype = std::uint8_t;
inline constexpr std::size_t implicit_supertype_count = 183;

/// The qualified name of an implicit supertype; empty beyond the table.
std::span<const std::string_view> implicit_supertype_path(std::size_t supertype) noexcept;
/// The library element chosen for an element kind in a role; none when the
/// pair has no implicit supertype.
std::optional<ImplicitSupertype> implicit_supertype_for(Types kind, ImplicitSpecializationKind role);
/// Whether library element `specific` strictly specialises library element
/// `general` in the standard library, directly or through other elements;
/// false for equal values and beyond the table.
bool implicit_supertype_specializes(std::size_t general, std::size_t specific) noexcept;

/// The path of `implicit_supertype_for`, when there is one.
std::optional<std::span<const std::string_view>> implicit_supertype_path_for(Types kind,
                                                                          ImplicitSpecializationKind role);

}  // namespace radude::sysml::stdlib
