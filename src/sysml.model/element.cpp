#include "radude/sysml.model/element.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/element_id.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <radude/basic_parser/reference_link.hpp>

#include <thread>

namespace radude::sysml {

namespace {

class IdLock {
public:
    explicit IdLock(std::atomic<std::uint32_t>& lock) noexcept : lock_(lock) {
        while (lock_.exchange(1, std::memory_order_acquire) != 0)
            while (lock_.load(std::memory_order_relaxed) != 0) std::this_thread::yield();
    }
    ~IdLock() { lock_.store(0, std::memory_order_release); }

private:
    std::atomic<std::uint32_t>& lock_;
};

constexpr ElementId zero_id{};
}  // namespace

const StringID& empty_name() noexcept {
    static const StringID empty{std::string_view()};
    return empty;
}

Element::Element(GeneratedDocument& document, Types kind) noexcept
    : AstNode(document, kind), name_(empty_name()), short_name_(empty_name()) {
    BasicAstNode::flags() = header::initial;
}

GeneratedDocument& Element::document_ref() const noexcept { return static_cast<GeneratedDocument&>(document()); }

Element::~Element() = default;

void Element::reset() {
    BasicAstNode::flags() = header::initial;
    set_header(header::released, 1);
    owner_ = nullptr;
    name_ = empty_name();
    short_name_ = empty_name();
}

void Element::on_parent_changed(Element*, Element*) {}
void Element::on_owner_changed(Element*, Element*, Element*, Element*) {}
void Element::on_relationship_added(Relationship&, Element*) {}
void Element::on_relationship_removed(Relationship&, Element*) {}
void Element::on_name_changed(int, StringID, StringID) {}
void Element::do_update_reference_link(Element&, const ReferenceDetails&, std::optional<ReferenceLink>) {}
namespace {
/// Whether the relationship being told of a link took the offered word.
thread_local bool offered_link_taken = false;
}  // namespace

void detail::note_offered_link_taken() noexcept { offered_link_taken = true; }

void Element::do_update_reference_link(radude::BasicAstNode& node, radude::ReferenceMetadata metadata,
                                       std::optional<ReferenceLink> link) {
    const bool outer = std::exchange(offered_link_taken, false);
    do_update_reference_link(static_cast<Element&>(node), ReferenceDetails::from(metadata), link);
    // A back-link that arrives after its end was pointed elsewhere has no
    // end to hold it: it goes back to the target's document, which then
    // drops its record, its count and its hold on this document.
    if (link && link->is_back_linked() && !offered_link_taken) {
        ReferenceLink none;
        radude::update_link_word(*this, node, none, *link);
    }
    offered_link_taken = outer;
}
GenericRelatedElements* Element::list_holding(const Element&) noexcept { return nullptr; }

void Element::revive() noexcept {
    set_header(header::released, 0);
    IdLock lock(id_lock_);
    id_ = zero_id;
}

void Element::take_ownership(Element& parent, Element& child, Element* owner) {
    if (!parent.is_alive()) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: detail::RelatedElements::check_valid_owner(parent)", std::source_location::current(),
                                 "Invalid owner - must be alive!");
    if (child.parent() != nullptr && child.parent() != &parent) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: child.parent().is_none() || child.parent() == parent", std::source_location::current(),
                                 "Cannot steal ownership!");
    if (&child.document_ref() != &parent.document_ref()) [[unlikely]]
        ::radude::contract_failure_with_message("Precondition failed: &child.document_ref() == &parent.document_ref()", std::source_location::current(),
                                 "Can only own elements in the same document!");
    if (!child.is_alive()) child.document_ref().vreuse(child);
    if (child.parent() == &parent) return;
    Element* old_parent = child.parent();
    child.set_parent(&parent);
    child.on_parent_changed(old_parent, &parent);
    Element* new_owner = owner;
    if (new_owner == nullptr)
        new_owner = (is<OwningMembership>(parent) || is<Annotation>(parent)) ? parent.parent() : &parent;
    if (new_owner != child.owner_) {
        Element* old_owner = child.owner_;
        child.owner_ = new_owner;
        child.on_owner_changed(old_parent, &parent, old_owner, new_owner);
    }
}

std::optional<StringID> Element::name() const noexcept {
    return name_.view().empty() ? std::nullopt : std::optional<StringID>(name_);
}
std::optional<StringID> Element::short_name() const noexcept {
    return short_name_.view().empty() ? std::nullopt : std::optional<StringID>(short_name_);
}
std::optional<StringID> Element::declared_name() const noexcept {
    return get_header(header::name_declared) ? name() : std::nullopt;
}
std::optional<StringID> Element::declared_short_name() const noexcept {
    return get_header(header::short_name_declared) ? short_name() : std::nullopt;
}
void Element::set_declared_name(StringID value) {
    set_header(header::name_declared, value.view().empty() ? 0 : 1);
    set_name(value);
}
void Element::set_declared_short_name(StringID value) {
    set_header(header::short_name_declared, value.view().empty() ? 0 : 1);
    set_short_name(value);
}
void Element::set_name(StringID value) {
    if (value == name_) return;
    StringID old = name_;
    name_ = value;
    detail::handle_name_change(*this, old, value);
    on_name_changed(1, old, value);
}
void Element::set_short_name(StringID value) {
    if (value == short_name_) return;
    StringID old = short_name_;
    short_name_ = value;
    detail::handle_name_change(*this, old, value);
    on_name_changed(0, old, value);
}

