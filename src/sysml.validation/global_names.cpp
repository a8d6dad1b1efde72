// The rule that reports top-level names declared by more than one document
// of a build, read from the build's index of top-level names.

#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/basic_parser/static_index.hpp>
#include <radude/sysml.model/members.hpp>
#include <radude/sysml.sema/stages.hpp>

#include <fmt/format.h>

namespace radude::sysml::rules {

RuleDescriptor GlobalNamespaceDistinguishability::descriptor() {
    return make_descriptor("global-namespace-distinguishability", documentation("global-namespace-distinguishability"));
}

void GlobalNamespaceDistinguishability::check(const GeneratedDocument& document, RuleContext& context) const {
    const auto data = context.erased_data();
    if (!data.holds<ValidationData>() || !data.get<ValidationData>().static_index) return;
    const StaticIndex& index = *data.get<ValidationData>().static_index;
    const Namespace* root = document.root();
    if (root == nullptr) return;
    // The names of the root's memberships, name then short name; each is
    // reported at the first element of this document that declares it.
    std::vector<std::pair<StringID, const Element*>> names;
    const auto& owned = root->owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        const auto* membership = as<Membership>(owned.relationships()[i]);
        if (membership == nullptr) continue;
        const Element* reported = membership->type_id() == Types::Membership
                                      ? static_cast<const Element*>(membership)
                                      : membership->member_element();
        if (reported == nullptr) continue;
        if (auto name = member_name(*membership)) names.emplace_back(*name, reported);
        if (auto short_name = member_short_name(*membership)) names.emplace_back(*short_name, reported);
    }
    for (const auto& [name, element] : names) {
        const Element* first = element;
        for (const auto& [other, declared] : names) {
            if (other == name) {
                first = declared;
                break;
            }
        }
        std::vector<DiagnosticRelatedInformation> notes;
        index.visit(name, [&](const IndexedSymbol& symbol) {
            if (symbol.node == nullptr || &symbol.node->document() == &document) return;
            const auto& declared = static_cast<const Element&>(*symbol.node);
            DiagnosticRelatedInformation info;
            info.uri = declared.document().url();
            info.segment = declared_name_range(declared, name);
            info.message = fmt::format("{} previously declared here", name.view());
            info.related_document = &declared.document();
            notes.push_back(std::move(info));
        });
        for (auto& note : notes) {
            DiagnosticArgs args;
            args.segment = declared_name_range(*first, name);
            args.severity = severity;
            args.related_information.push_back(std::move(note));
            context.report(std::move(args), "'{}' shadows previously declared element in the global scope",
                           name.view());
        }
    }
}

}  // namespace radude::sysml::rules
