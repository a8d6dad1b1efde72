// Conjugated port definitions: a port definition has one conjugate, which
// belongs to it and conjugates it. The textual notation never writes them;
// these rules guard models built or changed by other means.

#include "documentation.hpp"
#include "report.hpp"
#include "rules.hpp"

#include <radude/sysml.model/derived_properties.hpp>

namespace radude::sysml::rules {

RuleDescriptor ConjugatedPortDefinitionConjugatedPortDefinitionIsEmpty::descriptor() {
    return make_descriptor("conjugated-port-definition-conjugated-port-definition-is-empty",
                           documentation("conjugated-port-definition-conjugated-port-definition-is-empty"));
}

void ConjugatedPortDefinitionConjugatedPortDefinitionIsEmpty::check(const ConjugatedPortDefinition& definition,
                                                                     RuleContext& context) const {
    const auto& owned = definition.owned_relationship_list();
    for (std::uint32_t i = 0; i < owned.size(); ++i) {
        if (!is<OwningMembership>(owned.relationships()[i])) continue;
        const Element* element = owned.elements()[i];
        if (element == nullptr || element->type_id() != Types::ConjugatedPortDefinition) continue;
        context.report(at_node(definition), "A conjugated port definition must not have a conjugated port definition");
        return;
    }
}

RuleDescriptor ConjugatedPortDefinitionOriginalPortDefinition::descriptor() {
    return make_descriptor("conjugated-port-definition-original-port-definition",
                           documentation("conjugated-port-definition-original-port-definition"));
}

void ConjugatedPortDefinitionOriginalPortDefinition::check(const ConjugatedPortDefinition& definition,
                                                            RuleContext& context) const {
    const PortDefinition* owner = original_port_definition(definition);
    const Element* conjugated = nullptr;
    if (const PortConjugation* conjugator = owned_port_conjugator(definition)) {
        const auto& heritage = definition.heritage();
        for (std::uint32_t i = 0; i < heritage.size(); ++i) {
            if (heritage.relationships()[i] != conjugator) continue;
            const Element* original = heritage.elements()[i];
            if (original != nullptr && is<PortDefinition>(*original)) conjugated = original;
            break;
        }
    }
    if (conjugated == owner) return;
    context.report(at_node(definition), "A conjugated port definition must be owned by its original port definition");
}

}  // namespace radude::sysml::rules
