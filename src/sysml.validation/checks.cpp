#include "checks.hpp"

#include <fmt/format.h>

namespace radude::sysml::rules {

const Element* report_duplicate_relationships(const GenericRelatedElements& list, RuleContext& context,
                                              std::string_view message, std::string_view noun,
                                              const RuleKinds& kinds, const Element* first) {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        if (!kinds.test(static_cast<std::size_t>(list.relationship_types()[i]))) continue;
        const Element* relationship = list.relationships()[i];
        if (relationship == nullptr) continue;
        if (first == nullptr) {
            first = relationship;
            continue;
        }
        DiagnosticArgs args = at_node(*relationship);
        args.related_information.push_back(note_at(*first, fmt::format("First {} declared here", noun)));
        context.report(std::move(args), "{}", message);
    }
    return first;
}

const Element* owner_of(const Element& element) noexcept {
    if (const Element* owner = element.owner_link()) return owner;
    const Element* parent = element.parent();
    if (parent == nullptr || is<Relationship>(element)) return parent;
    if (is<Relationship>(*parent)) return parent->parent();
    return parent;
}

void check_owning_type(const Element& element, const RuleKinds& owner_kinds, RuleContext& context,
                       std::string_view message) {
    const Element* owner = owner_of(element);
    if (owner == nullptr) return;
    if (owner_kinds.test(static_cast<std::size_t>(owner->type_id()))) return;
    context.report(at_node(element), "{}", message);
}

}  // namespace radude::sysml::rules
