// The global name index and the rule that reports top-level names declared
// by more than one document.

#include "radude/sysml.validation/global_names.hpp"

#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/members.hpp>

#include <fmt/format.h>

#include <mutex>

namespace radude::sysml {

namespace {

// Calls `f(name, reported element)` for the names of the root's memberships:
// name then short name; an alias membership stands for itself.
template <class F>
void for_each_top_level_name(const GeneratedDocument& document, F&& f) {
    const Namespace* root = document.root();
    if (root == nullptr) return;
    const auto& owned = root->owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const auto* membership = as<Membership>(owned.relationships()[i]);
        if (membership == nullptr) continue;
        const Element* reported = membership->type_id() == Types::Membership
                                      ? static_cast<const Element*>(membership)
                                      : membership->member_element();
        if (reported == nullptr) continue;
        if (auto name = member_name(*membership)) f(*name, *reported);
        if (auto short_name = member_short_name(*membership)) f(*short_name, *reported);
    }
}

}  // namespace

void GlobalNameIndex::index(const BasicDocument& document) {
    std::unique_lock lock(mutex_);
    remove_locked(document);
    if (document.model_type() != typeid(SysMLTraits)) return;
    for_each_top_level_name(static_cast<const GeneratedDocument&>(document),
                            [&](const StringID& name, const Element& element) {
                                names_[name].push_back(
                                    {&document, document.url(), rules::declared_name_range(element, name)});
                            });
}

void GlobalNameIndex::remove(const BasicDocument& document) {
    std::unique_lock lock(mutex_);
    remove_locked(document);
}

void GlobalNameIndex::remove_locked(const BasicDocument& document) {
    for (auto it = names_.begin(); it != names_.end();) {
        std::erase_if(it->second, [&](const GlobalNameEntry& entry) { return entry.document == &document; });
        it = it->second.empty() ? names_.erase(it) : std::next(it);
    }
}

void GlobalNameIndex::visit(const StringID& name, const std::function<void(const GlobalNameEntry&)>& f) const {
    std::shared_lock lock(mutex_);
    auto it = names_.find(name);
    if (it == names_.end()) return;
    for (const auto& entry : it->second) f(entry);
}

namespace rules {

RuleDescriptor GlobalNamespaceDistinguishability::descriptor() {
    return make_descriptor("global-namespace-distinguishability", documentation("global-namespace-distinguishability"));
}

void GlobalNamespaceDistinguishability::check(const GeneratedDocument& document, RuleContext& context) const {
    const auto data = context.erased_data();
    if (!data.holds<ValidationData>() || data.get<ValidationData>().global_names == nullptr) return;
    const GlobalNameIndex& index = *data.get<ValidationData>().global_names;
    // Each occurrence of a name is reported at the first element that declares it.
    std::vector<std::pair<StringID, const Element*>> names;
    for_each_top_level_name(document, [&](const StringID& name, const Element& element) {
        names.emplace_back(name, &element);
    });
    for (const auto& [name, element] : names) {
        const Element* first = element;
        for (const auto& [other, declared] : names) {
            if (other == name) {
                first = declared;
                break;
            }
        }
        std::vector<GlobalNameEntry> others;
        index.visit(name, [&](const GlobalNameEntry& entry) {
            if (entry.document != &document) others.push_back(entry);
        });
        for (const auto& entry : others) {
            DiagnosticArgs args;
            args.segment = declared_name_range(*first, name);
            args.severity = severity;
            DiagnosticRelatedInformation info;
            info.uri = entry.url;
            info.segment = entry.name_range;
            info.message = fmt::format("{} previously declared here", name.view());
            args.related_information.push_back(std::move(info));
            context.report(std::move(args), "'{}' shadows previously declared element in the global scope",
                           name.view());
        }
    }
}

}  // namespace rules

}  // namespace radude::sysml
