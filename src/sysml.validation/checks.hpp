#pragma once
// Checks that rules of several groups share.

#include "report.hpp"

#include <string_view>
#include <vector>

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

namespace radude::sysml::rules {

/// The featuring-type sets of two features, compared as sets.
struct FeaturingComparison {
    std::size_t a_size = 0;
    std::size_t b_size = 0;
    bool equal = false;
};

/// Compares the featuring types of `a` and `b`; with
/// `use_owning_type_if_variable`, a variable feature counts only its owning
/// type. The two sets are kept per thread and reused.
FeaturingComparison featuring_types_equal(const Feature& a, const Feature& b, bool use_owning_type_if_variable);

/// The first relationship of exactly the kind `kind` in the list, or null.
const Relationship* first_relationship_of(const GenericRelatedElements& list, Types kind) noexcept;

/// Whether the feature may change over time: its own flag, or, for a usage
/// that is not a portion, an occurrence (definition or usage) owning it. The
/// model's flag does not record the latter for usages declared without `var`.
bool is_variable_feature(const Feature& feature);

/// The types of the list that no other type of it specializes, each once, in
/// order.
std::vector<const Type*> most_specific_types(const std::vector<const Type*>& types);

/// Reports every heritage entry of exactly the kind `kind` after the first:
/// "At most one <noun> is allowed" with "Previous <noun> here" at the first,
/// under `code` (the rule's own when absent).
void report_duplicate_heritage(const Type& type, RuleContext& context, Types kind, std::string_view noun,
                               const std::optional<StringID>& code = std::nullopt);

}  // namespace radude::sysml::rules
