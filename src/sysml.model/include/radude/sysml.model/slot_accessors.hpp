#pragma once
// Two kinds of member slot with operations of their own:
// - parameter slots (a parameter membership to a reference usage), whose
//   argument is the value expression of the reference usage;
// - feature member slots (a membership to a feature), which can name a
//   feature chain through an owned anonymous feature.

#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/member_accessor.hpp"

#include <optional>
#include <span>

namespace radude::sysml {

class ParameterAccessor : public MemberAccessor<ParameterMembership, ReferenceUsage> {
public:
    using Slot = MemberAccessor<ParameterMembership, ReferenceUsage>;
    ParameterAccessor(Slot slot) noexcept : Slot(slot) {}  // NOLINT(google-explicit-constructor)

    /// The value expression of the parameter; none with an empty slot or no value.
    [[nodiscard]] Expression* argument() const;
    /// Binds `expression` (none unbinds): an empty slot first gets a new
    /// reference usage parameter, unless nothing is to be bound.
    std::optional<detail::related_element_t> set_argument(Expression* expression);
    /// Binds a new expression of `kind` (a kind that is no expression is a contract failure).
    detail::related_element_t set_argument(Types kind);
    /// Unbinds and releases the argument; nothing with an empty slot.
    void remove_argument();
    /// Unbinds the argument and returns it alive and detached.
    Expression* extract_argument();
    /// `extract_argument` when `extract`, else `remove_argument` (and none).
    Expression* extract_argument(bool extract);

private:
    /// The parameter, which must be a reference usage when the slot is filled.
    ReferenceUsage* parameter() const;
};

class ChainedMemberAccessor : public MemberAccessor<Membership, Feature> {
public:
    using Slot = MemberAccessor<Membership, Feature>;
    ChainedMemberAccessor(Slot slot) noexcept : Slot(slot) {}  // NOLINT(google-explicit-constructor)

    /// Names the chain of `features` through an owned anonymous feature: a
    /// plain feature the slot already owns is reused (its chainings
    /// replaced), otherwise a new one replaces what the slot held.
    detail::related_element_t set_member_element_chain(std::span<Feature* const> features,
                                                       std::uint8_t name_id = 1);
    /// Makes the feature the slot's own through an owning membership.
    detail::related_element_t set_owned_member_element(Feature& feature, std::uint8_t name_id = 1,
                                                       ReferenceInfo reference = {});
};

}  // namespace radude::sysml
