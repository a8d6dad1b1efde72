#pragma once

// The language-independent document: one source of one language, the AST
// built from it, its parse result, its build and pipeline states and the
// bookkeeping that lets documents refer to each other's nodes.
//
// Documents are intrusively reference counted and shared as
// `basic_shared_document_t` (a strong reference plus the mutex reference that
// guards the document). Readers take the shared lock, writers the exclusive
// lock; the state bytes, the tier copy and the language text can be read
// without any lock.

#include "radude/basic_parser/shared_mutex_ref.hpp"
#include "radude/basic_parser/syntax_tables.hpp"

#include <radude/core/intrusive_refcount.hpp>
#include <radude/core/string_id.hpp>

#include <boost/url/url.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <atomic>
#include <deque>
#include <list>
#include <stop_token>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <typeinfo>
#include <vector>

namespace radude {

class BasicAstNode;
class BasicDocument;

/// The back-links a target node keeps, one per referring link.
struct BackLinkRecord {
    BasicAstNode* target = nullptr;
    /// A list so that the back-links keep their addresses (link words point
    /// at them).
    std::pmr::list<BackLink> links;
    explicit BackLinkRecord(BasicAstNode* t, std::pmr::memory_resource* resource) : target(t), links(resource) {}
};

enum class LinkTracking : std::uint8_t { BackLinks = 0, Counted = 1, Untracked = 2 };
enum class BuildState : std::uint8_t { None = 0, Changed = 1, Parsed = 2, Indexed = 3, Built = 4, Validated = 5 };
enum class DocumentState : std::uint8_t { Created = 0, Building = 1, Completed = 2, Cancelled = 3, Error = 4 };
enum class DocumentTier : std::uint8_t { StandardLibrary = 0, External = 1, Project = 2 };

std::string_view to_string(BuildState state) noexcept;
std::string_view to_string(DocumentState state) noexcept;
std::string_view to_string(DocumentTier tier) noexcept;

/// Three progress levels of the IDE workspace: none, 0 (parsed), 1 (built),
/// 2 (validated).
std::optional<std::uint8_t> build_state_level(BuildState state) noexcept;
BuildState build_state_from_level(std::uint8_t level) noexcept;

/// Process-wide 32-bit identifiers drawn from counters that start at 0.
struct DocumentID {
    std::uint32_t value = 0;
    static DocumentID next() noexcept;
    friend bool operator==(DocumentID, DocumentID) = default;
    friend auto operator<=>(DocumentID, DocumentID) = default;
};

struct LibraryID {
    std::uint32_t value = 0;
    static LibraryID next() noexcept;
    friend bool operator==(LibraryID, LibraryID) = default;
};

struct DocumentOptions {
    boost::urls::url url;
    StringID language;
    LinkTracking link_tracking = LinkTracking::Untracked;
    DocumentTier tier = DocumentTier::Project;
    std::optional<DocumentID> document_id = std::nullopt;
    std::optional<LibraryID> owning_library = std::nullopt;
};

struct DocumentVersion {
    std::uint32_t source = 0;
    std::uint32_t sema = 0;
    friend bool operator==(DocumentVersion, DocumentVersion) = default;
    friend auto operator<=>(DocumentVersion, DocumentVersion) = default;
    [[nodiscard]] std::uint64_t hash() const noexcept { return std::uint64_t{source} << 32 | sema; }
};

/// The process-wide no-op mutex: locking does nothing, try-locking succeeds.
SharedMutexRef noop_mutex_ref() noexcept;

/// A strong document reference with the mutex that guards the document.
struct basic_shared_document_t {
    Ref<BasicDocument> document;
    SharedMutexRef mutex;

    BasicDocument* get() const noexcept { return document.get(); }
    BasicDocument* operator->() const noexcept { return document.get(); }
    BasicDocument& operator*() const noexcept { return *document; }

