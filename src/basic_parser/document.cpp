#include "radude/basic_parser/document.hpp"

#include "radude/basic_parser/ast_node.hpp"

#include <radude/core/contracts.hpp>

#include <boost/lockfree/queue.hpp>

#include <array>
#include <new>
#include <type_traits>

namespace radude {
namespace {

constexpr std::array<std::string_view, 6> kBuildStates{"None", "Changed", "Parsed", "Indexed", "Built", "Validated"};
constexpr std::array<std::string_view, 5> kDocumentStates{"Created", "Building", "Completed", "Cancelled", "Error"};
constexpr std::array<std::string_view, 3> kTiers{"StandardLibrary", "External", "Project"};

template <std::size_t N>
std::string_view name_of(const std::array<std::string_view, N>& names, std::uint8_t v) noexcept {
    return v < N ? names[v] : std::string_view("unknown");
}

std::atomic<std::uint32_t> g_next_document{0};
std::atomic<std::uint32_t> g_next_library{0};

noop_mutex g_noop_mutex;

} // namespace

std::string_view to_string(BuildState state) noexcept { return name_of(kBuildStates, static_cast<std::uint8_t>(state)); }
std::string_view to_string(DocumentState state) noexcept {
    return name_of(kDocumentStates, static_cast<std::uint8_t>(state));
}
std::string_view to_string(DocumentTier tier) noexcept { return name_of(kTiers, static_cast<std::uint8_t>(tier)); }

std::optional<std::uint8_t> build_state_level(BuildState state) noexcept {
    switch (state) {
    case BuildState::None:
    case BuildState::Changed: return std::nullopt;
    case BuildState::Parsed: return 0;
    case BuildState::Indexed:
    case BuildState::Built: return 1;
    default: return 2;
    }
}

BuildState build_state_from_level(std::uint8_t level) noexcept {
    constexpr BuildState kStates[] = {BuildState::Parsed, BuildState::Built, BuildState::Validated, BuildState::None};
    return kStates[level & 3];
}

DocumentID DocumentID::next() noexcept { return {g_next_document.fetch_add(1)}; }
LibraryID LibraryID::next() noexcept { return {g_next_library.fetch_add(1)}; }

SharedMutexRef noop_mutex_ref() noexcept { return SharedMutexRef(g_noop_mutex); }

/// A link message as the queue holds it: plain words, the strong reference
/// of the message kept as a raw pointer that is adopted again when the
/// message is taken out (the lock-free queue only holds trivial values).
struct QueuedMessage {
    BasicDocument::LinkMessage::Kind kind;
    std::uint8_t node_type;
    const BasicDocument* referring;
    BasicDocument* hold;
    BasicAstNode* referring_node;
    BasicAstNode* target_node;
    std::uint64_t link;
    std::uint64_t metadata;
};
static_assert(std::is_trivially_copyable_v<QueuedMessage> && std::is_trivially_destructible_v<QueuedMessage>);

struct alignas(64) BasicDocument::MessageQueue {
    boost::lockfree::queue<QueuedMessage> queue{0};

