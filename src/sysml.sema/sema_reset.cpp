// Reverting a document's resolved references.

#include "radude/sysml.sema/sema_reset.hpp"

#include "radude/sysml.sema/implicit_specializations.hpp"

#include <radude/sysml.model/redefinition_map.hpp>
#include <radude/sysml.model/references.hpp>

#include <vector>

namespace radude::sysml {

void sema_reset(GeneratedDocument& document) {
    if (auto* tables = document.parse_result()) {
        for (auto& entry : tables->references) {
            if (entry.link_state != 1 || entry.target == nullptr || entry.scope == nullptr) continue;
            auto& owner = *static_cast<Element*>(entry.scope);
            auto& target = *static_cast<Element*>(entry.target);
            if (auto* membership = as<Membership>(&owner)) {
                reset_reference_on(*membership, target);
                if (auto* expression = as<Expression>(membership->parent());
                    expression != nullptr && !is<OwningMembership>(*membership))
                    expression->clear_result_typing();
            } else if (auto* relationship = as<Relationship>(&owner)) {
                reset_reference(*relationship, target);
            }
        }
    }
    document.release_parse_links();
    remove_implied_relationships(document);
    // Names taken from redefined features, and the records of redefined
    // names, came from analysis.
    std::vector<Type*> types;
    document.for_each_of_subtype(Types::Type, [&](Element& e) { types.push_back(static_cast<Type*>(&e)); });
    for (Type* type : types) {
        if (!type->declared_name() && type->name()) type->set_name(std::optional<StringID>{});
        if (!type->declared_short_name() && type->short_name()) type->set_short_name(std::optional<StringID>{});
        if (type->redefined_names() != nullptr) type->redefined_names_mut().clear();
        if (auto* range = as<MultiplicityRange>(type)) range->clear_cached_bounds();
        // A flag fixed by the expression's kind stays.
        if (auto* expression = as<Expression>(type)) expression->set_is_model_level_evaluable(false);
    }
    // Every element starts analysis afresh.
    document.for_each_of_subtype(Types::Element, [](Element& e) { e.set_sema_state(SemaState::None); });
}

}  // namespace radude::sysml
