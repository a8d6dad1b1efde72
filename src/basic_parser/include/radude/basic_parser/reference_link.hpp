#pragma once

// Links from a referring node to a target node that may live in another
// document. A link across documents holds one strong reference on the
// target's document until it is released. What the target document records
// of it depends on that document's link tracking: nothing when untracked; a
// count of the referring document when counted; a count and a back-link to
// the referring node when it keeps back-links. Records in another document
// are never written directly: requests travel through that document's
// message queue and are applied by the holder of its exclusive lock.

#include "radude/basic_parser/ast_node.hpp"
#include "radude/basic_parser/document.hpp"

#include <cstdint>

namespace radude {

/// Creates the link word of a reference from `referring` (a node of
/// `referring_document`) to `target`, with `metadata` (taken modulo 2^56).
/// A target that keeps back-links gives a pending word across documents
/// (the referring node learns its back-link through
/// `do_update_reference_link`) and the back-link's address inside one.
ReferenceLink link_node(BasicAstNode& target, BasicAstNode& referring, BasicDocument& referring_document,
                        std::uint64_t metadata);

/// The same without a referring node: a target that tracks links only
/// counts the referring document (a counted word).
ReferenceLink link_node(BasicAstNode& target, BasicDocument& referring_document, std::uint64_t metadata);

/// Undoes what `link_node` and the messages did for `word` (the word itself
/// is left alone).
void release_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink word);

/// Releases the link in `slot` and leaves it detached with its metadata; an
/// empty or already detached link is left as it is.
void detach_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink& slot);

/// Rewrites `slot` as detached without releasing anything (an empty or
/// detached word is unchanged).
void detach_word(ReferenceLink& slot) noexcept;

/// The referring node's side of a link update: `referring` holds `slot`,
/// which links to `target`, and is offered `link` (a back-link established
/// by the target's document, or a replacement word). Offers the slot cannot
/// take, and back-links the slot gives up, are sent back to the target's
/// document as unlinks.
void update_link_word(BasicAstNode& referring, BasicAstNode& target, ReferenceLink& slot, ReferenceLink link);

} // namespace radude
