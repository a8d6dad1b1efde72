#pragma once
// The names every indexed document declares at its top level, shared by a
// build: what the global-scope rule compares a document's names against.
// Entries keep the declaring document's identity, its address and the range
// of the declared name as values, so a lookup never reaches into a document
// that may be rebuilt or released meanwhile.

#include <radude/basic_parser/diagnostic.hpp>
#include <radude/basic_parser/document.hpp>
#include <radude/core/string_id.hpp>

#include <boost/url/url.hpp>

#include <functional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace radude::sysml {

struct GlobalNameEntry {
    /// The declaring document; compared, never dereferenced.
    const BasicDocument* document = nullptr;
    boost::urls::url url;
    DocumentSegment name_range;
};

class GlobalNameIndex {
public:
    /// Replaces the document's entries by the names of its root's memberships.
    void index(const BasicDocument& document);
    /// Drops the document's entries.
    void remove(const BasicDocument& document);
    /// Calls `f` with every entry of `name` under the shared lock.
    void visit(const StringID& name, const std::function<void(const GlobalNameEntry&)>& f) const;

private:
    void remove_locked(const BasicDocument& document);

    mutable std::shared_mutex mutex_;
    std::unordered_map<StringID, std::vector<GlobalNameEntry>, std::hash<StringID>> names_;
};

/// What the model languages' validation stage attaches to every rule run.
struct ValidationData {
    const GlobalNameIndex* global_names = nullptr;
};

}  // namespace radude::sysml
