// A target released while referrers in another document hold back-linked
// words: each referrer is told, drops its word the ordinary way, and the
// target's document takes that unlink without counting the link off twice.

#include "test_document.hpp"

#include "radude/basic_parser/reference_link.hpp"

#include <gtest/gtest.h>

namespace radude::testing {
namespace {

/// A referring node that takes an offered back-link and, told that its
/// target went, releases and detaches its word.
class Referrer : public BasicAstNode {
public:
    using BasicAstNode::BasicAstNode;
    void do_visit(AstNodeVisitor<BasicAstNode>&) const override {}
    void do_update_reference_link(BasicAstNode& t, ReferenceMetadata, std::optional<ReferenceLink> link) override {
        if (link) {
            update_link_word(*this, t, slot, *link);
        } else {
            detach_link(t, document(), slot);
        }
    }
    ReferenceLink slot;
};

DocumentOptions options(std::string_view url, LinkTracking tracking) {
    DocumentOptions o;
    o.url = boost::urls::url(url);
    o.language = StringID("test");
    o.link_tracking = tracking;
    return o;
}

Referrer& referrer_in(const basic_shared_document_t& doc) {
    auto& nodes = as_test(doc).nodes;
    nodes.push_back(std::make_unique<Referrer>(*doc, 7));
    return static_cast<Referrer&>(*nodes.back());
}

void settle(const basic_shared_document_t& a, const basic_shared_document_t& b) {
    while (a->has_messages() || b->has_messages()) {
        a->process_messages();
        b->process_messages();
    }
}

TEST(ReleasedBackLinks, ReferrersDropTheirWordsWithoutUncountingTwice) {
    // Released once the back-links are established, and released while the
    // referrers still wait for them.
    for (const bool established : {true, false}) {
        SCOPED_TRACE(established);
        auto from = make_test_document(options("file:///a.test", LinkTracking::Untracked));
        auto to = make_test_document(options("file:///b.test", LinkTracking::BackLinks));
        const auto from_refs = from->use_count();
        const auto to_refs = to->use_count();
        BasicAstNode& target = as_test(to).add_node(3);
        BasicAstNode& kept = as_test(to).add_node(3);
        Referrer& first = referrer_in(from);
        Referrer& second = referrer_in(from);
        Referrer& other = referrer_in(from);
        first.slot = link_node(target, first, *from, 11);
        second.slot = link_node(target, second, *from, 12);
        other.slot = link_node(kept, other, *from, 13);
        if (established) {
            settle(from, to);
            ASSERT_TRUE(first.slot.is_back_linked());
        } else {
            to->process_messages();
            ASSERT_TRUE(first.slot.is_pending());
        }
        EXPECT_EQ(to->referrer_count(*from), 3u);

        to->release_node(target);
        EXPECT_EQ(to->referrer_count(*from), 1u);
        settle(from, to);
        EXPECT_TRUE(first.slot.is_detached());
        EXPECT_EQ(first.slot.metadata(), 11u) << "the released back-link was still readable";
        EXPECT_EQ(second.slot.metadata(), 12u);
        EXPECT_EQ(to->referrer_count(*from), 1u) << "the unlinks of released back-links count nothing off";
        ASSERT_NE(kept.back_link_record(), nullptr);
        EXPECT_EQ(kept.back_link_record()->links.size(), 1u);
        EXPECT_EQ(to->use_count(), to_refs + 1);
        EXPECT_EQ(from->use_count(), from_refs + 1);

        release_link(kept, *from, other.slot);
        settle(from, to);
        EXPECT_FALSE(to->is_referenced_by(*from));
        EXPECT_EQ(to->use_count(), to_refs);
        EXPECT_EQ(from->use_count(), from_refs);
    }
}

}  // namespace
}  // namespace radude::testing
