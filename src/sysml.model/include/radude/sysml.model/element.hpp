#pragma once
// The element record every model element starts with, the relationship base,
// kind tests and casts, and checked element references.

#include <radude/core/contracts.hpp>
#include "radude/sysml.model/generated/kinds.hpp"
#include <radude/core/string_id.hpp>
#include "radude/sysml.model/related_lists.hpp"
#include "radude/sysml.model/reference_details.hpp"

#include "radude/sysml.model/traits.hpp"

#include <radude/basic_parser/typed_node.hpp>

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <string_view>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml {

using radude::StringID;
using radude::AstNodeVisitor;
using radude::NodeRefVector;
class GeneratedDocument;
class RedefinitionMap;
namespace detail {
struct ElementAccess;
}

/// The process-wide interned empty string: the name of an element without one.
const StringID& empty_name() noexcept;

/// How far semantic analysis has brought an element; only increases during
/// an analysis run. `PostTransformed` is the former name of `Cached`.
enum class SemaState : std::uint8_t { None = 0, Active = 1, Resolved = 2, Scoped = 3, Cached = 4, PostTransformed = 4 };
/// "none", "active", "resolved", "scoped", "cached"; "unknown" for any other value.
[[nodiscard]] constexpr std::string_view sema_state_name(SemaState state) noexcept {
    switch (static_cast<std::uint8_t>(state)) {
    case 0: return "none";
    case 1: return "active";
    case 2: return "resolved";
    case 3: return "scoped";
    case 4: return "cached";
    default: return "unknown";
    }
}
enum class VisibilityKind : std::uint8_t { Private = 0, Protected = 1, Public = 2, Unset = 3 };
enum class FeatureDirectionKind : std::uint8_t { In = 0, Inout = 1, Out = 2, None = 3 };

/// A half-open range of integers with an optional upper limit: a
/// multiplicity of exactly n is {n, n + 1, bounded}, one from 0 without an
/// upper limit is {0, any, unbounded}.
class IntegerRange {
public:
    constexpr IntegerRange() = default;
    constexpr IntegerRange(std::int64_t lower, std::int64_t upper, bool bounded) noexcept
        : lower_(lower), upper_(upper), bounded_(bounded) {}

    [[nodiscard]] constexpr std::int64_t lower() const noexcept { return lower_; }
    /// The exclusive upper limit, raised to the lower bound when below it; none when unbounded.
    [[nodiscard]] constexpr std::optional<std::int64_t> upper() const noexcept {
        if (!bounded_) return std::nullopt;
        return upper_ < lower_ ? lower_ : upper_;
    }
    [[nodiscard]] constexpr bool bounded() const noexcept { return bounded_; }
    /// The stored exclusive upper value, as it is.
    [[nodiscard]] constexpr std::int64_t upper_field() const noexcept { return upper_; }
    /// The number of members; none when unbounded.
    [[nodiscard]] constexpr std::optional<std::int64_t> size() const noexcept {
        if (!bounded_) return std::nullopt;
        return upper_ > lower_ ? upper_ - lower_ : 0;
    }
    [[nodiscard]] constexpr bool is_empty() const noexcept { return bounded_ && lower_ >= upper_; }

    friend constexpr bool operator==(const IntegerRange& a, const IntegerRange& b) noexcept {
        return a.lower_ == b.lower_ && a.bounded_ == b.bounded_ && (!a.bounded_ || a.upper_ == b.upper_);
    }

private:
    std::int64_t lower_ = 0;
    std::int64_t upper_ = INT64_MAX;
    bool bounded_ = false;
};

/// A 16-byte element id (a name-based UUID); all zero means not computed yet.
using ElementId = std::array<std::uint8_t, 16>;

/// Copy of the seven header flag bytes.
struct HeaderFlags {
    std::array<std::uint8_t, 7> bytes;
    friend bool operator==(const HeaderFlags&, const HeaderFlags&) = default;
};

/// How a relationship holds its related element: low byte the owned flag,
/// high byte the name id of the reference.
struct RelatedElementOptions {
    std::uint8_t owned = 0;
    std::uint8_t name_id = 0;
};

/// Visitor of what an element owns, reported by the element's walks group by
/// group: a member slot or an owned member element as a span of one, the
/// elements written in a relationship's own body as a `NodeRefVector`, and a
/// stored relationship list as itself. Each visit returns the new stop flag
/// (true: stop); the walks keep it in the visitor and end at the first stop.
class ChildrenVisitor {
public:
    virtual ~ChildrenVisitor() = default;
    virtual bool visit(std::span<Element* const> elements) = 0;
    virtual bool visit(const NodeRefVector<Element>& elements) = 0;
    virtual bool visit(const GenericRelatedElements& list) = 0;

    [[nodiscard]] bool stopped() const noexcept { return stop_; }
    void set_stopped(bool value) noexcept { stop_ = value; }

protected:
    bool stop_ = false;
};

namespace detail {
/// Called by a relationship that stored a link its target's document offered
/// (see `Element::do_update_reference_link`): an offer no end takes goes back.
void note_offered_link_taken() noexcept;

// The guards in front of every visit: an empty slot, or a list or vector
// without entries, is not reported; the visitor's stop flag is returned as it is.
inline bool visit_slot(ChildrenVisitor& visitor, Element* slot) {
    if (slot == nullptr) return visitor.stopped();
    visitor.set_stopped(visitor.visit(std::span<Element* const>(&slot, 1)));
    return visitor.stopped();
}
inline bool visit_list(ChildrenVisitor& visitor, const GenericRelatedElements& list) {
    if (list.empty()) return visitor.stopped();
    visitor.set_stopped(visitor.visit(list));
    return visitor.stopped();
}
/// The elements of a relationship's own list as a vector over its columns.
inline NodeRefVector<Element> node_refs(const ElementKindList& list) {
    auto kinds = list.kinds();
    return NodeRefVector<Element>::borrow(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(kinds.data()), kinds.size()),
        list.elements());
}
inline bool visit_vector(ChildrenVisitor& visitor, const ElementKindList& list) {
    if (list.size() == 0) return visitor.stopped();
    visitor.set_stopped(visitor.visit(node_refs(list)));
    return visitor.stopped();
}
/// A batch of slots reported as one span of the filled ones (possibly empty).
template <std::size_t N>
bool visit_batch(ChildrenVisitor& visitor, const std::array<Element*, N>& slots) {
    std::array<Element*, N> filled{};
    std::size_t count = 0;
    for (Element* slot : slots)
        if (slot != nullptr) filled[count++] = slot;
    if (count == 0) return visitor.stopped();
    visitor.set_stopped(visitor.visit(std::span<Element* const>(filled.data(), count)));
    return visitor.stopped();
}
}  // namespace detail

