#pragma once
// Small structural questions analysis asks of the model: the first entry of
// a relationship list of a given sort, the feature before or after a usage
// among its owner's members, a connector's first end feature; and the
// implied specialisation a succession out of a decision node (or into a
// merge node) gets: a feature chain through the node to the library's
// happens-before link of the node's performance.

#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/related_lists.hpp>
#include <radude/sysml.stdlib/cached.hpp>

#include <cstdint>
#include <optional>
#include <variant>

namespace radude::sysml {

/// The first Redefinition of a feature.
std::optional<RelatedEntry> first_feature_redefinition(const GenericRelatedElements& list);
/// The first ReferenceSubsetting of a feature.
std::optional<RelatedEntry> first_feature_reference_subsetting(const GenericRelatedElements& list);
/// The first ReferenceSubsetting of a constraint usage.
std::optional<RelatedEntry> first_constraint_reference_subsetting(const GenericRelatedElements& list);
/// The first TypeFeaturing, whatever its featuring type.
std::optional<RelatedEntry> first_type_featuring(const GenericRelatedElements& list);
/// The position of the first feature owned through a feature membership.
std::optional<std::uint32_t> first_owned_feature_index(const GenericRelatedElements& list);
/// The first end feature owned through a feature membership.
std::optional<RelatedEntry> first_end_feature(const GenericRelatedElements& list);

/// The feature before `usage` among its owning type's members: connectors
/// and transitions do not count, nor parameters of a behaviour-like owner,
/// nor a flow whose first owned relationship is an end. None for the first.
Feature* find_previous_feature(const Feature& usage);
/// The feature right after `usage` among its owning type's features; none
/// for the last.
Feature* find_next_feature(const Feature& usage);

/// An element seen as an item usage or a connection usage; anything else is
/// a contract failure.
std::variant<ItemUsage*, ConnectionUsage*> as_item_or_connection(Element& element);

/// When `node` is of kind `kind` exactly and the library has a feature for
/// the succession's kind in `role`, makes the succession specialise the
/// chain `node.<that feature>` (implied, marked as added by analysis).
/// Returns whether it did.
bool add_implied_chain_specialization(Type& succession, Feature* node, Types kind,
                                      stdlib::ImplicitSpecializationKind role, const stdlib::Cached& cache);

/// The decision and merge chain specialisations of a succession usage: its
/// source node when that is a decision node, its target node when that is a
/// merge node.
void add_succession_node_chains(Type& succession, const stdlib::Cached& cache);

}  // namespace radude::sysml
