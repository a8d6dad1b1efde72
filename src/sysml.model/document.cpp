#include "radude/sysml.model/document.hpp"

#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/redefinition_map.hpp"
#include "radude/sysml.model/traits.hpp"

#include <radude/basic_parser/reference_link.hpp>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace radude::sysml {

namespace {


const detail::KindOps& ops_of(Types kind) noexcept { return detail::kind_ops[pool_index_of(kind)]; }

std::size_t block_bytes(const detail::KindOps& ops) noexcept { return ops.slots_per_block * ops.size; }

/// Collects what an element owns, for release: every item its
/// owned-relationships walk reports (a list's relationships, which release
/// the elements they own in turn).
struct ReleaseVisitor final : ChildrenVisitor {
    std::vector<Element*>& pending;
    explicit ReleaseVisitor(std::vector<Element*>& p) : pending(p) {}
    bool visit(std::span<Element* const> elements) override { return add(elements); }
    bool visit(const NodeRefVector<Element>& elements) override { return add(elements.nodes()); }
    bool visit(const GenericRelatedElements& list) override { return add(list.relationships()); }

    bool add(std::span<Element* const> elements) {
        for (Element* e : elements)
            if (e != nullptr && static_cast<std::size_t>(e->type_id()) < kind_count) pending.push_back(e);
        return false;
    }
};

/// The text of the refusal to construct an abstract kind.
std::string_view abstract_error(Types kind) noexcept {
    switch (kind) {
    case Types::Element: return "Cannot construct an abstract element of type Element";
    case Types::Relationship: return "Cannot construct an abstract element of type Relationship";
    case Types::Import: return "Cannot construct an abstract element of type Import";
    case Types::AnnotatingElement: return "Cannot construct an abstract element of type AnnotatingElement";
    case Types::LiteralExpression: return "Cannot construct an abstract element of type LiteralExpression";
    case Types::InstantiationExpression: return "Cannot construct an abstract element of type InstantiationExpression";
    case Types::ConnectorAsUsage: return "Cannot construct an abstract element of type ConnectorAsUsage";
    case Types::ControlNode: return "Cannot construct an abstract element of type ControlNode";
    case Types::LoopActionUsage: return "Cannot construct an abstract element of type LoopActionUsage";
    case Types::Expose: return "Cannot construct an abstract element of type Expose";
    default: return "Cannot construct an element of an unknown type";
    }
}

}  // namespace

std::pmr::memory_resource* memory_resource_of(GeneratedDocument& document) noexcept {
    return &document.memory_resource();
}

GeneratedDocument::GeneratedDocument(DocumentOptions options)
    : BasicDocument(std::move(options)),
      resource_(&BasicDocument::memory_resource()),
      redefinition_maps_(resource_) {
    void* storage = resource_->allocate(sizeof(ElementPool) * concrete_kind_count, alignof(ElementPool));
    auto* pools = static_cast<ElementPool*>(storage);
    for (std::size_t i = 0; i < concrete_kind_count; ++i) ::new (pools + i) ElementPool(resource_);
    pools_ = pools;
    blocks_by_address_.resize(concrete_kind_count);
}

GeneratedDocument::~GeneratedDocument() {
    // Links of the parse result go first, then what the elements hold.
    release_parse_links();
    reset_elements();
    destroy_redefinition_maps();
    teardown_pools();
}

namespace {
constexpr std::uint32_t maps_per_block = 16;
}

RedefinitionMap& GeneratedDocument::take_redefinition_map() {
    if (auto free = redefinition_maps_.take_free(maps_per_block)) {
        std::byte* block = redefinition_maps_.blocks()[*free / maps_per_block];
        return *reinterpret_cast<RedefinitionMap*>(block + (*free % maps_per_block) * sizeof(RedefinitionMap));
    }
    auto position = redefinition_maps_.allocate(maps_per_block, sizeof(RedefinitionMap), alignof(RedefinitionMap));
    std::byte* slot = redefinition_maps_.blocks()[position.block] + position.item * sizeof(RedefinitionMap);
    return *::new (slot) RedefinitionMap(resource_);
}

void GeneratedDocument::give_back_redefinition_map(RedefinitionMap& map) noexcept {
    map.clear();
    auto block = redefinition_maps_.find_block(&map, maps_per_block * sizeof(RedefinitionMap));
    if (!block) std::terminate();
    auto offset = static_cast<std::size_t>(reinterpret_cast<std::byte*>(&map) - redefinition_maps_.blocks()[*block]);
    redefinition_maps_.vrelease(*block * maps_per_block + static_cast<std::uint32_t>(offset / sizeof(RedefinitionMap)));
}

