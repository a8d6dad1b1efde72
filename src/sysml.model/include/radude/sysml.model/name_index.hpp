#pragma once
// The name index of a namespace: member name to the membership that
// introduced it, so that name resolution finds a member with one hash probe
// on interned names instead of scanning the children. The first membership
// indexed under a name keeps it; the index is created with the first
// indexed name.

#include <radude/core/string_id.hpp>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstddef>
#include <optional>

namespace radude::sysml {

class Membership;
class Namespace;
class Relationship;

class NameIndex {
public:
    [[nodiscard]] Membership* find(const StringID& name) const noexcept;
    /// Inserts unless the name is already a key; true when inserted.
    bool insert(const StringID& name, Membership& membership);
    /// Erases the entry when it maps to this membership.
    void erase(const StringID& name, const Membership& membership) noexcept;
    [[nodiscard]] std::size_t size() const noexcept { return map_.size(); }
    /// Calls `f(name, membership)` for every entry, in storage order.
    template <class F>
    void for_each(F&& f) const {
        for (const auto& [name, membership] : map_) f(name, *membership);
    }

private:
    boost::unordered_flat_map<StringID, Membership*, std::hash<StringID>> map_;
};

/// The index field of a namespace: none until first needed, released when
/// the namespace is reset or destroyed.
class NameIndexSlot {
public:
    NameIndexSlot() = default;
    NameIndexSlot(const NameIndexSlot&) = delete;
    NameIndexSlot& operator=(const NameIndexSlot&) = delete;
    ~NameIndexSlot() { release(); }

    [[nodiscard]] NameIndex* get() const noexcept { return index_; }
    NameIndex& ensure();
    void release() noexcept;

private:
    NameIndex* index_ = nullptr;
};

/// Indexes a membership added to a namespace under its member name and short name.
void index_membership(Namespace& ns, Relationship& relationship);
/// Removes a membership's entries from its namespace's index.
void unindex_membership(Namespace& ns, Relationship& relationship);
/// Moves a membership's entry from the old name to the new one.
void rename_membership(Namespace& ns, Membership& membership, std::optional<StringID> old_name,
                       std::optional<StringID> new_name);

}  // namespace radude::sysml
