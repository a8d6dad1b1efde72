#pragma once
// The feature an expression names in its body (the referent of a feature
// reference expression, the target of a feature chain expression): the first
// body row whose relationship is a membership other than a parameter
// membership and whose element is a feature. The accessor finds, replaces and
// removes that row, keeping the row's place in the body.

#include "radude/sysml.model/element.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace radude::sysml {

class OwnedFeatureMemberAccessor {
public:
    explicit OwnedFeatureMemberAccessor(Namespace& owner) noexcept : owner_(&owner) {}

    /// The row and its index in the body; none without one.
    [[nodiscard]] std::optional<std::pair<RelatedEntry, std::uint32_t>> find() const noexcept;
    [[nodiscard]] Membership* membership() const noexcept;
    [[nodiscard]] Feature* element() const noexcept;
    [[nodiscard]] bool has_value() const noexcept { return find().has_value(); }
    [[nodiscard]] std::optional<std::uint32_t> index() const noexcept;

    /// Removes the row; the membership goes back to the document, the
    /// feature too when the membership owned it. False without a row.
    bool erase();
    /// Removes the row and returns its feature, alive and detached.
    Feature* take();
    /// Names an existing feature through a plain (alias) membership.
    detail::related_element_t set(Feature& feature, std::uint8_t name_id = 1, ReferenceInfo reference = {});
    /// Makes the feature the body's own through a feature membership.
    detail::related_element_t set_owned(Feature& feature);
    /// Makes a new expression of `kind` (a contract failure for a kind that is
    /// no expression) and sets it as owned.
    detail::related_element_t make_expression(Types kind);
    /// Names the chain of `features`: an owned plain feature already in the
    /// row through an owning membership is reused (its chainings replaced),
    /// otherwise a new one takes the row (or is appended).
    detail::related_element_t set_chain(std::span<Feature* const> features, std::uint8_t name_id = 1);

    [[nodiscard]] Namespace& owner() const noexcept { return *owner_; }

private:
    detail::related_element_t put(const detail::RelatedElementArgs& args);

    Namespace* owner_;
};

}  // namespace radude::sysml