/// Every element is an AST node of its document: the node header holds the
/// parent, the owning document, the seven flag bytes, the one-byte kind and
/// the syntax part.
class Element : public radude::AstNode<SysMLTraits> {
public:
    Element(GeneratedDocument& document, Types kind) noexcept;
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;
    virtual ~Element();

    // Virtual operations.
    /// Drops what the element refers to and marks it released.
    virtual void reset();
    /// The element's walks over what it owns (each stops at the first visit
    /// that asks to, and returns the visitor's stop flag):
    /// - every owned relationship and owned element, in the order of the text;
    virtual bool visit_owned_relationships(ChildrenVisitor& visitor) const = 0;
    /// - a namespace's metadata prefixes, then the relationships of its body;
    virtual bool visit_prefixes_and_children(ChildrenVisitor& visitor) const = 0;
    /// - the relationships of the body only;
    virtual bool visit_children(ChildrenVisitor& visitor) const = 0;
    /// - the body with the member slots that belong to it.
    virtual bool visit_body(ChildrenVisitor& visitor) const = 0;
    /// Hands the visitor what `visit_owned_relationships` reports, a stored
    /// list as its column of relationships.
    void do_visit(AstNodeVisitor<Element>& visitor) const override;
    using AstNode<SysMLTraits>::do_visit;
    virtual void on_parent_changed(Element* old_parent, Element* new_parent);
    virtual void on_owner_changed(Element* old_parent, Element* new_parent, Element* old_owner, Element* new_owner);
    virtual void on_relationship_added(Relationship& relationship, Element* element);
    virtual void on_relationship_removed(Relationship& relationship, Element* element);
    /// `which` is 1 for the name, 0 for the short name.
    virtual void on_name_changed(int which, StringID old_value, StringID new_value);
    /// The element `node` that this element refers to was replaced (a new
    /// link) or removed (none): relationship ends then hold a placeholder.
    /// `details` are those of the link being updated (its end among them).
    virtual void do_update_reference_link(Element& node, const ReferenceDetails& details,
                                          std::optional<ReferenceLink> link);
    /// The document layer's form, its metadata decoded.
    void do_update_reference_link(radude::BasicAstNode& node, radude::ReferenceMetadata metadata,
                                  std::optional<ReferenceLink> link) final;
    /// The relationship list of this element that holds `relationship`.
    virtual GenericRelatedElements* list_holding(const Element& relationship) noexcept;

