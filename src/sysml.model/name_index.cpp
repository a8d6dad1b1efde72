// The name index of namespaces and its maintenance.

#include "radude/sysml.model/name_index.hpp"

#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/members.hpp"

namespace radude::sysml {

namespace {
std::optional<StringID> non_empty(const StringID& name) {
    if (name.view().empty()) return std::nullopt;
    return name;
}
}  // namespace

Membership* NameIndex::find(const StringID& name) const noexcept {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second;
}

bool NameIndex::insert(const StringID& name, Membership& membership) {
    return map_.emplace(name, &membership).second;
}

void NameIndex::erase(const StringID& name, const Membership& membership) noexcept {
    auto it = map_.find(name);
    if (it != map_.end() && it->second == &membership) map_.erase(it);
}

NameIndex& NameIndexSlot::ensure() {
    if (index_ == nullptr) index_ = new NameIndex();
    return *index_;
}

void NameIndexSlot::release() noexcept {
    delete index_;
    index_ = nullptr;
}

void index_membership(Namespace& ns, Relationship& relationship) {
    auto* membership = as<Membership>(&relationship);
    if (membership == nullptr) return;
    if (auto name = member_name(*membership)) ns.ensure_name_index().insert(*name, *membership);
    if (auto short_name = member_short_name(*membership)) ns.ensure_name_index().insert(*short_name, *membership);
}

void unindex_membership(Namespace& ns, Relationship& relationship) {
    auto* membership = as<Membership>(&relationship);
    NameIndex* index = ns.mutable_name_index();
    if (membership == nullptr || index == nullptr) return;
    if (auto name = member_name(*membership)) index->erase(*name, *membership);
    if (auto short_name = member_short_name(*membership)) index->erase(*short_name, *membership);
}

void rename_membership(Namespace& ns, Membership& membership, std::optional<StringID> old_name,
                       std::optional<StringID> new_name) {
    NameIndex& index = ns.ensure_name_index();
    if (old_name) index.erase(*old_name, membership);
    if (new_name) index.insert(*new_name, membership);
}

void Namespace::on_relationship_added(Relationship& relationship, Element*) {
    index_membership(*this, relationship);
}

void Namespace::on_relationship_removed(Relationship& relationship, Element*) {
    unindex_membership(*this, relationship);
}

void detail::handle_name_change(Element& element, const StringID& old_name, const StringID& new_name) {
    auto* ns = as<Namespace>(element.owner_link());
    if (ns == nullptr) return;
    Membership* membership = as<OwningMembership>(element.parent());
    if (membership == nullptr) membership = as<Membership>(&element);
    if (membership == nullptr) return;
    rename_membership(*ns, *membership, non_empty(old_name), non_empty(new_name));
}

}  // namespace radude::sysml