void GeneratedDocument::destroy_redefinition_maps() noexcept {
    std::uint32_t n = redefinition_maps_.size(maps_per_block);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::byte* block = redefinition_maps_.blocks()[i / maps_per_block];
        reinterpret_cast<RedefinitionMap*>(block + (i % maps_per_block) * sizeof(RedefinitionMap))->~RedefinitionMap();
    }
    for (std::byte* block : redefinition_maps_.blocks())
        resource_->deallocate(block, maps_per_block * sizeof(RedefinitionMap), alignof(RedefinitionMap));
}

void GeneratedDocument::ensure_root() {
    if (root_ != nullptr) return;
    MakeResult made = try_make_element(Types::Namespace);
    if (!made) throw std::runtime_error(std::string(made.error));
    root_ = static_cast<Namespace*>(made.element);
    set_root_node(root_);
}

const std::type_info& GeneratedDocument::model_type() const noexcept { return typeid(SysMLTraits); }

void GeneratedDocument::release_nodes() {
    if (root_ != nullptr) clear();
}

void GeneratedDocument::add_exported(StringID name, Element& element) {
    if (&element.document_ref() != this) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: document_of(element) == this", std::source_location::current(),
                                 "Element is not exported by this document!");
    exported_elements().try_emplace(name, &element);
}

Element* GeneratedDocument::exported(StringID name) const noexcept {
    const auto& exported = exported_elements();
    auto it = exported.find(name);
    return it == exported.end() ? nullptr : static_cast<Element*>(it->second);
}

ElementPool* GeneratedDocument::pool_of(Types kind) const noexcept {
    int index = pool_index_of(kind);
    return index < 0 ? nullptr : pools_ + index;
}

MakeResult GeneratedDocument::try_make_element(Types kind) {
    ElementPool* pool = pool_of(kind);
    if (pool == nullptr) return {nullptr, abstract_error(kind)};
    const detail::KindOps& ops = ops_of(kind);
    void* slot;
    std::uint32_t generation = 0;
    if (auto free = pool->take_free(ops.slots_per_block)) {
        // Slot reuse: the previous occupant is destroyed just before the new
        // element takes its place; the generation tells the two apart.
        std::uint32_t block = *free / ops.slots_per_block, position = *free % ops.slots_per_block;
        slot = pool->blocks()[block] + position * ops.size;
        auto* old = static_cast<Element*>(slot);
        generation = old->generation() + 1;
        ops.destroy(old);
    } else {
        auto position = pool->allocate(ops.slots_per_block, ops.size, ops.align);
        slot = pool->blocks()[position.block] + position.item * ops.size;
        if (position.item == 0) {
            auto& index = blocks_by_address_[static_cast<std::size_t>(pool_index_of(kind))];
            std::pair<const std::byte*, std::uint32_t> entry{pool->blocks()[position.block], position.block};
            index.insert(std::upper_bound(index.begin(), index.end(), entry), entry);
        }
    }
    Element* element = ops.construct(slot, *this, kind);
    detail::ElementAccess::set_generation(*element, generation);
    return {element, {}};
}

Element& GeneratedDocument::make_element(Types kind) {
    MakeResult made = try_make_element(kind);
    if (!made) throw std::runtime_error(std::string(made.error));
    return *made.element;
}

Element* GeneratedDocument::make_element_or_null(Types kind) { return try_make_element(kind).element; }

void GeneratedDocument::clear_node(Element& element) {
    element.reset();
    detail::ElementAccess::set_parent(element, nullptr);
}

std::optional<std::uint32_t> GeneratedDocument::block_of(Types kind, const Element& element) const noexcept {
    const auto& index = blocks_by_address_[static_cast<std::size_t>(pool_index_of(kind))];
    auto* p = reinterpret_cast<const std::byte*>(&element);
    auto it = std::upper_bound(index.begin(), index.end(), p,
                               [](const std::byte* a, const auto& entry) { return a < entry.first; });
    if (it == index.begin()) return std::nullopt;
    --it;
    if (p >= it->first + block_bytes(ops_of(kind))) return std::nullopt;
    return it->second;
}

/// The slot index of an element in its kind's pool; an element that is not
/// from the pool is a contract failure.
static std::uint32_t slot_index(const ElementPool& pool, std::optional<std::uint32_t> block, const Element& element,
                                const detail::KindOps& ops) {
    std::optional<std::uint32_t> index;
    if (block) {
        auto offset = static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&element) - pool.blocks()[*block]);
        index = *block * ops.slots_per_block + static_cast<std::uint32_t>(offset / ops.size);
    }
    return pool.assert_idx(index);
}

