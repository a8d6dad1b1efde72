#pragma once
// Checks that rules of several groups share.

#include "report.hpp"

#include <string_view>

namespace radude::sysml::rules {

/// Reports every relationship of the list whose kind is in `kinds` after the
/// first one (or every one, when `first` is given), with a note "First
/// <noun> declared here" at the first; returns the first.
const Element* report_duplicate_relationships(const GenericRelatedElements& list, RuleContext& context,
                                              std::string_view message, std::string_view noun,
                                              const RuleKinds& kinds, const Element* first = nullptr);

/// The element that owns `element`: for a relationship the element it hangs
/// from, for any other element the namespace that owns it (through its
/// owning membership); null for a root.
const Element* owner_of(const Element& element) noexcept;

/// Reports `message` at the element when it has an owner whose kind is not
/// in `owner_kinds`; an element without owner is not reported.
void check_owning_type(const Element& element, const RuleKinds& owner_kinds, RuleContext& context,
                       std::string_view message);

}  // namespace radude::sysml::rules
