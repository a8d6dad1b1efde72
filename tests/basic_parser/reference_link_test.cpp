// Links between documents in every tracking mode: the word each mode gives,
// the records and counts the target's document keeps, the messages between
// the two documents and the strong references they hold.

#include "test_document.hpp"

#include "radude/basic_parser/reference_link.hpp"

#include <gtest/gtest.h>

#include <stop_token>
#include <thread>
#include <vector>

namespace radude::testing {
namespace {

/// A referring node with one reference slot; like a model element it takes
/// an established back-link into the slot and, when the target drops it,
/// releases and detaches the link.
class ReferringNode : public BasicAstNode {
public:
    using BasicAstNode::BasicAstNode;
    void do_visit(AstNodeVisitor<BasicAstNode>&) const override {}
    void do_update_reference_link(BasicAstNode& t, ReferenceMetadata metadata,
                                  std::optional<ReferenceLink> link) override {
        ++updates;
        last_metadata = metadata;
        if (link) {
            update_link_word(*this, t, slot, *link);
        } else {
            detach_link(t, document(), slot);
            target = nullptr;
        }
    }
    ReferenceLink slot;
    BasicAstNode* target = nullptr;
    int updates = 0;
    ReferenceMetadata last_metadata;
};

DocumentOptions options(std::string_view url, LinkTracking tracking) {
    DocumentOptions o;
    o.url = boost::urls::url(url);
    o.language = StringID("test");
    o.link_tracking = tracking;
    return o;
}

struct Pair {
    basic_shared_document_t from;
    basic_shared_document_t to;
    ReferringNode* referring;
    BasicAstNode* target;

    explicit Pair(LinkTracking target_tracking)
        : from(make_test_document(options("file:///a.test", LinkTracking::Untracked))),
          to(make_test_document(options("file:///b.test", target_tracking))) {
        auto& nodes = as_test(from).nodes;
        nodes.push_back(std::make_unique<ReferringNode>(*from, 7));
        referring = static_cast<ReferringNode*>(nodes.back().get());
        target = &as_test(to).add_node(3);
    }

