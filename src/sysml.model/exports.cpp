// The names a document exports.

#include "radude/sysml.model/exports.hpp"

#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/members.hpp"
#include "radude/sysml.model/name_index.hpp"

namespace radude::sysml {

std::size_t collect_exports(GeneratedDocument& document) {
    document.clear_exported();
    Namespace* root = document.root();
    if (root == nullptr) return 0;
    if (const NameIndex* index = root->name_index()) {
        index->for_each([&](const StringID& name, Membership& membership) {
            if (visibility(membership) == VisibilityKind::Public) document.add_exported(name, membership);
        });
    }
    return document.exported_elements().size();
}

}  // namespace radude::sysml