    void push(LinkMessage&& m) {
        const QueuedMessage q{m.kind,           m.node_type,    m.referring, m.hold.release(),
                              m.referring_node, m.target_node,  m.link.word, m.metadata.packed()};
        queue.push(q);
    }
    bool pop(LinkMessage& m) {
        QueuedMessage q;
        if (!queue.pop(q)) return false;
        m.kind = q.kind;
        m.node_type = q.node_type;
        m.referring = q.referring;
        m.hold = OptionalRef<BasicDocument>::adopt(q.hold);
        m.referring_node = q.referring_node;
        m.target_node = q.target_node;
        m.link = ReferenceLink{q.link};
        m.metadata = ReferenceMetadata::unpack(q.metadata);
        return true;
    }
};

BasicDocument::BasicDocument(DocumentOptions&& options)
    : link_tracking_(options.link_tracking),
      tier_(options.tier),
      id_(options.document_id ? *options.document_id : DocumentID::next()),
      owning_library_(options.owning_library ? static_cast<std::int32_t>(options.owning_library->value) : -1),
      language_text_(&options.language.str()),
      language_(options.language),
      pool_(std::pmr::get_default_resource()),
      exported_(&pool_),
      tier_copy_(options.tier),
      url_(std::move(options.url)) {
    options.url = boost::urls::url();
    void* storage = pool_.allocate(sizeof(MessageQueue), alignof(MessageQueue));
    queue_ = ::new (storage) MessageQueue();
}

BasicDocument::~BasicDocument() {
    // The parse result's links hold strong references on other documents;
    // a document that goes without having been unlinked must not keep them
    // alive forever.
    release_parse_links();
    // Queued messages hold documents too. A back-link left here belongs to a
    // link whose unlink was still queued (a live link would have kept this
    // document alive), so its referrer only needs its reference back.
    drain_messages();
    for (auto& [target, record] : back_link_records_) {
        for (auto& b : record->links) {
            if (b.foreign_document && b.foreign_document->dec_ref()) delete b.foreign_document;
        }
    }
    back_link_records_.clear();
    queue_->~MessageQueue();
    pool_.deallocate(queue_, sizeof(MessageQueue), alignof(MessageQueue));
}

SharedMutexRef BasicDocument::mutex() const noexcept { return noop_mutex_ref(); }

std::optional<LibraryID> BasicDocument::owning_library() const noexcept {
    if (owning_library_ < 0) return std::nullopt;
    return LibraryID{static_cast<std::uint32_t>(owning_library_)};
}

void BasicDocument::set_language(StringID language) {
    language_text_.store(&language.str());
    std::swap(language_, language);
}

const BasicAstNode& BasicDocument::root_node() const {
    RADUDE_POSTCONDITION(root_ != nullptr);
    return *root_;
}

DocumentVersion BasicDocument::version() const noexcept {
    return {parse_result_ ? parse_result_->source_version : 0, sema_version_};
}

SyntaxTables& BasicDocument::emplace_parse_result(tree_sitter::Tree tree, std::uint32_t source_version) {
    return parse_result_.emplace(std::move(tree), source_version);
}

const ReferenceEntry* BasicDocument::reference(ReferenceID id) const noexcept {
    if (!parse_result_ || id.raw >= parse_result_->references.size()) return nullptr;
    return &parse_result_->references[id.raw];
}

const ReferenceSegment* BasicDocument::reference_segment(ReferenceSegmentID id) const noexcept {
    if (!parse_result_ || id.raw >= parse_result_->segments.size()) return nullptr;
    return &parse_result_->segments[id.raw];
}

std::uint32_t BasicDocument::reference_count() const noexcept {
    return parse_result_ ? static_cast<std::uint32_t>(parse_result_->references.size()) : 0;
}

std::uint32_t BasicDocument::reference_segment_count() const noexcept {
    return parse_result_ ? static_cast<std::uint32_t>(parse_result_->segments.size()) : 0;
}

std::span<const tree_sitter::Node> BasicDocument::syntax_errors() const noexcept {
    if (!parse_result_) return {};
    return parse_result_->error_nodes;
}

std::optional<std::uint64_t> BasicDocument::node_entry(const tree_sitter::Node& node) const {
    if (!parse_result_) return std::nullopt;
    auto it = parse_result_->node_index.find(node.id());
    if (it == parse_result_->node_index.end()) return std::nullopt;
    return it->second;
}

BasicDocument* BasicDocument::document_of(const BasicAstNode& node) noexcept { return &node.document(); }

BasicDocument::NameIndex* BasicDocument::acquire_name_index() {
    if (!free_name_indexes_.empty()) {
        auto* index = free_name_indexes_.back();
        free_name_indexes_.pop_back();
        *index = NameIndex(&pool_);
        return index;
    }
    name_indexes_.push_back(std::make_unique<NameIndex>(&pool_));
    return name_indexes_.back().get();
}

void BasicDocument::release_name_index(NameIndex* index) {
    index->clear();
    free_name_indexes_.push_back(index);
}

bool BasicDocument::for_each_referenced_document(void* context, ReferencedDocumentCallback callback) const {
    // A back-link from another document's node holds a strong reference on
    // that document; the collector and the dependency graph count on every
    // held reference being reported here.
    for (const auto& [target, record] : back_link_records_) {
        for (const BackLink& b : record->links) {
            if (b.foreign_document != nullptr && !callback(context, *b.foreign_document)) return false;
        }
    }
    if (!parse_result_) return true;
    for (const auto& ref : parse_result_->references) {
        if (ref.target && !callback(context, ref.target->document())) return false;
    }
    for (const auto& seg : parse_result_->segments) {
        if (seg.target && !callback(context, seg.target->document())) return false;
    }
    return true;
}

void BasicDocument::post_message(LinkMessage message) {
    // Counted first, so that a message a reader can take is always counted.
    pending_messages_.fetch_add(1);
    queue_->push(std::move(message));
}

void BasicDocument::change_referrer_count(const BasicDocument* referring, bool increment) {
    if (increment) {
        referrer_counts_[referring] += 1;
    } else if (auto it = referrer_counts_.find(referring); it != referrer_counts_.end() && --it->second == 0) {
        referrer_counts_.erase(it);
    }
}

void BasicDocument::process_messages(std::stop_token stop) {
    unsigned counter = 0;
    for (;;) {
        LinkMessage m;
        if (!queue_->pop(m)) return;
        pending_messages_.fetch_sub(1);
        using Kind = LinkMessage::Kind;
        switch (m.kind) {
        case Kind::LinkRequest: {
            change_referrer_count(m.referring, true);
            if (m.referring_node == nullptr) break;
            RADUDE_PRECONDITION(m.target_node != nullptr);
            BackLink& b = add_back_link(*m.target_node, *m.referring_node, m.metadata.packed(), m.node_type);
            BasicDocument& referring = m.referring_node->document();
            LinkMessage reply;
            reply.kind = Kind::LinkEstablished;
            reply.hold = OptionalRef<BasicDocument>(this);
            reply.referring_node = m.referring_node;
            reply.target_node = m.target_node;
            reply.link = ReferenceLink::back_linked(&b);
            reply.metadata = m.metadata;
            reply.node_type = m.node_type;
            referring.post_message(std::move(reply));
            break;
        }
        case Kind::Unlink:
            // The unlink of a word whose target was released: its count went
            // with the target, only the kept back-link is freed now.
            if (m.link.is_back_linked() && forget_released_back_link(m.link.back_link())) break;
            change_referrer_count(m.referring, false);
            if (m.link.is_back_linked()) {
                RADUDE_PRECONDITION(m.target_node != nullptr);
                remove_back_link(m.target_node, m.link.back_link());
            }
            break;
        case Kind::LinkEstablished:
            RADUDE_PRECONDITION(m.referring_node != nullptr && m.target_node != nullptr);
            m.referring_node->do_update_reference_link(*m.target_node, m.metadata, m.link);
            break;
        case Kind::Uncount: change_referrer_count(m.referring, false); break;
        case Kind::TargetReleased:
            RADUDE_PRECONDITION(m.referring_node != nullptr && m.target_node != nullptr);
            m.referring_node->do_update_reference_link(*m.target_node, m.metadata, std::nullopt);
            break;
        case Kind::Empty: RADUDE_PRECONDITION(false, "Found an empty message in the message queue!"); break;
        default: RADUDE_PRECONDITION(false, "unknown link message kind"); break;
        }
        // `m.hold` goes with the message here.
        if (counter == 10) {
            if (stop.stop_requested()) return;
            counter = 0;
        } else {
            ++counter;
        }
    }
}

void BasicDocument::drain_messages() {
    // Dropping each message releases the reference it holds.
    for (LinkMessage m; queue_->pop(m); m = LinkMessage{}) pending_messages_.fetch_sub(1);
}

bool BasicDocument::is_referenced_by(const BasicDocument& other) const { return referrer_count(other) != 0; }

std::uint64_t BasicDocument::referrer_count(const BasicDocument& other) const {
    auto it = referrer_counts_.find(&other);
    return it != referrer_counts_.end() ? it->second : 0;
}

BackLink& BasicDocument::add_back_link(BasicAstNode& target, BasicAstNode& referring, std::uint64_t metadata,
                                       std::uint8_t node_type) {
    RADUDE_PRECONDITION(&target.document() == this);
    BackLinkRecord* record = target.back_link_record();
    if (record == nullptr) {
        auto owned = std::make_unique<BackLinkRecord>(&target, &pool_);
        record = owned.get();
        back_link_records_.emplace(&target, std::move(owned));
        target.set_back_link_record(record);
    }
    BasicDocument& other = referring.document();
    BackLink& b = record->links.emplace_back(
        BackLink{&referring, ReferenceMetadata::unpack(metadata & ReferenceLink::kMetadataMask), node_type,
                 &other != this ? &other : nullptr});
    if (&other != this) other.inc_ref(); // held by the back-link
    return b;
}

bool BasicDocument::forget_released_back_link(const BackLink* back_link) {
    auto it = released_index_.find(back_link);
    if (it == released_index_.end()) return false;
    released_back_links_.erase(it->second);
    released_index_.erase(it);
    return true;
}

void BasicDocument::remove_back_link(BasicAstNode* target, const BackLink* back_link) {
    if (forget_released_back_link(back_link)) return;
    if (target == nullptr || back_link == nullptr || target->back_link_record() == nullptr) return;
    auto& links = target->back_link_record()->links;
    for (auto it = links.begin(); it != links.end(); ++it) {
        if (&*it != back_link) continue;
        BasicDocument& other = it->referring->document();
        links.erase(it);
        if (&other != this && other.dec_ref()) delete &other;
        return;
    }
}

void BasicDocument::unlink_back_links(BasicAstNode& target) {
    BackLinkRecord* record = target.back_link_record();
    if (record == nullptr) return;
    auto& links = record->links;
    for (auto it = links.begin(); it != links.end();) {
        const auto current = it++;
        BackLink& b = *current;
        BasicDocument& other = b.referring->document();
        if (&other == this) continue; // a local back-link holds nothing
        LinkMessage m;
        m.kind = LinkMessage::Kind::TargetReleased;
        m.hold = OptionalRef<BasicDocument>(this);
        m.referring_node = b.referring;
        m.target_node = &target;
        m.metadata = b.metadata;
        m.node_type = b.node_type;
        other.post_message(std::move(m));
        change_referrer_count(&other, false);
        // The referrer's word still points at this back-link: keep it (same
        // address) until the referrer's unlink arrives.
        b.foreign_document = nullptr;
        released_back_links_.splice(released_back_links_.end(), links, current);
        released_index_.emplace(&b, current);
        if (other.dec_ref()) delete &other;
    }
    links.clear();
    target.set_back_link_record(nullptr);
    back_link_records_.erase(&target);
}

void BasicDocument::unlink_all_back_links() {
    std::vector<BasicAstNode*> targets;
    targets.reserve(back_link_records_.size());
    for (auto& [target, record] : back_link_records_) targets.push_back(record->target);
    for (auto* target : targets) unlink_back_links(*target);
}

void BasicDocument::release_node(BasicAstNode& node) {
    unlink_back_links(node);
    node.reset();
    node.set_parent(nullptr);
    node.clear_cst_node();
    node.comment_store() = CommentStore();
}

void BasicDocument::release_parse_links() {
    if (!parse_result_) return;
    // Only the recorded foreign documents are touched: local target nodes may
    // already be gone when a document is being destroyed.
    for (auto& seg : parse_result_->segments) {
        if (!seg.target) continue;
        if (!seg.link.is_detached() && !seg.link.is_none()) {
            if (auto* other = std::exchange(seg.foreign_document, nullptr)) {
                // A counted link also tells the other document to drop its count.
                if (seg.link.tag() == 3) {
                    LinkMessage m;
                    m.kind = LinkMessage::Kind::Uncount;
                    m.referring = this;
                    other->post_message(std::move(m));
                }
                if (other->dec_ref()) delete other;
            }
            seg.link = ReferenceLink::detached(*seg.link.metadata());
        }
        seg.target = nullptr;
    }
    for (auto& ref : parse_result_->references) {
        if (auto* other = std::exchange(ref.foreign_document, nullptr); other && other->dec_ref()) delete other;
        ref.target = nullptr;
        ref.link_state = 0;
    }
}

void BasicDocument::release_links() {
    process_messages();
    clear_exported();
    unlink_all_back_links();
    release_parse_links();
    release_nodes();
}

basic_shared_document_t share_document(BasicDocument& document) {
    return {Ref<BasicDocument>(document), document.mutex()};
}

basic_shared_document_t launder_document(const std::type_info& model_type, BasicDocument& document) {
    RADUDE_PRECONDITION(document.model_type() == model_type);
    return share_document(document);
}

std::optional<basic_shared_document_t> try_launder_document(const std::type_info& model_type,
                                                            BasicDocument& document) {
    if (document.model_type() != model_type) return std::nullopt;
    return share_document(document);
}

} // namespace radude