    ReferenceLink link(std::uint64_t metadata) {
        referring->target = target;
        referring->slot = link_node(*target, *referring, *from, metadata);
        return referring->slot;
    }
};

constexpr std::uint64_t kMetadata = 0x00ab'cdef'0123'4567;

TEST(ReferenceLinks, BackLinkAcrossDocumentsLivesThroughBothQueues) {
    Pair p(LinkTracking::BackLinks);
    const auto from_refs = p.from->use_count();
    const auto to_refs = p.to->use_count();

    const ReferenceLink pending = p.link(kMetadata);
    EXPECT_TRUE(pending.is_pending());
    EXPECT_EQ(pending.metadata(), kMetadata);
    EXPECT_EQ(p.to->use_count(), to_refs + 1) << "the link holds the target's document";
    EXPECT_EQ(p.from->use_count(), from_refs + 1) << "the request holds the referring document";
    EXPECT_EQ(p.to->referrer_count(*p.from), 0u) << "nothing is recorded before the target applies the request";

    p.to->process_messages();
    EXPECT_EQ(p.to->referrer_count(*p.from), 1u);
    ASSERT_NE(p.target->back_link_record(), nullptr);
    ASSERT_EQ(p.target->back_link_record()->links.size(), 1u);
    const BackLink& b = p.target->back_link_record()->links.front();
    EXPECT_EQ(b.referring, p.referring);
    EXPECT_EQ(b.node_type, 7);
    EXPECT_EQ(b.metadata.packed(), kMetadata);
    EXPECT_EQ(p.from->use_count(), from_refs + 1) << "the back-link now holds the referring document";
    EXPECT_EQ(p.to->use_count(), to_refs + 2) << "the link established reply holds the target's document";

    p.from->process_messages();
    ASSERT_TRUE(p.referring->slot.is_back_linked());
    EXPECT_EQ(p.referring->slot.back_link(), &b);
    EXPECT_EQ(p.referring->slot.metadata(), kMetadata) << "a back-linked word decodes through its back-link";
    EXPECT_EQ(p.to->use_count(), to_refs + 1);

    release_link(*p.target, *p.from, p.referring->slot);
    EXPECT_EQ(p.to->use_count(), to_refs);
    p.to->process_messages();
    EXPECT_FALSE(p.to->is_referenced_by(*p.from));
    EXPECT_TRUE(p.target->back_link_record()->links.empty());
    EXPECT_EQ(p.from->use_count(), from_refs) << "back-link and unlink released the referring document";
}

TEST(ReferenceLinks, BackLinksInsideOneDocumentHoldNoReference) {
    auto doc = make_test_document(options("file:///a.test", LinkTracking::BackLinks));
    auto& nodes = as_test(doc).nodes;
    nodes.push_back(std::make_unique<ReferringNode>(*doc, 7));
    auto& referring = static_cast<ReferringNode&>(*nodes.back());
    BasicAstNode& target = as_test(doc).add_node(3);
    const auto refs = doc->use_count();

    const ReferenceLink a = link_node(target, referring, *doc, kMetadata);
    const ReferenceLink b = link_node(target, referring, *doc, 5);
    ASSERT_TRUE(a.is_back_linked());
    EXPECT_EQ(a.metadata(), kMetadata);
    EXPECT_EQ(b.metadata(), 5u);
    EXPECT_EQ(doc->use_count(), refs);
    EXPECT_FALSE(doc->has_messages());
    EXPECT_EQ(target.back_link_record()->links.size(), 2u);

    release_link(target, *doc, a);
    ASSERT_EQ(target.back_link_record()->links.size(), 1u);
    EXPECT_EQ(&target.back_link_record()->links.front(), b.back_link()) << "the other back-link keeps its address";
    EXPECT_EQ(doc->use_count(), refs);
}

TEST(ReferenceLinks, ReleasedTargetTellsItsReferrers) {
    Pair p(LinkTracking::BackLinks);
    const auto from_refs = p.from->use_count();
    const auto to_refs = p.to->use_count();
    p.link(kMetadata);
    p.to->process_messages();
    p.from->process_messages();
    ASSERT_TRUE(p.referring->slot.is_back_linked());

    p.to->release_node(*p.target);
    EXPECT_EQ(p.target->back_link_record(), nullptr);
    EXPECT_FALSE(p.to->is_referenced_by(*p.from));
    EXPECT_EQ(p.from->use_count(), from_refs) << "the back-link's reference went with it";

    p.from->process_messages();
    EXPECT_EQ(p.referring->updates, 2);
    EXPECT_EQ(p.referring->last_metadata.packed(), kMetadata);
    EXPECT_EQ(p.referring->target, nullptr);
    EXPECT_TRUE(p.referring->slot.is_detached());
    EXPECT_EQ(p.referring->slot.metadata(), kMetadata);
    p.to->process_messages();
    EXPECT_EQ(p.to->use_count(), to_refs) << "the referrer gave the link's reference back";
    EXPECT_EQ(p.from->use_count(), from_refs);
}

TEST(ReferenceLinks, CountOnlyRequestsCountWithoutBackLinks) {
    for (auto tracking : {LinkTracking::BackLinks, LinkTracking::Counted}) {
        SCOPED_TRACE(static_cast<int>(tracking));
        Pair p(tracking);
        const ReferenceLink a = link_node(*p.target, *p.from, 1);
        const ReferenceLink b = tracking == LinkTracking::Counted ? p.link(2) : link_node(*p.target, *p.from, 2);
        EXPECT_TRUE(a.is_counted());
        EXPECT_TRUE(b.is_counted());
        p.to->process_messages();
        EXPECT_EQ(p.to->referrer_count(*p.from), 2u);
        EXPECT_EQ(p.target->back_link_record(), nullptr);
        EXPECT_FALSE(p.from->has_messages()) << "no link established for a count";
        release_link(*p.target, *p.from, a);
        p.to->process_messages();
        EXPECT_EQ(p.to->referrer_count(*p.from), 1u);
        release_link(*p.target, *p.from, b);
        p.to->process_messages();
        EXPECT_FALSE(p.to->is_referenced_by(*p.from));
    }
}

TEST(ReferenceLinks, ManyThreadsPostIntoOneQueue) {
    // Threads link to one counted target at once; no request is lost, and
    // once all are applied every reference the messages held is back.
    Pair p(LinkTracking::Counted);
    const auto from_refs = p.from->use_count();
    const auto to_refs = p.to->use_count();
    constexpr int threads = 4, per_thread = 250;
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t)
        posters.emplace_back([&] {
            for (int i = 0; i < per_thread; ++i) (void)link_node(*p.target, *p.from, 1);
        });
    // The owner applies messages while they arrive.
    int rounds = 0;
    while (p.to->referrer_count(*p.from) < threads * per_thread && ++rounds < 1'000'000) p.to->process_messages();
    for (auto& poster : posters) poster.join();
    p.to->process_messages();
    EXPECT_FALSE(p.to->has_messages());
    EXPECT_EQ(p.to->referrer_count(*p.from), std::uint64_t{threads * per_thread});
    EXPECT_EQ(p.from->use_count(), from_refs) << "the requests' holds were released";
    EXPECT_EQ(p.to->use_count(), to_refs + threads * per_thread) << "each counted link holds the target";
    for (int i = 0; i < threads * per_thread; ++i) release_link(*p.target, *p.from, ReferenceLink::counted(1));
    p.to->process_messages();
    EXPECT_FALSE(p.to->is_referenced_by(*p.from));
    EXPECT_EQ(p.to->use_count(), to_refs);
}

TEST(ReferenceLinks, DetachKeepsMetadataAndLeavesEmptyWordsAlone) {
    Pair p(LinkTracking::Untracked);
    const auto to_refs = p.to->use_count();
    ReferenceLink slot = p.link(kMetadata);
    EXPECT_EQ(slot.tag(), 4u);
    EXPECT_EQ(p.to->use_count(), to_refs + 1);
    EXPECT_FALSE(p.to->has_messages());
    detach_link(*p.target, *p.from, slot);
    EXPECT_TRUE(slot.is_detached());
    EXPECT_EQ(slot.metadata(), kMetadata);
    EXPECT_EQ(p.to->use_count(), to_refs);
    detach_link(*p.target, *p.from, slot);
    EXPECT_EQ(p.to->use_count(), to_refs) << "a detached word holds nothing more to release";

    ReferenceLink none;
    detach_link(*p.target, *p.from, none);
    EXPECT_TRUE(none.is_none());
    release_link(*p.target, *p.from, none);
    EXPECT_EQ(p.to->use_count(), to_refs) << "releasing no link releases nothing";

    ReferenceLink detached = ReferenceLink::detached(9);
    detach_word(detached);
    EXPECT_EQ(detached, ReferenceLink::detached(9));
    ReferenceLink counted = ReferenceLink::counted(9);
    detach_word(counted);
    EXPECT_EQ(counted, ReferenceLink::detached(9));
}

TEST(ReferenceLinksDeathTest, DetachRefusesWordsWithUnusedTags) {
    Pair p(LinkTracking::Untracked);
    for (const std::uint64_t word : {std::uint64_t{0x109}, std::uint64_t{0x106}, std::uint64_t{0x107}, std::uint64_t{0}}) {
        SCOPED_TRACE(word);
        ReferenceLink slot{word};
        EXPECT_FALSE(slot.is_valid());
        EXPECT_DEATH(detach_link(*p.target, *p.from, slot), "Precondition failed: slot.is_valid\\(\\): detaching an invalid link word");
    }
    for (const ReferenceLink valid : {ReferenceLink{}, ReferenceLink::pending(1), ReferenceLink::counted(1),
                                      ReferenceLink::untracked(1), ReferenceLink::detached(1)})
        EXPECT_TRUE(valid.is_valid()) << valid.word;
}

TEST(ReferenceLinks, UpdateLinkWordTakesOrGivesBackTheOffer) {
    enum Old { Pending, BackLinked, Counted, Untracked };
    struct Case {
        const char* name;
        Old old;
        ReferenceLink offered;
        bool slot_takes_offer;
        bool unlink_posted;
    };
    const Case cases[] = {
        {"pending takes a counted word", Pending, ReferenceLink::counted(1), true, false},
        {"pending takes an empty word", Pending, ReferenceLink{}, true, false},
        {"counted takes an untracked word", Counted, ReferenceLink::untracked(1), true, false},
        {"back-linked gives up its back-link for a detached word", BackLinked, ReferenceLink::detached(1), true, true},
        {"untracked gives a counted offer back", Untracked, ReferenceLink::counted(1), false, true},
        {"back-linked gives a pending offer back", BackLinked, ReferenceLink::pending(1), false, true},
        {"back-linked gives its back-link up for an empty word", BackLinked, ReferenceLink{}, false, true},
        {"counted ignores an empty word", Counted, ReferenceLink{}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p(c.old == BackLinked ? LinkTracking::BackLinks : LinkTracking::Untracked);
        p.link(kMetadata);
        if (c.old == BackLinked) {
            p.to->process_messages();
            p.from->process_messages();
            ASSERT_TRUE(p.referring->slot.is_back_linked());
        } else {
            p.referring->slot = c.old == Pending   ? ReferenceLink::pending(kMetadata)
                                : c.old == Counted ? ReferenceLink::counted(kMetadata)
                                                   : ReferenceLink::untracked(kMetadata);
        }
        const ReferenceLink before = p.referring->slot;
        update_link_word(*p.referring, *p.target, p.referring->slot, c.offered);
        EXPECT_EQ(p.referring->slot, c.slot_takes_offer ? c.offered : before);
        EXPECT_EQ(p.to->has_messages(), c.unlink_posted);
        p.to->process_messages();
        if (c.old == BackLinked) {
            EXPECT_TRUE(p.target->back_link_record()->links.empty() == (c.offered.tag() != 2))
                << "only the given-up back-link is removed";
        }
        // Give the link's reference on `to` back as the owner would: a word
        // that now holds nothing (or a back-link already unlinked) only
        // releases that reference.
        if (p.referring->slot.is_none() || p.referring->slot.is_detached() ||
            (c.old == BackLinked && c.offered.is_none()))
            p.referring->slot = ReferenceLink::untracked(1);
        detach_link(*p.target, *p.from, p.referring->slot);
        p.to->process_messages();
    }
}

TEST(ReferenceLinks, StopRequestIsLookedAtAfterEveryEleventhMessage) {
    for (int queued : {11, 12, 23}) {
        SCOPED_TRACE(queued);
        Pair p(LinkTracking::Counted);
        for (int i = 0; i < queued; ++i) (void)link_node(*p.target, *p.from, 1);
        std::stop_source stop;
        stop.request_stop();
        p.to->process_messages(stop.get_token());
        EXPECT_EQ(p.to->referrer_count(*p.from), 11u);
        EXPECT_EQ(p.to->has_messages(), queued > 11);
        p.to->process_messages();
        EXPECT_EQ(p.to->referrer_count(*p.from), static_cast<std::uint64_t>(queued));
        for (int i = 0; i < queued; ++i) release_link(*p.target, *p.from, ReferenceLink::counted(1));
        p.to->process_messages();
    }
}

TEST(ReferenceLinks, DocumentsGoWithQueuedMessagesAndBackLinks) {
    const int live = g_live_documents.load();
    {
        Pair p(LinkTracking::BackLinks);
        p.link(kMetadata);
        p.to->process_messages();
        p.from->process_messages();
        // The unlink stays queued in `to`, holding `from`, and the back-link
        // it would remove holds `from` too: dropping `to` must give both back.
        release_link(*p.target, *p.from, p.referring->slot);
        ASSERT_TRUE(p.to->has_messages());
    }
    EXPECT_EQ(g_live_documents.load(), live) << "queued messages and back-links release what they hold";
}

TEST(ReferenceLinksDeathTest, EmptyMessageIsAContractFailure) {
    auto doc = make_test_document("file:///a.test");
    doc->post_message({});
    EXPECT_DEATH(doc->process_messages(), "Found an empty message in the message queue!");
}

} // namespace
} // namespace radude::testing