    /// Read access for the scope of `f(const BasicDocument&)`.
    template <class F>
    decltype(auto) read(F&& f) const {
        SharedMutexRef m = mutex;
        std::shared_lock lock(m);
        return f(std::as_const(*document));
    }
    /// Write access for the scope of `f(BasicDocument&)`.
    template <class F>
    decltype(auto) write(F&& f) const {
        SharedMutexRef m = mutex;
        std::unique_lock lock(m);
        return f(*document);
    }
};

class BasicDocument : public AtomicIntrusiveBase {
public:
    explicit BasicDocument(DocumentOptions&& options);
    ~BasicDocument() override;
    BasicDocument(const BasicDocument&) = delete;
    BasicDocument& operator=(const BasicDocument&) = delete;

    /// The traits type of the document's model.
    [[nodiscard]] virtual const std::type_info& model_type() const noexcept = 0;
    /// The mutex guarding this document; the base gives the no-op mutex.
    [[nodiscard]] virtual SharedMutexRef mutex() const noexcept;

    using ReferencedDocumentCallback = bool (*)(void* context, const BasicDocument& document);
    /// Calls `callback` once for every strong reference this document holds on
    /// a document (its own local targets are reported too and stand for no
    /// reference); stops at the first false and returns false then.
    virtual bool for_each_referenced_document(void* context, ReferencedDocumentCallback callback) const;

    template <class F>
    bool for_each_referenced(F&& f) const {
        return for_each_referenced_document(&f, [](void* ctx, const BasicDocument& d) {
            return static_cast<bool>((*static_cast<std::remove_reference_t<F>*>(ctx))(d));
        });
    }

    // ---- states, readable without a lock
    [[nodiscard]] BuildState build_state() const noexcept { return build_state_.load(); }
    void set_build_state(BuildState s) noexcept { build_state_.store(s); }
    [[nodiscard]] DocumentState document_state() const noexcept { return document_state_.load(); }
    void set_document_state(DocumentState s) noexcept { document_state_.store(s); }
    [[nodiscard]] LinkTracking link_tracking() const noexcept { return link_tracking_.load(); }
    void set_link_tracking(LinkTracking t) noexcept { link_tracking_.store(t); }
    [[nodiscard]] DocumentTier document_tier() const noexcept { return tier_copy_.load(); }
    void change_document_tier(DocumentTier tier) noexcept {
        tier_ = tier;
        tier_copy_.store(tier);
    }
    /// The language text without touching the `StringID`.
    [[nodiscard]] std::string_view language_text() const noexcept { return *language_text_.load(); }

    // ---- guarded by the document's lock
    [[nodiscard]] DocumentID document_id() const noexcept { return id_; }
    [[nodiscard]] std::optional<LibraryID> owning_library() const noexcept;
    [[nodiscard]] std::int32_t owning_library_raw() const noexcept { return owning_library_; }
    [[nodiscard]] StringID language() const { return language_; }
    void set_language(StringID language);
    [[nodiscard]] const boost::urls::url& url() const noexcept { return url_; }
    void set_url(boost::urls::url&& url) { url_ = std::move(url); }
    /// The guarded text the document is built from, or null.
    [[nodiscard]] shared_text_document_t text_document() const { return text_; }
    void set_text_document(shared_text_document_t&& text) { text_ = std::move(text); }
    [[nodiscard]] std::pmr::memory_resource& memory_resource() noexcept { return pool_; }

    [[nodiscard]] bool has_root_node() const noexcept { return root_ != nullptr; }
    [[nodiscard]] const BasicAstNode& root_node() const;
    void set_root_node(BasicAstNode* root) noexcept { root_ = root; }

    [[nodiscard]] DocumentVersion version() const noexcept;
    void increment_version() noexcept { ++sema_version_; }
    void reset_sema_version() noexcept { sema_version_ = 0; }

    [[nodiscard]] SyntaxTables* parse_result() noexcept { return parse_result_ ? &*parse_result_ : nullptr; }
    [[nodiscard]] const SyntaxTables* parse_result() const noexcept {
        return parse_result_ ? &*parse_result_ : nullptr;
    }
    SyntaxTables& emplace_parse_result(tree_sitter::Tree tree, std::uint32_t source_version);
    [[nodiscard]] const ReferenceEntry* reference(ReferenceID id) const noexcept;
    [[nodiscard]] const ReferenceSegment* reference_segment(ReferenceSegmentID id) const noexcept;
    [[nodiscard]] std::uint32_t reference_count() const noexcept;
    [[nodiscard]] std::uint32_t reference_segment_count() const noexcept;
    [[nodiscard]] std::span<const tree_sitter::Node> syntax_errors() const noexcept;
    [[nodiscard]] std::optional<std::uint64_t> node_entry(const tree_sitter::Node& node) const;