    // Lifetime.
    /// Makes `parent` the parent of `child`; the owner link becomes `owner`
    /// when given, else the parent, or the parent's parent when the parent is
    /// an owning membership or an annotation.
    static void take_ownership(Element& parent, Element& child, Element* owner = nullptr);
    [[nodiscard]] bool is_alive() const noexcept { return !get_header(header::released); }
    /// Takes a released element back into use: released bit and cached id cleared.
    void revive() noexcept;
    /// Counts how often the slot holding this element was reused; a reference
    /// taken before a reuse compares unequal.
    [[nodiscard]] std::uint32_t generation() const noexcept { return generation_; }

    // Record.
    [[nodiscard]] Types type_id() const noexcept { return static_cast<Types>(type()); }
    [[nodiscard]] Element* parent() const noexcept { return static_cast<Element*>(BasicAstNode::parent()); }
    /// The owning document.
    [[nodiscard]] GeneratedDocument& document_ref() const noexcept;
    [[nodiscard]] HeaderFlags header_flags() const noexcept { return {BasicAstNode::flags()}; }
    [[nodiscard]] const std::uint8_t* flags() const noexcept { return BasicAstNode::flags().data(); }
    [[nodiscard]] std::uint8_t* flags() noexcept { return BasicAstNode::flags().data(); }
    [[nodiscard]] unsigned get_header(HeaderField f) const noexcept {
        return (flags()[f.byte] >> f.bit) & ((1u << f.width) - 1u);
    }
    void set_header(HeaderField f, unsigned value) noexcept {
        auto mask = static_cast<std::uint8_t>(((1u << f.width) - 1u) << f.bit);
        std::uint8_t& byte = flags()[f.byte];
        byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << f.bit) & mask));
    }
    [[nodiscard]] SemaState sema_state() const noexcept { return SemaState(get_header(header::sema_state)); }
    void set_sema_state(SemaState s) noexcept { set_header(header::sema_state, static_cast<unsigned>(s) & 7u); }
    [[nodiscard]] bool is_implied_included() const noexcept { return get_header(header::sema_state) >= 2; }

    // Names.
    [[nodiscard]] std::optional<StringID> name() const noexcept;
    [[nodiscard]] std::optional<StringID> short_name() const noexcept;
    [[nodiscard]] std::optional<StringID> declared_name() const noexcept;
    [[nodiscard]] std::optional<StringID> declared_short_name() const noexcept;
    void set_declared_name(StringID value);
    void set_declared_short_name(StringID value);
    void set_name(StringID value);
    void set_short_name(StringID value);
    /// The same with an optional value: none stands for the empty name.
    void set_declared_name(const std::optional<StringID>& value) { set_declared_name(value.value_or(empty_name())); }
    void set_declared_short_name(const std::optional<StringID>& value) {
        set_declared_short_name(value.value_or(empty_name()));
    }
    void set_name(const std::optional<StringID>& value) { set_name(value.value_or(empty_name())); }
    void set_short_name(const std::optional<StringID>& value) { set_short_name(value.value_or(empty_name())); }

    // Identity.
    /// The element id, computed on first request and cached.
    [[nodiscard]] ElementId element_id() const;
    void set_element_id(const ElementId& id) noexcept;
    /// True when the element id was computed or set (it is not all zero).
    [[nodiscard]] bool has_element_id() const noexcept;
    /// Alias ids are not kept: always an empty list.
    [[nodiscard]] std::vector<std::string> alias_ids() const { return {}; }

    // Ownership and derived properties.
    [[nodiscard]] Element* owner_link() const noexcept { return owner_; }
    [[nodiscard]] Namespace* owning_namespace() const noexcept;
    [[nodiscard]] Relationship* owning_relationship() const noexcept;
    [[nodiscard]] Element* owner() const noexcept;
    [[nodiscard]] OwningMembership* owning_membership() const noexcept;
    [[nodiscard]] bool is_library_element() const noexcept;
    /// True when the segments, last to first, name this element and its
    /// owning namespaces up to a document root.
    [[nodiscard]] bool matches_qualified_name(std::span<const std::string_view> segments) const noexcept;
    [[nodiscard]] bool matches_qualified_name(std::span<const StringID> segments) const noexcept;
    [[nodiscard]] bool matches_qualified_name(std::span<const std::string> segments) const noexcept;
    [[nodiscard]] bool matches_qualified_name(std::initializer_list<std::string_view> segments) const noexcept {
        return matches_qualified_name(std::span<const std::string_view>(segments.begin(), segments.size()));
    }

