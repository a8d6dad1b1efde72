// Textual references: a record in the document's reference table with its
// scope, expected kind, options and name segments, and the placeholder of the
// expected kind standing where the target will go. Also the explicit ends of
// standalone relationship declarations and of dependencies.
#include "radude/sysml.parser/model_builder.hpp"

#include "radude/sysml.parser/strings.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/placeholders.hpp>

namespace radude::sysml {
namespace {

/// The options word of a reference: a 32-bit index of all ones, then the
/// role byte (1 for targets) and a byte that is 1 in every reference the
/// builder makes; the top byte carries the global flag.
ReferenceMetadata reference_options(ReferenceRole role) {
    return {0xFFFFFFFFu, static_cast<std::uint16_t>(static_cast<unsigned>(role) | 1u << 8), 0};
}

constexpr std::uint8_t kGlobal = 1;

template <class T>
KindSet one_kind() {
    static const Types names[] = {ClassInfo<T>::kind};
    return {&ClassInfo<T>::row, names};
}

struct EndRule {
    bool target;
    Types expected;
    bool accepts_node;
};

/// Which end builder serves a relationship kind's `source` and `target`.
std::optional<EndRule> end_rule(Types kind, bool target) {
    auto rule = [&](Types source_expected, bool source_node, Types target_expected, bool target_node) {
        return target ? EndRule{true, target_expected, target_node} : EndRule{false, source_expected, source_node};
    };
    switch (kind) {
    case Types::Specialization: return rule(Types::Type, true, Types::Type, true);
    case Types::Subclassification: return rule(Types::Classifier, false, Types::Classifier, false);
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::ReferenceSubsetting:
    case Types::CrossSubsetting:
    case Types::FeatureInverting: return rule(Types::Feature, true, Types::Feature, true);
    case Types::FeatureTyping:
    case Types::ConjugatedPortTyping: return rule(Types::Feature, true, Types::Type, true);
    case Types::TypeFeaturing: return rule(Types::Feature, false, Types::Type, false);
    case Types::Conjugation:
    case Types::PortConjugation:
    case Types::Disjoining: return rule(Types::Type, true, Types::Type, true);
    default: return std::nullopt;
    }
}

KindSet expected_set(Types kind) {
    switch (kind) {
    case Types::Type: return one_kind<Type>();
    case Types::Classifier: return one_kind<Classifier>();
    default: return one_kind<Feature>();
    }
}

}  // namespace

std::pair<Element*, std::uint32_t> ModelBuilder::build_reference(Element* scope, const BuildChild& node,
                                                                 Types expected, ReferenceRole role,
                                                                 bool crossed_error) {
    auto& doc = document();
    Element& from = scope != nullptr ? *scope : static_cast<Element&>(placeholder_namespace_reference());
    const ReferenceID id = add_reference(from, node, static_cast<std::uint8_t>(expected), reference_options(role),
                                         crossed_error);
    bool global = false;
    for (const auto& child : children(node.node, scope)) {
        if (child.field && *child.field == language_->is_global) {
            global = true;
            continue;
        }
        // Segments keep invalid escapes as written, without a warning.
        add_reference_segment(id, parse_as_identifier(node_text(child.node), {}, 0), child.node);
    }
    if (global) doc.parse_result()->references[id.raw].detail.high |= kGlobal;
    return {&select_placeholder_reference(expected), id.raw};
}

void ModelBuilder::assign_reference_scope(std::uint32_t reference, Element& scope) {
    auto& entry = document().parse_result()->references.at(reference);
    entry.scope = &scope;
    entry.scope_kind = scope.type();
}

Element* ModelBuilder::build_end(Element& relationship, const BuildChild& node, bool target_end) {
    const auto rule = end_rule(relationship.type_id(), target_end);
    if (!rule) return nullptr;
    // Only a standalone declaration (a member of a namespace) has its ends
    // written as fields; an inline relationship got them when it was built.
    if (!is<OwningMembership>(relationship.parent())) return nullptr;
    auto type = node_kind(node.node, true);
    if (!type) return nullptr;
    auto& ends = static_cast<detail::TypeRelationship&>(relationship);
    const auto role = target_end ? ReferenceRole::Target : ReferenceRole::Source;
    if (type->affixed) {
        // The grammars write the ends of every relationship declaration as
        // plain type references; a reference to a more general class than
        // the end's is taken as a reference to the end's class.
        const bool more_general = is_subtype_kind(rule->expected, static_cast<Types>(type->type));
        if (!more_general && !check_kind_in(node.node, type->type, expected_set(rule->expected))) return nullptr;
        auto [placeholder, id] = build_reference(&relationship, node, rule->expected, role, false);
        ends.try_set(target_end, *placeholder, 1, id);
        return nullptr;
    }
    if (!rule->accepts_node) return nullptr;
    if (!check_kind_in(node.node, type->type, one_kind<Feature>())) return nullptr;
    Element& feature = make(Types::Feature);
    if (ends.set_owned_end(target_end, feature) == nullptr) return nullptr;
    push(&relationship, node, &feature);
    return &feature;
}

void ModelBuilder::build_dependency_end(Dependency& dependency, const BuildChild& node, bool supplier) {
    auto type = node_kind(node.node, true);
    if (!type) return;
    static const Types names[] = {Types::Element};
    if (!check_kind_in(node.node, type->type, {&ClassInfo<Element>::row, names})) return;
    if (!type->affixed) return;
    auto [placeholder, id] = build_reference(&dependency, node, Types::Element,
                                             supplier ? ReferenceRole::Target : ReferenceRole::Source, false);
    (supplier ? dependency.suppliers() : dependency.clients()).push_back(*placeholder, 1, id);
}

}  // namespace radude::sysml
