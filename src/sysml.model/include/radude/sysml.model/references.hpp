#pragma once
// Storing resolved references in relationship ends, and reverting them to
// placeholders when their referents go away. Both keep the relationship's
// own end and the owner's list entry that mirrors it in step, so no end is
// left pointing at an element the list no longer names (or the reverse).

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/reference_details.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

namespace radude::sysml {

/// What the link word of the membership's member element carries; none for
/// an owned member element and for a link without metadata.
std::optional<ReferenceDetails> member_element_reference_metadata(const Membership& membership) noexcept;

struct ReferenceOk {
    Element* element;
    ReferenceDetails details;
};
/// The referent is not of the kind the end accepts.
struct WrongKind {
    Types expected;
    Element* found;
};
/// The end already holds an element that is not a placeholder.
struct AlreadySet {
    Element* existing;
    Element* offered;
};
using ReferenceError = std::variant<WrongKind, AlreadySet>;

struct ReferenceResult {
    std::variant<ReferenceOk, WrongKind, AlreadySet> value;
    [[nodiscard]] bool ok() const noexcept { return value.index() == 0; }
    [[nodiscard]] const ReferenceOk* success() const noexcept { return std::get_if<ReferenceOk>(&value); }
    [[nodiscard]] const WrongKind* wrong_kind() const noexcept { return std::get_if<WrongKind>(&value); }
    [[nodiscard]] const AlreadySet* already_set() const noexcept { return std::get_if<AlreadySet>(&value); }
};

/// Stores `referent` in the end of `relationship` that its kind fills (a
/// member type relationship: the end named by `details`). A membership
/// referent stands for its member element (except for membership imports);
/// an end holding a non-placeholder element is kept unless `overwrite`.
/// `index_hint` is the relationship's position in its owner's list.
ReferenceResult apply_reference_to(Relationship& relationship, Element& referent,
                                   std::optional<std::uint32_t> index_hint, ReferenceDetails details,
                                   bool overwrite = false);

/// Stores the end of a member type relationship (its parent no type) that
/// `details` names: `apply_reference_to` without index hint for that form.
ReferenceResult apply_member_relationship_reference_to(detail::TypeRelationship& relationship, Element& referent,
                                                       ReferenceDetails details, bool overwrite = false);

/// Stores `referent` as the membership's member element, through its
/// namespace's children or, for the referent membership of an assignment,
/// the source membership of a transition and the referenced-element
/// membership of a metadata access expression, through that single slot.
/// True when something was stored (false: no owner keeps the membership);
/// a referent of the wrong class for the slot is refused.
std::variant<bool, WrongKind> set_reference_on(Membership& membership, Element& referent,
                                               std::optional<std::uint32_t> index_hint, ReferenceDetails details);

/// A member type relationship kind whose ends take no feature chain.
struct NotChainableError {
    Types kind;
    ReferenceEnd end;
};

/// Makes `chaining` (a feature made of feature chainings) the value of the
/// end of a member type relationship that `details` names. Subclassifications
/// and type featurings take no chains. The relationship must not be a
/// declaration relationship (its parent no type).
std::variant<ReferenceOk, NotChainableError> apply_member_relationship_chaining_to(
    detail::TypeRelationship& relationship, Feature& chaining, ReferenceDetails details);
std::string format_not_chainable(const NotChainableError& error);

struct ResetReferenceResult {
    /// What the examined end held; none when no end held `expected`.
    Element* found;
    Element* expected;
    bool success;
};

/// Reverts the end of `relationship` that holds exactly `expected` to a
/// placeholder of the end's kind, keeping the stored reference id and name.
ResetReferenceResult reset_reference(Relationship& relationship, Element& expected);
/// The membership case of `reset_reference`.
ResetReferenceResult reset_reference_on(Membership& membership, Element& expected);

std::string format_reference_error(const ReferenceResult& result);
std::string format_reference_error(const WrongKind& error);
std::string format_reference_error(const AlreadySet& error);
std::string format_reset_failure(const ResetReferenceResult& result);

}  // namespace radude::sysml

/// Reference errors, each alternative alone, the not-chainable error and a
/// failed reset format as their messages.
template <class T>
struct fmt::formatter<T, char,
                      std::enable_if_t<std::is_same_v<T, radude::sysml::WrongKind> ||
                                       std::is_same_v<T, radude::sysml::AlreadySet> ||
                                       std::is_same_v<T, radude::sysml::ReferenceResult> ||
                                       std::is_same_v<T, radude::sysml::NotChainableError> ||
                                       std::is_same_v<T, radude::sysml::ResetReferenceResult>>>
    : fmt::formatter<std::string_view> {
    template <class Context>
    auto format(const T& value, Context& ctx) const {
        std::string text;
        if constexpr (std::is_same_v<T, radude::sysml::NotChainableError>)
            text = radude::sysml::format_not_chainable(value);
        else if constexpr (std::is_same_v<T, radude::sysml::ResetReferenceResult>)
            text = radude::sysml::format_reset_failure(value);
        else
            text = radude::sysml::format_reference_error(value);
        return fmt::formatter<std::string_view>::format(text, ctx);
    }
};

/// "short", "regular", or "unknown" for any other value; the standard string
/// format options (fill, alignment, width, precision) apply.
template <>
struct fmt::formatter<radude::sysml::NameID> : fmt::formatter<std::string_view> {
    auto format(radude::sysml::NameID name, fmt::format_context& ctx) const {
        const std::string_view text = name == radude::sysml::NameID::Short     ? "short"
                                      : name == radude::sysml::NameID::Regular ? "regular"
                                                                               : "unknown";
        return fmt::formatter<std::string_view>::format(text, ctx);
    }
};