    using ExportedElements = boost::unordered_flat_map<StringID, BasicAstNode*, std::hash<StringID>,
                                                       std::equal_to<StringID>,
                                                       std::pmr::polymorphic_allocator<std::pair<const StringID, BasicAstNode*>>>;
    [[nodiscard]] ExportedElements& exported_elements() noexcept { return exported_; }
    [[nodiscard]] const ExportedElements& exported_elements() const noexcept { return exported_; }
    void clear_exported() { exported_.clear(); }

    static BasicDocument* document_of(const BasicAstNode& node) noexcept;

    /// A name index of a node that indexes its members by name: from a name
    /// to the node (membership) that introduces it.
    using NameIndex = boost::unordered_flat_map<StringID, BasicAstNode*, std::hash<StringID>, std::equal_to<StringID>,
                                                std::pmr::polymorphic_allocator<std::pair<const StringID, BasicAstNode*>>>;
    /// An empty name index from the document's pool; needs the exclusive lock.
    NameIndex* acquire_name_index();
    /// Gives an index back: it is emptied at once, its storage freed when the
    /// slot is next taken.
    void release_name_index(NameIndex* index);

    /// Drops everything that ties the document to others, and its nodes; the
    /// document can be built again afterwards. Needs the exclusive lock.
    void release_links();
    /// A link message between documents. `hold` is the strong reference the
    /// message keeps until it is applied or dropped: the referring document
    /// for a link request or an unlink, the target's document for a link
    /// established or a target released; an uncount holds none.
    struct LinkMessage {
        enum class Kind : std::uint8_t {
            Empty = 0,
            LinkRequest = 1,
            CountRequest = LinkRequest,
            Unlink = 2,
            LinkEstablished = 3,
            Uncount = 4,
            TargetReleased = 5,
        };
        Kind kind = Kind::Empty;
        /// The referring document (link request, unlink, uncount).
        const BasicDocument* referring = nullptr;
        OptionalRef<BasicDocument> hold;
        /// The referring node: null for a count-only link request.
        BasicAstNode* referring_node = nullptr;
        BasicAstNode* target_node = nullptr;
        /// The released word of an unlink; the new back-link's word of a link
        /// established.
        ReferenceLink link;
        ReferenceMetadata metadata;
        std::uint8_t node_type = 0;
    };
    /// Queues a message; any thread, no lock needed.
    void post_message(LinkMessage message);
    /// Applies queued link messages; needs the exclusive lock. A stop
    /// request is looked at after every eleventh message and leaves the rest
    /// queued.
    void process_messages(std::stop_token stop = {});
    /// Drops every queued message unapplied, releasing what they hold.
    void drain_messages();
    [[nodiscard]] bool has_messages() const noexcept { return pending_messages_.load() > 0; }
    /// Whether `other` holds counted references into this document.
    [[nodiscard]] bool is_referenced_by(const BasicDocument& other) const;
    /// The number of counted links from `other` into this document.
    [[nodiscard]] std::uint64_t referrer_count(const BasicDocument& other) const;

    // ---- back-links kept on this document's nodes; need the exclusive lock
    /// Appends a back-link from `referring` to `target` (a node of this
    /// document); one from another document takes a strong reference on it.
    BackLink& add_back_link(BasicAstNode& target, BasicAstNode& referring, std::uint64_t metadata,
                            std::uint8_t node_type);
    /// Removes the back-link at `back_link` from `target`'s record, releasing
    /// its strong reference; nothing when either is null or `target` has no
    /// record. A back-link kept aside for a released target is freed.
    void remove_back_link(BasicAstNode* target, const BackLink* back_link);
    /// Tells every referrer of `target` that the target dropped its link and
    /// drops the record with its counts. A referrer in another document is
    /// told through its queue and still holds a word pointing at its
    /// back-link: that back-link is kept aside, readable, until the
    /// referrer's unlink for it arrives (which then changes no count).
    void unlink_back_links(BasicAstNode& target);
    /// Prepares a node of this document for reuse or destruction: unlinks its
    /// back-links, resets it, clears its parent and syntax node and frees its
    /// comments.
    void release_node(BasicAstNode& node);

