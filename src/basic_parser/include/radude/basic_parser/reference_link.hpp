#pragma once

// Links from a referring node to a target node that may live in another
// document. A link across documents holds one strong reference on the
// target's document until it is released; what the target document records
// of it depends on that document's link tracking: nothing when untracked, a
// count of the referring document when counted (the count request travels
// through the target's message queue, never as a direct write).

#include "radude/basic_parser/ast_node.hpp"
#include "radude/basic_parser/document.hpp"

#include <cstdint>

namespace radude {

/// Creates the link word of a reference from `referring_document` to
/// `target`, with `metadata` (taken modulo 2^56). Documents that keep
/// back-links are counted like counted ones.
ReferenceLink link_node(BasicAstNode& target, BasicDocument& referring_document, std::uint64_t metadata);

/// Undoes what `link_node` did for `word` (the word itself is left alone).
void release_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink word);

/// Releases the link in `slot` and leaves it detached with its metadata; an
/// empty or already detached link is left as it is.
void detach_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink& slot);

} // namespace radude