void GeneratedDocument::slot_release(Element& element) {
    const detail::KindOps& ops = ops_of(element.type_id());
    ElementPool& pool = *pool_of(element.type_id());
    pool.vrelease(slot_index(pool, block_of(element.type_id(), element), element, ops));
}

void GeneratedDocument::slot_reacquire(Element& element) {
    const detail::KindOps& ops = ops_of(element.type_id());
    ElementPool& pool = *pool_of(element.type_id());
    pool.reuse(slot_index(pool, block_of(element.type_id(), element), element, ops), ops.slots_per_block);
    element.revive();
}

void GeneratedDocument::release_element(Element& element, std::vector<Element*>& pending) {
    ReleaseVisitor visitor(pending);
    element.visit_owned_relationships(visitor);
    // Metadata features leave their owned cross-feature membership out of
    // their walks; it is still theirs and goes back to the document with them.
    if (element.is_any<MetadataFeature, MetadataUsage>())
        if (Element* cross = static_cast<Feature&>(element).owned_cross_feature_member();
            cross != nullptr && cross->parent() == &element)
            pending.push_back(cross);
    // Referrers in other documents that keep back-links learn that the
    // element is gone.
    unlink_back_links(element);
    clear_node(element);
    slot_release(element);
}

ReferenceLink GeneratedDocument::make_reference_link(Element& referencing, Element& target, std::uint64_t metadata) {
    if (&referencing.document() != this) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: document_of(referencing) == this", std::source_location::current(),
                                 "A reference link is made by the referencing element's document!");
    // A released element tells only referrers in other documents; one in
    // this document drops its ends itself, so a local link is only counted.
    if (&target.document() == this) return radude::link_node(target, *this, metadata);
    return radude::link_node(target, referencing, *this, metadata);
}

void GeneratedDocument::release_element(Element& element) {
    std::vector<Element*> stack;
    release_element(element, stack);
    while (!stack.empty()) {
        Element* next = stack.back();
        stack.pop_back();
        release_element(*next, stack);
    }
}

void GeneratedDocument::vreuse(Element& element) {
    if (&element.document_ref() != this) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: document_of(element) == this", std::source_location::current(),
                                 "Cannot reuse elements from other documents");
    slot_reacquire(element);
}

void GeneratedDocument::reset_elements() {
    for (std::size_t i = 0; i < concrete_kind_count; ++i)
        for (Element* e : pool_range(kind_of_pool(i))) clear_node(*e);
}

void GeneratedDocument::clear() {
    clear_exported();
    for (std::size_t i = 0; i < concrete_kind_count; ++i) {
        for (Element* e : pool_range(kind_of_pool(i))) {
            unlink_back_links(*e);
            clear_node(*e);
        }
        pools_[i].release_all(detail::kind_ops[i].slots_per_block);
    }
    RADUDE_PRECONDITION(root_ != nullptr, "A document always has its root");
    slot_reacquire(*root_);
}

void GeneratedDocument::teardown_pools() noexcept {
    for (std::size_t i = 0; i < concrete_kind_count; ++i) {
        const detail::KindOps& ops = detail::kind_ops[i];
        ElementPool& pool = pools_[i];
        std::uint32_t n = pool.size(ops.slots_per_block);
        for (std::uint32_t slot = 0; slot < n; ++slot) {
            std::byte* block = pool.blocks()[slot / ops.slots_per_block];
            ops.destroy(reinterpret_cast<Element*>(block + (slot % ops.slots_per_block) * ops.size));
        }
        for (std::byte* block : pool.blocks()) resource_->deallocate(block, block_bytes(ops), ops.align);
        pool.~ElementPool();
    }
    resource_->deallocate(pools_, sizeof(ElementPool) * concrete_kind_count, alignof(ElementPool));
    pools_ = nullptr;
}

PoolRange GeneratedDocument::pool_range(Types kind) const noexcept {
    ElementPool* pool = pool_of(kind);
    if (pool == nullptr) return {};
    return {PoolIterator(pool, &ops_of(kind))};
}

std::uint32_t GeneratedDocument::slots_handed_out(Types kind) const noexcept {
    ElementPool* pool = pool_of(kind);
    return pool ? pool->size(ops_of(kind).slots_per_block) : 0;
}

std::optional<ElementAddress> GeneratedDocument::address_of(const Element& element) const noexcept {
    ElementPool* pool = pool_of(element.type_id());
    if (pool == nullptr) return std::nullopt;
    const detail::KindOps& ops = ops_of(element.type_id());
    auto block = block_of(element.type_id(), element);
    if (!block) return std::nullopt;
    auto offset = static_cast<std::size_t>(reinterpret_cast<const std::byte*>(&element) - pool->blocks()[*block]);
    return ElementAddress{element.type_id(), *block, static_cast<std::uint32_t>(offset / ops.size)};
}