    /// Resets the links of the parse result's references and segments,
    /// releasing the strong references they hold on other documents.
    void release_parse_links();

protected:
    /// Drops the whole node tree.
    virtual void release_nodes() = 0;

private:
    std::atomic<BuildState> build_state_{BuildState::None};
    std::atomic<DocumentState> document_state_{DocumentState::Created};
    std::atomic<LinkTracking> link_tracking_;
    DocumentTier tier_;
    DocumentID id_;
    std::int32_t owning_library_;
    std::uint32_t sema_version_ = 0;
    BasicAstNode* root_ = nullptr;
    std::atomic<const std::string*> language_text_;
    StringID language_;
    std::pmr::unsynchronized_pool_resource pool_;
    std::optional<SyntaxTables> parse_result_;
    ExportedElements exported_;
    std::vector<std::unique_ptr<NameIndex>> name_indexes_;
    std::vector<NameIndex*> free_name_indexes_;
    shared_text_document_t text_;
    void unlink_all_back_links();
    void change_referrer_count(const BasicDocument* referring, bool increment);

    /// The lock-free queue of link messages; it lives in the document's
    /// memory resource, on a cache line of its own.
    struct MessageQueue;
    MessageQueue* queue_ = nullptr;
    /// Messages posted and not yet taken: a hint for `has_messages`.
    std::atomic<std::int64_t> pending_messages_{0};
    boost::unordered_flat_map<const BasicAstNode*, std::unique_ptr<BackLinkRecord>> back_link_records_;
    /// Back-links of released targets whose foreign referrers were told but
    /// still hold words pointing at them: they stay readable until the
    /// referrer's unlink comes back (their count and document reference are
    /// already dropped).
    std::pmr::list<BackLink> released_back_links_{&pool_};
    boost::unordered_flat_map<const BackLink*, std::pmr::list<BackLink>::iterator> released_index_;
    /// Frees `back_link` when it is a released one; false otherwise.
    bool forget_released_back_link(const BackLink* back_link);
    boost::unordered_flat_map<const BasicDocument*, std::uint64_t> referrer_counts_;
    std::atomic<DocumentTier> tier_copy_;
    boost::urls::url url_;
};

/// A shared handle of `document` (one more strong reference).
basic_shared_document_t share_document(BasicDocument& document);
/// The same after checking the document's model type; a mismatch is a
/// contract failure.
basic_shared_document_t launder_document(const std::type_info& model_type, BasicDocument& document);
std::optional<basic_shared_document_t> try_launder_document(const std::type_info& model_type,
                                                            BasicDocument& document);

/// A strong reference to a document of a known class with the mutex that
/// guards it.
template <class Doc>
struct shared_document_t {
    Ref<Doc> document;
    SharedMutexRef mutex;

    Doc* get() const noexcept { return document.get(); }
    Doc* operator->() const noexcept { return document.get(); }
    Doc& operator*() const noexcept { return *document; }
};

/// A shared handle of `document` as a `Doc`, after checking that the
/// document's model type is `Doc::Traits`; a mismatch is a contract failure.
template <class Doc>
shared_document_t<Doc> launder_document(BasicDocument& document) {
    basic_shared_document_t shared = launder_document(typeid(typename Doc::Traits), document);
    return {Ref<Doc>::adopt(static_cast<Doc*>(shared.document.release())), shared.mutex};
}

/// A document of a given model type made from options; used by factories.
template <class Doc, class... Args>
basic_shared_document_t make_shared_document(Args&&... args) {
    auto* doc = new Doc(std::forward<Args>(args)...);
    auto mutex = doc->mutex();
    return basic_shared_document_t{Ref<BasicDocument>::adopt(doc), mutex};
}

} // namespace radude
