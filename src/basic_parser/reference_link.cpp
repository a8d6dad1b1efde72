#include "radude/basic_parser/reference_link.hpp"

#include <radude/core/contracts.hpp>

namespace radude {
namespace {

using Kind = BasicDocument::LinkMessage::Kind;

BasicDocument::LinkMessage unlink_message(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink word) {
    BasicDocument::LinkMessage m;
    m.kind = Kind::Unlink;
    m.referring = &referring_document;
    // A referring document being destroyed (its words released from its
    // destructor) cannot be held any more; the unlink needs only its address.
    if (referring_document.use_count() > 0) m.hold = OptionalRef<BasicDocument>(&referring_document);
    m.target_node = &target;
    m.link = word;
    return m;
}

ReferenceLink link_impl(BasicAstNode& target, BasicAstNode* referring, BasicDocument& referring_document,
                        std::uint64_t metadata) {
    metadata &= ReferenceLink::kMetadataMask;
    BasicDocument& target_document = target.document();
    const LinkTracking tracking = target_document.link_tracking();
    const bool back_links = tracking == LinkTracking::BackLinks && referring != nullptr;
    if (&target_document != &referring_document) {
        target_document.inc_ref(); // held by the link
        if (tracking == LinkTracking::Untracked) return ReferenceLink::untracked(metadata);
        BasicDocument::LinkMessage m;
        m.kind = Kind::LinkRequest;
        m.referring = &referring_document;
        m.hold = OptionalRef<BasicDocument>(&referring_document);
        m.referring_node = back_links ? referring : nullptr;
        m.target_node = &target;
        m.metadata = ReferenceMetadata::unpack(metadata);
        m.node_type = referring ? referring->type() : 0;
        target_document.post_message(std::move(m));
        return back_links ? ReferenceLink::pending(metadata) : ReferenceLink::counted(metadata);
    }
    if (tracking == LinkTracking::Untracked) return ReferenceLink::untracked(metadata);
    if (!back_links) return ReferenceLink::counted(metadata);
    return ReferenceLink::back_linked(&target_document.add_back_link(target, *referring, metadata, referring->type()));
}

} // namespace

ReferenceLink link_node(BasicAstNode& target, BasicAstNode& referring, BasicDocument& referring_document,
                        std::uint64_t metadata) {
    return link_impl(target, &referring, referring_document, metadata);
}

ReferenceLink link_node(BasicAstNode& target, BasicDocument& referring_document, std::uint64_t metadata) {
    return link_impl(target, nullptr, referring_document, metadata);
}

void release_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink word) {
    BasicDocument& target_document = target.document();
    const bool foreign = &target_document != &referring_document;
    if (word.is_back_linked()) {
        if (!foreign) {
            target_document.remove_back_link(&target, word.back_link());
        } else {
            target_document.post_message(unlink_message(target, referring_document, word));
        }
    } else if (word.is_counted()) {
        if (foreign) {
            BasicDocument::LinkMessage m;
            m.kind = Kind::Uncount;
            m.referring = &referring_document;
            target_document.post_message(std::move(m));
        }
    } else if (!word.is_pending() && !word.is_untracked()) {
        // No link, detached or an invalid word: it holds nothing.
        return;
    }
    // A pending link's count stays until the target's document drops the
    // back-link it made.
    if (foreign && target_document.dec_ref()) delete &target_document;
}

void detach_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink& slot) {
    if (slot.is_detached()) return;
    RADUDE_PRECONDITION(slot.is_valid(), "detaching an invalid link word");
    if (slot.is_none()) return;
    // Every valid word other than no link carries metadata; it is read
    // before the release can drop a back-link that holds it.
    const std::uint64_t metadata = *slot.metadata();
    release_link(target, referring_document, slot);
    slot = ReferenceLink::detached(metadata);
}

void detach_word(ReferenceLink& slot) noexcept {
    if (slot.is_none() || slot.is_detached()) return;
    if (const auto metadata = slot.metadata()) slot = ReferenceLink::detached(*metadata);
}

void update_link_word(BasicAstNode& referring, BasicAstNode& target, ReferenceLink& slot, ReferenceLink link) {
    BasicDocument& referring_document = referring.document();
    BasicDocument& target_document = target.document();
    const ReferenceLink old = slot;
    const bool new_plain = link.holds_no_count();
    const bool new_recorded = link.is_recorded();
    if (old.is_pending()) {
        slot = link;
    } else if (new_plain) {
        if (old.is_back_linked()) target_document.post_message(unlink_message(target, referring_document, old));
        slot = link;
    } else if (new_recorded) {
        // The slot already holds its link: the offered one goes back.
        target_document.post_message(unlink_message(target, referring_document, link));
    } else if (old.is_back_linked()) {
        // The caller replaces the word; the back-link it held goes.
        target_document.post_message(unlink_message(target, referring_document, old));
    }
}

} // namespace radude
