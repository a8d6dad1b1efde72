#pragma once
// The model document: one element pool per concrete kind, construction,
// release, reuse and addressing of elements, the root namespace and the
// exported names.

#include "radude/sysml.model/detail/kind_ops.hpp"
#include "radude/sysml.model/element.hpp"

#include <radude/basic_parser/document.hpp>
#include <radude/core/arena.hpp>
#include <radude/core/intrusive_refcount.hpp>

#include <atomic>
#include <functional>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace radude::sysml {

using radude::Ref;
/// The block arena of one concrete kind's element objects.
using ElementPool = radude::detail::GenericArenaStorage;

using radude::DocumentOptions;
using radude::DocumentTier;
using radude::SharedMutexRef;

/// The traits type that binds the language-independent document layer to
/// the model.
struct SysMLTraits;

/// A stable address of an element inside its document.
struct ElementAddress {
    Types kind;
    std::uint32_t block;
    std::uint32_t position;
    friend bool operator==(const ElementAddress&, const ElementAddress&) = default;
};

/// Result of `try_make_element`: the element, or the static text of why none was made.
struct MakeResult {
    Element* element = nullptr;
    std::string_view error;
    explicit operator bool() const noexcept { return element != nullptr; }
};

class GeneratedDocument;

/// Iterator over the elements in use in one pool, in block and position order.
class PoolIterator {
public:
    using value_type = Element*;
    using difference_type = std::ptrdiff_t;

    PoolIterator() = default;
    PoolIterator(const ElementPool* pool, const detail::KindOps* ops) noexcept;

    Element* operator*() const noexcept;
    PoolIterator& operator++() noexcept;
    PoolIterator operator++(int) noexcept {
        auto copy = *this;
        ++*this;
        return copy;
    }
    friend bool operator==(const PoolIterator& it, std::default_sentinel_t) noexcept { return it.at_end(); }

private:
    [[nodiscard]] bool at_end() const noexcept { return pool_ == nullptr || index_ >= end_; }
    void skip_free() noexcept;

    const ElementPool* pool_ = nullptr;
    const detail::KindOps* ops_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t end_ = 0;
};

struct PoolRange {
    PoolIterator first;
    [[nodiscard]] PoolIterator begin() const noexcept { return first; }
    [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }
};


/// The elements of a kind and of all its subtypes, in ascending kind order
/// and pool order within a kind. The range keeps its document alive.
class SubtypeRange {
public:
    class iterator {
    public:
        using value_type = std::pair<Types, Element*>;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        value_type operator*() const noexcept { return {kind_, *pool_}; }
        iterator& operator++() noexcept;
        iterator operator++(int) noexcept {
            auto copy = *this;
            ++*this;
            return copy;
        }
        friend bool operator==(const iterator& it, std::default_sentinel_t) noexcept {
            return static_cast<unsigned>(it.kind_) == 255;
        }

    private:
        friend class SubtypeRange;
        void advance_from(std::size_t kind) noexcept;

        PoolIterator pool_;
        const GeneratedDocument* document_ = nullptr;
        const KindRow* row_ = nullptr;
        Types kind_ = Types{255};
    };

    SubtypeRange(Ref<GeneratedDocument> document, Types kind) noexcept;
    [[nodiscard]] iterator begin() const noexcept;
    [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

private:
    Ref<GeneratedDocument> document_;
    const KindRow* row_;
};

/// The concrete document of the language: a document-layer document whose
/// nodes are the model's elements.
class GeneratedDocument : public radude::BasicDocument {
public:
    explicit GeneratedDocument(DocumentOptions options);
    GeneratedDocument(const GeneratedDocument&) = delete;
    GeneratedDocument& operator=(const GeneratedDocument&) = delete;
    ~GeneratedDocument() override;

    [[nodiscard]] const std::type_info& model_type() const noexcept override;

    /// A new plain model document with its root namespace (`make_document`);
    /// without options, with the default ones and a fresh document id.
    static Ref<GeneratedDocument> create(DocumentOptions options);
    static Ref<GeneratedDocument> create();

    // Root and exported names.
    [[nodiscard]] Namespace* root() const noexcept { return root_; }
    void ensure_root();
    void add_exported(StringID name, Element& element);
    [[nodiscard]] Element* exported(StringID name) const noexcept;

    // Creation.
    MakeResult try_make_element(Types kind);
    /// Throws std::runtime_error for an abstract kind.
    Element& make_element(Types kind);
    Element* make_element_or_null(Types kind);
    template <class T>
    T& make() {
        return *unchecked_as<T>(&make_element(ClassInfo<T>::kind));
    }

    // Release and reuse.
    /// Releases `element` and appends the elements it owned to `pending`.
    void release_element(Element& element, std::vector<Element*>& pending);
    /// Releases `element` and everything it owns, transitively.
    void release_element(Element& element);

    /// The link word of a reference from `referencing` (an element of this
    /// document) to `target`. `metadata` holds the reference id in bits 0-31,
    /// the name id in bits 32-39 and the end flag in bit 40. A target in
    /// another document that keeps back-links records `referencing`, which is
    /// then told (`do_update_reference_link`) when the target is released.
    ReferenceLink make_reference_link(Element& referencing, Element& target, std::uint64_t metadata);
    /// Takes a released element of this document back into use.
    void vreuse(Element& element);
    /// Resets every element in use; the slots stay in use.
    void reset_elements();
    /// Releases every element but the root, which is revived.
    void clear();