ElementId Element::element_id() const {
    ElementId copy;
    {
        IdLock lock(id_lock_);
        copy = id_;
    }
    if (copy != zero_id) return copy;
    ElementId computed = compute_element_id(*this);
    IdLock lock(id_lock_);
    if (id_ == zero_id) id_ = computed;
    return id_;
}

void Element::set_element_id(const ElementId& id) noexcept {
    IdLock lock(id_lock_);
    id_ = id;
}

bool Element::has_element_id() const noexcept {
    ElementId copy;
    {
        IdLock lock(id_lock_);
        copy = id_;
    }
    return copy != zero_id;
}

Namespace* Element::owning_namespace() const noexcept { return as<Namespace>(owner_); }

Relationship* Element::owning_relationship() const noexcept {
    if (type_id() == Types::Annotation) return nullptr;
    return as<Relationship>(parent());
}

Element* Element::owner() const noexcept {
    Relationship* rel = owning_relationship();
    return rel ? rel->owning_related_element() : nullptr;
}

OwningMembership* Element::owning_membership() const noexcept { return as<OwningMembership>(parent()); }

bool Element::is_library_element() const noexcept {
    for (const Element* e = this; e != nullptr; e = e->owner_)
        if (e->type_id() == Types::LibraryPackage) return true;
    return false;
}

namespace {
/// Matches the segments, last to first, against the element and its owning
/// namespaces; what remains must be a document root.
template <class Segment>
bool match_segments(const Element& element, std::span<const Segment> segments) noexcept {
    const Element* current = is<Namespace>(element) ? &element : nullptr;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (current == nullptr) return false;
        std::string_view segment{*it};
        if (current->name().value_or(empty_name()).view() != segment &&
            current->short_name().value_or(empty_name()).view() != segment)
            return false;
        current = is<Namespace>(current->owner_link()) ? current->owner_link() : nullptr;
    }
    return current != nullptr && current->parent() == nullptr;
}
}  // namespace

bool Element::matches_qualified_name(std::span<const std::string_view> segments) const noexcept {
    return match_segments(*this, segments);
}
bool Element::matches_qualified_name(std::span<const std::string> segments) const noexcept {
    return match_segments(*this, segments);
}
bool Element::matches_qualified_name(std::span<const StringID> segments) const noexcept {
    // Interned texts: equal handles are equal names.
    const Element* current = is<Namespace>(this) ? this : nullptr;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (current == nullptr) return false;
        if (current->name_ != *it && current->short_name_ != *it) return false;
        current = is<Namespace>(current->owner_) ? current->owner_ : nullptr;
    }
    return current != nullptr && current->parent() == nullptr;
}

Element* Relationship::owning_related_element() const noexcept { return parent(); }
Element* Relationship::related_element() const noexcept { return nullptr; }
void Relationship::set_related_element(Element&, ReferenceInfo, RelatedElementOptions) {}
void Relationship::reset_relationship(bool) {}
void Relationship::owned_related_element_added(Element&) {}
void Relationship::owned_related_element_removed(Element&) {}

RedefinitionMap& Type::redefinition_map() {
    if (redefinition_map_ == nullptr) redefinition_map_ = &document_ref().take_redefinition_map();
    return *redefinition_map_;
}

namespace detail {

void give_back_redefinition_map(Element& type, RedefinitionMap*& map) noexcept {
    if (RedefinitionMap* old = std::exchange(map, nullptr)) type.document_ref().give_back_redefinition_map(*old);
}

ReferenceLink link_reference(Element& holder, Element& target, std::uint64_t metadata) {
    return holder.document_ref().make_reference_link(holder, target, metadata);
}

void unlink_reference(Element& holder, Element* target, ReferenceLink& link) {
    if (target == nullptr) {
        // Nothing is held without a target; keep only what the word records.
        if (!link.is_none() && !link.is_detached()) link = ReferenceLink::detached(link.metadata().value_or(0));
        return;
    }
    radude::detach_link(*target, holder.document(), link);
}

void unlink_ends(Element& holder, EndList& list) {
    auto elements = list.elements();
    auto links = list.links();
    for (std::size_t i = 0; i < elements.size(); ++i) unlink_reference(holder, elements[i], links[i]);
}

void drop_type_reference(Element& holder, Type*& type) noexcept {
    Type* old = std::exchange(type, nullptr);
    if (old == nullptr || &old->document_ref() == &holder.document_ref()) return;
    GeneratedDocument& other = old->document_ref();
    if (other.dec_ref()) delete &other;
}

}  // namespace detail

}  // namespace radude::sysml
