// Type and usage operations.

#include "radude/sysml.model/type_operations.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/heritage_stream.hpp"
#include "radude/sysml.model/membership_walk.hpp"

#include <boost/unordered/unordered_flat_set.hpp>

namespace radude::sysml {

bool is_abstract(const Type& type) noexcept {
    return type.get_header(header::declared_abstract) != 0 || type.get_header(header::is_variation) != 0;
}
bool is_abstract_explicitly(const Type& type) noexcept { return type.get_header(header::declared_abstract) != 0; }
void set_abstract(Type& type, bool value) noexcept { type.set_header(header::declared_abstract, value ? 1 : 0); }

bool is_sufficient(const Type& type) noexcept {
    switch (type.type_id()) {
    case Types::ConnectionDefinition:
    case Types::AllocationDefinition:
    case Types::InterfaceDefinition: return true;
    default: return is_sufficient_explicitly(type);
    }
}
bool is_sufficient_explicitly(const Type& type) noexcept { return type.get_header(header::is_sufficient) != 0; }
void set_sufficient(Type& type, bool value) noexcept { type.set_header(header::is_sufficient, value ? 1 : 0); }

Relationship* owned_conjugator(const Type& type) noexcept {
    const auto& heritage = type.heritage();
    auto kinds = heritage.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::Conjugation || kinds[i] == Types::PortConjugation) return heritage.relationship_at(i);
    return nullptr;
}
bool is_conjugated(const Type& type) noexcept { return owned_conjugator(type) != nullptr; }

Feature* multiplicity(const Type& type) noexcept {
    if (auto* range = as<MultiplicityRange>(type.multiplicity())) return range;
    if (type.document_ref().language() == std::string_view("sysml")) return nullptr;
    const auto& children = type.owned_relationship_list();
    auto kinds = children.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (!is_subtype_kind(kinds[i], Types::OwningMembership)) continue;
        if (auto* m = as<Multiplicity>(children.element_at(i))) return m;
    }
    return nullptr;
}

namespace {

std::vector<Feature*> directed(const Type& start, FeatureDirectionKind wanted) {
    // Follow conjugations, swapping the direction each time, until a type
    // without conjugation or one reached before (a cycle) is met.
    const Type* type = &start;
    int d = static_cast<int>(wanted);
    boost::unordered_flat_set<const Type*> reached{type};
    while (Relationship* conjugation = owned_conjugator(*type)) {
        Element* target = conjugation->related_element();
        if (auto* feature = as<Feature>(target); feature && feature->parent() == conjugation)
            target = const_cast<Feature*>(&feature_target(*feature));
        const auto* next = as<Type>(target);
        if (next == nullptr) break;
        type = next;
        d = 2 - d;
        if (!reached.insert(type).second) break;
    }
    std::vector<Feature*> out;
    MembershipWalkOptions options;
    options.inherited = WalkMode::OwnThenOther;
    // The context shows each feature once and hides redefined ones.
    ReferenceContext context;
    visit_memberships(*type, options, [&](Membership& membership, Element& element) {
        auto* feature = as<Feature>(&element);
        if (feature == nullptr || !is<FeatureMembership>(membership)) return false;
        auto dir = feature->direction();
        if (dir && (*dir == FeatureDirectionKind::Inout || static_cast<int>(*dir) == d)) out.push_back(feature);
        return false;
    }, &context);
    return out;
}

bool owned_by_type(const Usage& usage) noexcept { return usage.get_header(header::owned_by_feature_membership) != 0; }

}  // namespace

std::vector<Feature*> inputs(const Type& type) { return directed(type, FeatureDirectionKind::In); }
std::vector<Feature*> outputs(const Type& type) { return directed(type, FeatureDirectionKind::Out); }

bool may_time_vary(const Usage& usage) noexcept { return usage.get_header(header::declared_variable) != 0; }
void set_may_time_vary(Usage& usage, bool value) noexcept { usage.set_header(header::declared_variable, value ? 1 : 0); }
bool is_reference(const Usage& usage) noexcept { return !usage.is_composite(); }
bool is_reference_explicitly(const Usage& usage) noexcept { return usage.get_header(header::declared_composite) == 0; }
void set_reference(Usage& usage, bool value) noexcept { usage.set_header(header::declared_composite, value ? 0 : 1); }
bool is_variation(const Usage& usage) noexcept { return usage.get_header(header::is_variation) != 0; }
void set_variation(Usage& usage, bool value) noexcept { usage.set_header(header::is_variation, value ? 1 : 0); }
bool is_variant(const Usage& usage) noexcept { return usage.get_header(header::owned_by_variant) != 0; }

Definition* owning_definition(const Usage& usage) noexcept {
    return owned_by_type(usage) ? as<Definition>(usage.owner_link()) : nullptr;
}
Usage* owning_usage(const Usage& usage) noexcept {
    return owned_by_type(usage) ? as<Usage>(usage.owner_link()) : nullptr;
}

bool is_substate_usage(const StateUsage& state, bool is_parallel) noexcept {
    if (!state.is_composite()) return false;
    if (state.parent() != nullptr && state.parent()->type_id() == Types::StateSubactionMembership) return false;
    const Element* owner = state.owner_link();
    if (owner == nullptr || !is_any<StateUsage, StateDefinition>(*owner)) return false;
    return (owner->get_header(header::is_parallel) != 0) == is_parallel;
}

}  // namespace radude::sysml