    // Iteration and addressing.
    [[nodiscard]] PoolRange pool_range(Types kind) const noexcept;
    /// Calls `f(element)` for every element in use whose kind is `kind` or a
    /// subtype of it, in ascending kind order and pool order within a kind.
    template <class F>
    void for_each_of_subtype(Types kind, F&& f) const {
        const KindRow* row = subtype_row(kind);
        if (row == nullptr) return;
        for (std::size_t k = 0; k < kind_count; ++k) {
            if ((*row)[kind_count - 1 - k] != '1') continue;
            for (Element* e : pool_range(static_cast<Types>(k))) f(*e);
        }
    }
    /// Hands `callback` the document of every element that elements of this
    /// document refer to (placeholders and owned ends skipped), by kind in a
    /// fixed order; stops when the callback returns false and returns its last
    /// answer. The same document may come many times, this one included.
    bool for_each_referenced_document(const std::function<bool(GeneratedDocument&)>& callback) const;
    /// The document layer's walk, followed by the walk over the elements'
    /// references: every report of another document stands for one strong
    /// reference this document holds on it.
    bool for_each_referenced_document(void* context, ReferencedDocumentCallback callback) const override;
    using BasicDocument::for_each_referenced;
    /// The elements of `kind` and its subtypes; the range holds a reference on the document.
    [[nodiscard]] SubtypeRange subtype_range(Types kind) const noexcept;
    /// The document's lock; a plain document's operations do nothing (both tries succeed).
    [[nodiscard]] SharedMutexRef mutex() const noexcept override;
    [[nodiscard]] std::optional<ElementAddress> address_of(const Element& element) const noexcept;
    [[nodiscard]] Element* element_at(ElementAddress address) const noexcept;
    /// Number of slots handed out by the pool of `kind` (in use or free).
    [[nodiscard]] std::uint32_t slots_handed_out(Types kind) const noexcept;

    // Redefinition maps of types, 16 records per block.
    RedefinitionMap& take_redefinition_map();
    void give_back_redefinition_map(RedefinitionMap& map) noexcept;

protected:
    /// Releases every element but the root, which is revived empty: a model
    /// document always has its root namespace.
    void release_nodes() override;

private:
    ElementPool* pool_of(Types kind) const noexcept;
    std::optional<std::uint32_t> block_of(Types kind, const Element& element) const noexcept;
    void slot_release(Element& element);
    void slot_reacquire(Element& element);
    void clear_node(Element& element);
    void teardown_pools() noexcept;
    void destroy_redefinition_maps() noexcept;

    std::pmr::memory_resource* resource_;
    ElementPool* pools_ = nullptr;
    // Per pool, its blocks ordered by address: finding the slot of an element
    // is then a binary search instead of a scan of every block of the pool.
    std::vector<std::vector<std::pair<const std::byte*, std::uint32_t>>> blocks_by_address_;
    ElementPool redefinition_maps_;
    Namespace* root_ = nullptr;
};

/// The model document of a language, through which the system handles it.
template <class Traits>
class Document;

/// The document of the model's languages. Made on its own, its lock is the
/// no-op lock of the document layer and its user provides any locking; the
/// protected forms below add a lock of their own.
template <>
class Document<SysMLTraits> : public GeneratedDocument {
public:
    using Traits = SysMLTraits;
    explicit Document(DocumentOptions options) : GeneratedDocument(std::move(options)) {}
};

using radude::noop_mutex;

namespace detail {
/// A model document with its own lock: `std::shared_mutex` for documents that
/// threads share (exclusive for creating, releasing and reusing elements,
/// shared for reading), `noop_mutex` for documents one thread uses (locking
/// does nothing, both tries succeed). It has its root from construction on.
template <class Traits, class M>
class ProtectedDocument final : public Document<Traits> {
public:
    explicit ProtectedDocument(DocumentOptions options) : Document<Traits>(std::move(options)) {
        this->ensure_root();
    }
    [[nodiscard]] SharedMutexRef mutex() const noexcept override { return SharedMutexRef(mutex_); }

private:
    [[no_unique_address]] mutable M mutex_;
};
}  // namespace detail

/// The model document that threads share.
using ProtectedDocument = detail::ProtectedDocument<SysMLTraits, std::shared_mutex>;
/// The model document of one thread.
using SingleThreadedDocument = detail::ProtectedDocument<SysMLTraits, noop_mutex>;

/// Makes a plain model document and gives it its root namespace.
Ref<GeneratedDocument> make_document(DocumentOptions options);
/// Makes a model document with a reader-writer lock.
Ref<ProtectedDocument> make_protected_document(DocumentOptions options);

/// The options of a document made without any: the language "plaintext",
/// the project tier, no link tracking and a fresh document id.
DocumentOptions default_document_options();
/// The document factories: a new model document with its root namespace,
/// held by the returned handle (its one strong reference) together with its
/// lock: the no-op lock for a document of one thread, the reader-writer lock
/// for one that threads share.
basic_shared_document_t make_single_threaded_document(DocumentOptions options);
basic_shared_document_t make_single_threaded_document();
basic_shared_document_t make_multi_threaded_document(DocumentOptions options);
basic_shared_document_t make_multi_threaded_document();
/// The model document behind a shared handle, with the model-type test of
/// `launder_document`: a document of another language is a contract failure.
shared_document_t<Document<SysMLTraits>> launder_model_document(const basic_shared_document_t& handle);

}  // namespace radude::sysml
