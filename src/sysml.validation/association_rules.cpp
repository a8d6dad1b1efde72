// Rules on the ends of associations and connectors: binary links have two
// ends, concrete ones relate at least two things, and every owned end of an
// association has one type.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <radude/sysml.model/derived_properties.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <vector>

namespace radude::sysml::rules {

namespace {

constexpr std::array<std::string_view, 2> binary_link_name{"Links", "BinaryLink"};

// These rules read the specializations and typings that resolution implies
// (of `Links::BinaryLink`, of the library's links and their ends); before it
// has run a model has none of them, and nothing can be said yet.
bool resolved(const Element& element) noexcept { return element.sema_state() >= SemaState::Resolved; }

const RuleKinds& association_or_connector_kinds() {
    static const RuleKinds kinds = kinds_of<Association>() | kinds_of<Connector>() | kinds_of<ConnectorAsUsage>() |
                                   kinds_of<ConnectionDefinition>() | kinds_of<AllocationDefinition>() |
                                   kinds_of<InterfaceDefinition>() | kinds_of<FlowDefinition>();
    return kinds;
}

// The ends a connector declares ahead of its body; 0 for other kinds.
std::size_t declared_end_count(const Type& type) {
    if (const auto* connector = as<Connector>(&type)) return connector->declared_ends().size();
    if (const auto* usage = as<ConnectorAsUsage>(&type)) {
        const auto& ends = usage->declared_ends();
        // A flow usage's list may hold its messages instead of ends.
        if (ends.size() == 0 || ends.relationship_types()[0] != Types::EndFeatureMembership) return 0;
        return ends.size();
    }
    return 0;
}

// The end features among the type's owned members, in declaration order.
std::vector<const Feature*> owned_ends(const Type& type) {
    std::vector<const Feature*> ends;
    const auto& members = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < members.size(); ++i) {
        if (!is<Membership>(members.relationships()[i])) continue;
        const auto* feature = as<Feature>(members.elements()[i]);
        if (feature != nullptr && feature->is_end()) ends.push_back(feature);
    }
    return ends;
}

bool has_at_least_two_ends(const Type& type) {
    std::size_t count = declared_end_count(type);
    if (count >= 2) return true;
    const auto& members = type.owned_relationship_list();
    for (std::uint32_t i = 0; i < members.size(); ++i) {
        const auto* feature = as<Feature>(members.elements()[i]);
        if (feature != nullptr && feature->is_end() && ++count >= 2) return true;
    }
    return false;
}

void check_binary_ends(const Type& type, RuleContext& context, std::string_view message, bool fewer_allowed) {
    const auto ends = owned_ends(type);
    DiagnosticArgs args = at_node(type);
    for (std::size_t i = 2; i < ends.size(); ++i)
        args.related_information.push_back(note_at(*ends[i], "Extraneous end declared here"));
    if (args.related_information.empty() && (fewer_allowed || ends.size() >= 2)) return;
    context.report(std::move(args), "{}", message);
}

void check_binary_specialization(const Type& type, RuleContext& context, std::string_view message) {
    if (is_binary(type)) return;
    if (specializes(type, std::span<const std::string_view>(binary_link_name)))
        check_binary_ends(type, context, message, true);
}

void check_related_types(const Type& type, RuleContext& context, std::string_view message) {
    if (!resolved(type) || is_abstract(type) || has_at_least_two_ends(type)) return;
    auto stream = heritage_stream(type, HeritageOptions{true, true, true});
    while (auto general = stream.next()) {
        const Type* target = general->target != nullptr ? as<Type>(general->target) : nullptr;
        if (target == nullptr) continue;
        if (association_or_connector_kinds().test(static_cast<std::size_t>(target->type_id())) &&
            !is_abstract(*target))
            return;
        if (has_at_least_two_ends(*target)) return;
    }
    context.report(at_node(type), "{}", message);
}

}  // namespace

RuleDescriptor AssociationBinarySpecialization::descriptor() {
    return make_descriptor("association-binary-specialization", documentation("association-binary-specialization"));
}

void AssociationBinarySpecialization::check(const Type& type, RuleContext& context) const {
    check_binary_specialization(type, context, "Binary association cannot have more than two ends");
}

RuleDescriptor AssociationEndTypes::descriptor() {
    return make_descriptor("association-end-types", documentation("association-end-types"));
}

void AssociationEndTypes::check(const Type& type, RuleContext& context) const {
    if (!resolved(type)) return;
    for (const Feature* end : owned_ends(type)) {
        std::vector<const Type*> types;
        auto stream = heritage_stream(*end, HeritageOptions{true, true, true});
        while (const Type* typed = first_typing(stream)) types.push_back(typed);
        if (types.size() == 1) continue;
        DiagnosticArgs args = at_node(*end);
        if (!types.empty()) {
            const auto specific = most_specific_types(types);
            if (specific.size() == 1) continue;
            for (const Type* t : specific)
                args.related_information.push_back(note_at_name(*t, fmt::format("Is typed by {}", qualified_name(*t))));
        }
        context.report(std::move(args), "An owned Association end feature must have exactly one type");
    }
}

RuleDescriptor AssociationRelatedTypes::descriptor() {
    return make_descriptor("association-related-types", documentation("association-related-types"));
}

void AssociationRelatedTypes::check(const Type& type, RuleContext& context) const {
    check_related_types(type, context, "A concrete association must have at least two related elements");
}

RuleDescriptor BindingConnectorIsBinary::descriptor() {
    return make_descriptor("binding-connector-is-binary", documentation("binding-connector-is-binary"));
}

void BindingConnectorIsBinary::check(const Type& connector, RuleContext& context) const {
    if (is_binary(connector)) return;
    check_binary_ends(connector, context, "Binding connector must be binary", false);
}

RuleDescriptor ConnectorBinarySpecialization::descriptor() {
    return make_descriptor("connector-binary-specialization", documentation("connector-binary-specialization"));
}

void ConnectorBinarySpecialization::check(const Type& type, RuleContext& context) const {
    check_binary_specialization(type, context, "Binary connector cannot have more than two ends");
}

RuleDescriptor ConnectorRelatedFeatures::descriptor() {
    return make_descriptor("connector-related-features", documentation("connector-related-features"));
}

void ConnectorRelatedFeatures::check(const Type& type, RuleContext& context) const {
    check_related_types(type, context, "A concrete connector must have at least two related elements");
}

RuleKinds AssociationBinarySpecialization::kinds() {
    return kinds_of<Association>() | kinds_of<ConnectionDefinition>() | kinds_of<FlowDefinition>();
}

RuleKinds ConnectorBinarySpecialization::kinds() { return kinds_of<Connector>() | kinds_of<ConnectorAsUsage>(); }

RuleKinds BindingConnectorIsBinary::kinds() { return kinds_of<BindingConnector>() | kinds_of<BindingConnectorAsUsage>(); }

}  // namespace radude::sysml::rules