private:
    friend class GeneratedDocument;
    friend struct detail::ElementAccess;

    std::uint32_t generation_ = 0;
    mutable std::atomic<std::uint32_t> id_lock_{0};
    mutable ElementId id_{};
    Element* owner_ = nullptr;
    StringID name_;
    StringID short_name_;
};

/// The elements at one end of a relationship: a list's column, or zero or one
/// element kept in the value itself (so copies stay valid).
class RelationshipEnd {
public:
    RelationshipEnd() = default;
    explicit RelationshipEnd(Element* one) noexcept : one_(one), size_(one != nullptr ? 1 : 0) {}
    explicit RelationshipEnd(std::span<Element* const> many) noexcept : many_(many.data()), size_(many.size()) {}

    [[nodiscard]] std::span<Element* const> elements() const noexcept {
        return many_ != nullptr ? std::span<Element* const>(many_, size_) : std::span<Element* const>(&one_, size_);
    }
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    [[nodiscard]] bool empty() const noexcept { return size_ == 0; }
    [[nodiscard]] Element* operator[](std::size_t i) const noexcept { return elements()[i]; }
    [[nodiscard]] auto begin() const noexcept { return elements().begin(); }
    [[nodiscard]] auto end() const noexcept { return elements().end(); }

private:
    Element* one_ = nullptr;
    Element* const* many_ = nullptr;
    std::size_t size_ = 0;
};

/// The relationship base: its virtual operations decide how a related element
/// is held (owned, or referenced through a link).
class Relationship : public Element {
public:
    using Element::Element;

    /// The element that owns this relationship (its parent by default).
    [[nodiscard]] virtual Element* owning_related_element() const noexcept;
    /// The element at the relationship's own end (member, target, annotated ...).
    [[nodiscard]] virtual Element* related_element() const noexcept;
    /// Records `element`: owned when `options.owned` and the class owns its
    /// elements, else referenced.
    virtual void set_related_element(Element& element, ReferenceInfo reference, RelatedElementOptions options);
    /// Drops the related element: an owned one is released unless kept (then
    /// it is detached), a referenced one is unlinked.
    virtual void reset_relationship(bool keep_element);
    /// Runs after the relationship took ownership of a new owned related
    /// element or annotation; nothing happens here.
    virtual void owned_related_element_added(Element& element);
    /// Runs after an owned related element was released from the
    /// relationship, before it goes back to its document; nothing happens here.
    virtual void owned_related_element_removed(Element& element);