Element* GeneratedDocument::element_at(ElementAddress address) const noexcept {
    ElementPool* pool = pool_of(address.kind);
    if (pool == nullptr) return nullptr;
    const detail::KindOps& ops = ops_of(address.kind);
    if (address.block >= pool->blocks().size() || address.position >= ops.slots_per_block) return nullptr;
    if (address.block * ops.slots_per_block + address.position >= pool->size(ops.slots_per_block)) return nullptr;
    return reinterpret_cast<Element*>(pool->blocks()[address.block] + address.position * ops.size);
}

PoolIterator::PoolIterator(const ElementPool* pool, const detail::KindOps* ops) noexcept
    : pool_(pool), ops_(ops), index_(0), end_(pool->size(ops->slots_per_block)) {
    skip_free();
}

void PoolIterator::skip_free() noexcept {
    while (index_ < end_ && pool_->is_free(index_)) ++index_;
}

Element* PoolIterator::operator*() const noexcept {
    std::byte* block = pool_->blocks()[index_ / ops_->slots_per_block];
    return reinterpret_cast<Element*>(block + (index_ % ops_->slots_per_block) * ops_->size);
}

PoolIterator& PoolIterator::operator++() noexcept {
    ++index_;
    skip_free();
    return *this;
}

SharedMutexRef GeneratedDocument::mutex() const noexcept { return radude::noop_mutex_ref(); }

SubtypeRange::SubtypeRange(Ref<GeneratedDocument> document, Types kind) noexcept
    : document_(std::move(document)), row_(subtype_row(kind)) {}

SubtypeRange::iterator SubtypeRange::begin() const noexcept {
    iterator it;
    it.document_ = document_.get();
    it.row_ = row_;
    if (row_ != nullptr) it.advance_from(0);
    return it;
}

void SubtypeRange::iterator::advance_from(std::size_t first) noexcept {
    for (std::size_t k = first; k < kind_count; ++k) {
        if ((*row_)[kind_count - 1 - k] != '1') continue;
        PoolRange range = document_->pool_range(static_cast<Types>(k));
        if (range.begin() == std::default_sentinel) continue;
        pool_ = range.begin();
        kind_ = static_cast<Types>(k);
        return;
    }
    kind_ = Types{255};
}

SubtypeRange::iterator& SubtypeRange::iterator::operator++() noexcept {
    ++pool_;
    if (pool_ == std::default_sentinel) advance_from(static_cast<std::size_t>(kind_) + 1);
    return *this;
}

SubtypeRange GeneratedDocument::subtype_range(Types kind) const noexcept {
    return SubtypeRange(Ref<GeneratedDocument>(const_cast<GeneratedDocument*>(this)), kind);
}

Ref<GeneratedDocument> make_document(DocumentOptions options) {
    auto ref = Ref<GeneratedDocument>::adopt(new Document<SysMLTraits>(std::move(options)));
    ref->ensure_root();
    return ref;
}

Ref<GeneratedDocument> GeneratedDocument::create(DocumentOptions options) { return make_document(std::move(options)); }
Ref<GeneratedDocument> GeneratedDocument::create() { return make_document(default_document_options()); }

Ref<ProtectedDocument> make_protected_document(DocumentOptions options) {
    return Ref<ProtectedDocument>::adopt(new ProtectedDocument(std::move(options)));
}

DocumentOptions default_document_options() {
    DocumentOptions options;
    options.language = StringID("plaintext");
    options.tier = DocumentTier::Project;
    options.link_tracking = LinkTracking::Untracked;
    options.document_id = DocumentID::next();
    return options;
}

basic_shared_document_t make_single_threaded_document(DocumentOptions options) {
    return radude::make_shared_document<SingleThreadedDocument>(std::move(options));
}

basic_shared_document_t make_single_threaded_document() {
    return make_single_threaded_document(default_document_options());
}

basic_shared_document_t make_multi_threaded_document(DocumentOptions options) {
    return radude::make_shared_document<ProtectedDocument>(std::move(options));
}

basic_shared_document_t make_multi_threaded_document() {
    return make_multi_threaded_document(default_document_options());
}

shared_document_t<Document<SysMLTraits>> launder_model_document(const basic_shared_document_t& handle) {
    return launder_document<Document<SysMLTraits>>(*handle);
}

}  // namespace radude::sysml
