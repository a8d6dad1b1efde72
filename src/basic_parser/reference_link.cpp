#include "radude/basic_parser/reference_link.hpp"

namespace radude {

ReferenceLink link_node(BasicAstNode& target, BasicDocument& referring_document, std::uint64_t metadata) {
    BasicDocument& target_document = target.document();
    const bool untracked = target_document.link_tracking() == LinkTracking::Untracked;
    if (&target_document != &referring_document) {
        target_document.inc_ref(); // held by the link
        if (!untracked)
            target_document.post_message({BasicDocument::LinkMessage::Kind::CountRequest, &referring_document,
                                          OptionalRef<BasicDocument>(&referring_document)});
    }
    return untracked ? ReferenceLink::untracked(metadata) : ReferenceLink::counted(metadata);
}

void release_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink word) {
    BasicDocument& target_document = target.document();
    if (&target_document == &referring_document) return;
    const auto tag = word.tag();
    if (word.is_none() || (tag != 3 && tag != 4)) return;
    if (tag == 3)
        target_document.post_message({BasicDocument::LinkMessage::Kind::Uncount, &referring_document, {}});
    if (target_document.dec_ref()) delete &target_document;
}

void detach_link(BasicAstNode& target, BasicDocument& referring_document, ReferenceLink& slot) {
    if (slot.is_none() || slot.is_detached()) return;
    const auto metadata = slot.metadata();
    release_link(target, referring_document, slot);
    slot = metadata ? ReferenceLink::detached(*metadata) : ReferenceLink{};
}

} // namespace radude