    [[nodiscard]] bool is_implied() const noexcept { return get_header(header::is_implied) != 0; }
    void set_is_implied(bool value) noexcept { set_header(header::is_implied, value ? 1u : 0u); }

    /// The elements at the source end and at the target end, by family:
    /// a membership goes from its owning namespace to its member, an import
    /// from its parent to the imported element, a dependency from its clients
    /// to its suppliers, a type relationship from its source (its owning type
    /// when none is stored) to its target, a declaration relationship from its
    /// parent to its target, an annotation from its annotating element to
    /// the annotated one (either standing in its parent when not stored).
    [[nodiscard]] RelationshipEnd source() const noexcept;
    [[nodiscard]] RelationshipEnd target() const noexcept;
};

namespace detail {
/// Appends, in walk order, what the element's `visit_owned_relationships`
/// reports: each slot's relationship, each element of a relationship's own
/// list, each relationship of a stored list.
void collect_owned(const Element& element, std::vector<Element*>& out);
}  // namespace detail

/// Memory resource of a document (declared here for the generated classes).
std::pmr::memory_resource* memory_resource_of(GeneratedDocument& document) noexcept;

namespace detail {
/// Record-level access for the document and the related-element operations.
struct ElementAccess {
    static void set_parent(Element& e, Element* parent) noexcept { e.set_parent(parent); }
    static void set_owner(Element& e, Element* owner) noexcept { e.owner_ = owner; }
    static void set_generation(Element& e, std::uint32_t g) noexcept { e.generation_ = g; }
};

constexpr bool in_row(const KindRow& row, Types kind) noexcept {
    auto k = static_cast<std::size_t>(kind);
    return k < kind_count && row[kind_count - 1 - k] == '1';
}

template <class... T>
constexpr KindRow union_row() noexcept {
    KindRow row{};
    for (std::size_t i = 0; i < kind_count; ++i) {
        bool any = ((ClassInfo<T>::row[i] == '1') || ...);
        row[i] = any ? '1' : '0';
    }
    row[kind_count] = '\0';
    return row;
}

template <class... T>
inline constexpr KindRow union_row_v = union_row<T...>();

/// Links `holder` to `target` by reference through `holder`'s document
/// (`GeneratedDocument::make_reference_link`): within one document a plain
/// word, across documents one that holds a strong reference on `target`'s
/// document and, when that document keeps back-links, a back-link to `holder`.
ReferenceLink link_reference(Element& holder, Element& target, std::uint64_t metadata);
/// Releases the link `holder` keeps to `target` (none: nothing to release)
/// and leaves `link` detached with its reference id and name.
void unlink_reference(Element& holder, Element* target, ReferenceLink& link);
/// Releases the links of every entry of an end list; the entries stay.
void unlink_ends(Element& holder, EndList& list);
/// Re-keys the owning namespace's name index after a name or short name changed.
void handle_name_change(Element& element, const StringID& old_name, const StringID& new_name);
/// Empties a type's redefinition map and gives it back to the document's pool.
void give_back_redefinition_map(Element& type, RedefinitionMap*& map) noexcept;
void drop_type_reference(Element& holder, Type*& type) noexcept;
}  // namespace detail

/// Kind test: the element's kind is T's kind or derives from it.
template <class T>
[[nodiscard]] bool is(const Element& element) noexcept {
    return detail::in_row(ClassInfo<T>::row, element.type_id());
}
template <class T>
[[nodiscard]] bool is(const Element* element) noexcept {
    return element != nullptr && is<T>(*element);
}
template <class... T>
[[nodiscard]] bool is_any(const Element& element) noexcept {
    return detail::in_row(detail::union_row_v<T...>, element.type_id());
}

