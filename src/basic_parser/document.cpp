#include "radude/basic_parser/document.hpp"

#include "radude/basic_parser/ast_node.hpp"

#include <radude/core/contracts.hpp>

#include <array>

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
}

BasicDocument::~BasicDocument() {
    // The parse result's links hold strong references on other documents;
    // a document that goes without having been unlinked must not keep them
    // alive forever.
    release_parse_links();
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
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(message));
    has_messages_.store(true);
}

void BasicDocument::process_messages() {
    std::vector<LinkMessage> messages;
    {
        std::lock_guard lock(queue_mutex_);
        messages.swap(queue_);
        has_messages_.store(false);
    }
    for (auto& m : messages) {
        if (m.kind == LinkMessage::Kind::CountRequest) {
            referrer_counts_[m.referring] += 1;
        } else if (auto it = referrer_counts_.find(m.referring); it != referrer_counts_.end() && --it->second == 0) {
            referrer_counts_.erase(it);
        }
    }
    // The references the requests held on their referring documents go here.
}

bool BasicDocument::is_referenced_by(const BasicDocument& other) const {
    auto it = referrer_counts_.find(&other);
    return it != referrer_counts_.end() && it->second != 0;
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
                if (seg.link.tag() == 3) other->post_message({LinkMessage::Kind::Uncount, this, {}});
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
