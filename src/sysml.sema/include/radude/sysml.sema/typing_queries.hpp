#pragma once
// Typing queries the result rules are built from: the per-kind result
// typing of any type, the first typing entry of a relationship list, the
// most specific of a list of candidate types that a type reaches, and the
// typing of an invocation by its first argument's type through a table of
// candidates and results.

#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.model/related_lists.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <cstddef>
#include <optional>
#include <span>

namespace radude::sysml {

/// The result typing of a type by its kind: an expression's own typing
/// (its declared one until it has one; with `transparent`, a reference reads
/// as the feature it names, or that expression's typing); a function or
/// function-like definition or usage's result, as its declaration gives it;
/// any other type itself.
ResultTyping result_typing_of(const Type& type, bool transparent);

/// The first FeatureTyping or ConjugatedPortTyping entry.
std::optional<RelatedEntry> first_typing_entry(const GenericRelatedElements& list);

/// The index of the most specific candidate (candidates run from general to
/// specific) that `type` is, or reaches through features and data types in
/// its heritage; none when it reaches none.
std::optional<std::size_t> most_specific_candidate(const Type& type, std::span<const Type* const> candidates);

/// Candidate types with the result type each one gives, and the result when
/// no candidate applies (may be none).
struct CandidateTable {
    const Type* default_type = nullptr;
    std::span<const Type* const> candidates;
    std::span<const Type* const> results;
};

/// The result the table gives for the type of the invocation's first
/// argument; without a candidate, the default, else the argument's own type
/// (Boolean for a classification test).
ResultTyping result_typing_by_first_argument(const Expression& invocation, const stdlib::Cached& cache,
                                             const CandidateTable& table);

}  // namespace radude::sysml