/// Narrowing without a test (the caller has made it).
template <class T>
[[nodiscard]] T* unchecked_as(Element* element) noexcept {
    if constexpr (ClassInfo<T>::is_mixin)
        return dynamic_cast<T*>(element);
    else
        return static_cast<T*>(element);
}
template <class T>
[[nodiscard]] const T* unchecked_as(const Element* element) noexcept {
    if constexpr (ClassInfo<T>::is_mixin)
        return dynamic_cast<const T*>(element);
    else
        return static_cast<const T*>(element);
}

/// The element as T when it is one, else null.
template <class T>
[[nodiscard]] T* as(Element* element) noexcept {
    return is<T>(element) ? unchecked_as<T>(element) : nullptr;
}
template <class T>
[[nodiscard]] const T* as(const Element* element) noexcept {
    return is<T>(element) ? unchecked_as<T>(element) : nullptr;
}

/// The asserting cast: a failed test is a contract failure.
template <class T>
T& cast(Element& element) {
    if (!is<T>(element)) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Postcondition failed: is<T>()", std::source_location::current(),
                                                "Cannot cast {} to {}", kind_name(element.type_id()),
                                                ClassInfo<T>::name);
    return *unchecked_as<T>(&element);
}
template <class T>
const T& cast(const Element& element) {
    return cast<T>(const_cast<Element&>(element));
}

/// The related element of a relationship held in an owned slot, as T.
template <class T>
[[nodiscard]] T* related_as(Element* relationship) noexcept {
    if (relationship == nullptr) return nullptr;
    return as<T>(static_cast<Relationship*>(relationship)->related_element());
}

/// A reference to an element that remembers the generation of the slot it
/// pointed into. Debug builds check it on every access, so a reference kept
/// across a release and the reuse of the slot by a new element is caught
/// instead of silently reaching the new element.
template <class T>
class ElementRef {
public:
    ElementRef() = default;
    ElementRef(T& element) noexcept  // NOLINT(google-explicit-constructor)
        : ptr_(&element), generation_(static_cast<const Element&>(element).generation()) {}

    /// True when the slot has been given to another element since.
    [[nodiscard]] bool is_stale() const noexcept {
        return ptr_ != nullptr && static_cast<const Element*>(ptr_)->generation() != generation_;
    }
    [[nodiscard]] bool has_value() const noexcept { return ptr_ != nullptr; }
    explicit operator bool() const noexcept { return has_value(); }

    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    T* get() const {
#ifndef NDEBUG
        if (is_stale()) [[unlikely]]
            ::radude::contract_failure_with_message("Precondition failed: !is_stale()", std::source_location::current(),
                                     "Stale element reference: its slot holds another element now");
#endif
        return ptr_;
    }

    friend bool operator==(const ElementRef& a, const ElementRef& b) noexcept {
        return a.ptr_ == b.ptr_ && a.generation_ == b.generation_;
    }

private:
    T* ptr_ = nullptr;
    std::uint32_t generation_ = 0;
};

}  // namespace radude::sysml

/// "[n]" for a single value, "[a..b]" with the inclusive upper value, "[a..*]" unbounded.
template <>
struct fmt::formatter<radude::sysml::IntegerRange> : fmt::formatter<std::string_view> {
    auto format(const radude::sysml::IntegerRange& r, fmt::format_context& ctx) const {
        std::int64_t lower = r.lower();
        if (!r.bounded()) return fmt::format_to(ctx.out(), "[{}..*]", lower);
        std::int64_t upper = r.upper_field();
        std::int64_t next = lower == INT64_MAX ? INT64_MAX : lower + 1;
        if (upper == next) return fmt::format_to(ctx.out(), "[{}]", lower);
        return fmt::format_to(ctx.out(), "[{}..{}]", lower, upper == INT64_MIN ? INT64_MIN : upper - 1);
    }
};

template <>
struct fmt::formatter<radude::sysml::Types> : fmt::formatter<std::string_view> {
    auto format(radude::sysml::Types kind, fmt::format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(radude::sysml::kind_name(kind), ctx);
    }
};
