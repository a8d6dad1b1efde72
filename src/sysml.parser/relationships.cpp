// Relationship nodes and the fields that hold one member: a relationship is
// made with its target (a new element, or the placeholder of a reference),
// attached to a slot or list of its owner, and its node queued so that its
// remaining fields (names, visibility, prefixes) are built afterwards.
#include "radude/sysml.parser/model_builder.hpp"

#include "kind_sets.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/relationship_children.hpp>
#include <radude/sysml.model/related_elements.hpp>

namespace radude::sysml {

using detail::RelatedElements;

namespace {

std::optional<tree_sitter::Node> field_child(const tree_sitter::Node& node, tree_sitter::FieldId field) {
    auto child = node.child_by_field_id(field);
    if (!child || child->is_named()) return child;
    // The field's first child is a keyword token: look for a named one.
    tree_sitter::TreeCursor cursor(node);
    if (!cursor.goto_first_child()) return std::nullopt;
    do {
        if (cursor.current_field_id() == field && cursor.current_node().is_named()) return cursor.current_node();
    } while (cursor.goto_next_sibling());
    return std::nullopt;
}

ReferenceInfo reference_of(const FieldTarget& target) {
    return target.is_reference ? ReferenceInfo(target.reference_id) : std::nullopt;
}

RelatedElementOptions options_of(const FieldTarget& target) {
    return {static_cast<std::uint8_t>(target.is_reference ? 0 : 1), 1};
}

}  // namespace

FieldTarget ModelBuilder::build_mandatory_field(const tree_sitter::Node& node, tree_sitter::FieldId field,
                                                const KindSet& accepted, ReferenceRole role) {
    auto child = field_child(node, field);
    if (!child) {
        auto symbol = tables().language.symbol_name(node.symbol());
        auto name = tables().language.field_name_for_id(field);
        error(node, "internal-error", "{} is missing mandatory field '{}'", symbol ? *symbol : std::string_view("?"),
              name ? *name : std::string_view("?"));
        return {};
    }
    auto type = node_kind(*child, true);
    if (!type) return {};
    if (!check_kind_in(*child, type->type, accepted)) return {};
    const auto kind = static_cast<Types>(type->type);
    if (type->affixed) {
        auto [placeholder, id] = build_reference(nullptr, {*child, field}, kind, role, false);
        return {placeholder, id, true};
    }
    if (is_abstract_kind(kind)) {
        check_kind_in(*child, 255, accepted);
        return {};
    }
    Element& element = make(kind);
    push(nullptr, {*child, field}, &element);
    return {&element, 0, false};
}

RelationshipNode ModelBuilder::build_relationship_node(Element& owner, const BuildChild& node, const KindSet& accepted) {
    auto type = node_kind(node.node, true);
    if (!type) return {};
    if (!check_kind_in(node.node, type->type, accepted)) return {};
    const auto kind = static_cast<Types>(type->type);
    auto target = build_mandatory_field(node.node, language_->target, kind_sets::targets_of(kind), ReferenceRole::Target);
    if (target.element == nullptr) return {};
    auto& relationship = cast<Relationship>(make(kind));
    if (target.is_reference) assign_reference_scope(target.reference_id, relationship);
    queue_fields(owner, relationship, node.node, node.field);
    return {&relationship, target, true};
}

bool ModelBuilder::append(Element& owner, GenericRelatedElements& list, const RelationshipNode& built,
                          const tree_sitter::Node& node) {
    Relationship& relationship = *built.relationship;
    Element& target = *built.target.element;
    if (!is_valid_relationship_target(relationship.type_id(), target.type_id())) {
        error(node, "type-error", "Invalid type '{}', expected one of [{}]", kind_name(target.type_id()),
              fmt::join(relationship_target_types(relationship.type_id()), ", "));
        return false;
    }
    RelatedElements::push_back(owner, list, relationship, target, reference_of(built.target), options_of(built.target));
    return true;
}

Relationship* ModelBuilder::set_slot(Element& owner, Element*& slot, Types kind, const FieldTarget& target,
                                     const tree_sitter::Node& node) {
    if (!is_valid_relationship_target(kind, target.element->type_id())) {
        error(node, "type-error", "Invalid type '{}', expected one of [{}]", kind_name(target.element->type_id()),
              fmt::join(relationship_target_types(kind), ", "));
        return nullptr;
    }
    auto& relationship = cast<Relationship>(make(kind));
    if (auto* old = static_cast<Relationship*>(std::exchange(slot, nullptr)))
        RelatedElements::remove_relationship(owner, *old, old->related_element(), false, false);
    slot = &relationship;
    RelatedElements::link_related_element(owner, relationship, *target.element, reference_of(target),
                                          options_of(target));
    return &relationship;
}

Element* ModelBuilder::build_owned(Element& parent, const BuildChild& child, Types kind, const KindSet& member,
                                   Element*& slot) {
    if (!check_node_kind_is(child.node, kind)) return nullptr;
    auto target = build_mandatory_field(child.node, language_->target, member, ReferenceRole::Target);
    if (target.element == nullptr) return nullptr;
    Relationship* relationship = set_slot(parent, slot, kind, target, child.node);
    if (relationship == nullptr) return nullptr;
    if (target.is_reference) assign_reference_scope(target.reference_id, *relationship);
    queue_fields(parent, *relationship, child.node, child.field);
    return relationship;
}

Element* ModelBuilder::build_owned_in_list(Element& parent, const BuildChild& child, Types kind,
                                           const KindSet& member, GenericRelatedElements& list) {
    if (!check_node_kind_is(child.node, kind)) return nullptr;
    auto target = build_mandatory_field(child.node, language_->target, member, ReferenceRole::Target);
    if (target.element == nullptr) return nullptr;
    RelationshipNode built{&cast<Relationship>(make(kind)), target, true};
    if (!append(parent, list, built, child.node)) return nullptr;
    if (target.is_reference) assign_reference_scope(target.reference_id, *built.relationship);
    queue_fields(parent, *built.relationship, child.node, child.field);
    return built.relationship;
}

Element* ModelBuilder::build_prefix(Element& parent, const BuildChild& child) {
    if (auto* dependency = as<Dependency>(&parent)) {
        if (!check_node_kind_is(child.node, Types::Annotation)) return nullptr;
        auto source = build_mandatory_field(child.node, language_->source, kind_sets::metadata(), ReferenceRole::Source);
        if (source.element == nullptr) return nullptr;
        RelationshipNode built{&cast<Relationship>(make(Types::Annotation)), source, true};
        if (!append(parent, dependency->prefixes(), built, child.node)) return nullptr;
        if (source.is_reference) assign_reference_scope(source.reference_id, *built.relationship);
        queue_fields(parent, *built.relationship, child.node, child.field);
        return built.relationship;
    }
    return build_owned_in_list(parent, child, Types::OwningMembership, kind_sets::metadata(),
                               static_cast<Namespace&>(parent).prefixes());
}

Element* ModelBuilder::build_annotation(Element& annotating, const BuildChild& node, GenericRelatedElements& about) {
    if (!check_node_kind_is(node.node, Types::Annotation)) return nullptr;
    auto built = build_relationship_node(annotating, node, kind_sets::everything());
    if (!built.valid) return nullptr;
    if (!append(annotating, about, built, node.node)) return nullptr;
    return built.relationship;
}

Element* ModelBuilder::add_owned_annotation(FieldTarget& source, Relationship& relationship, const BuildChild& node) {
    if (source.element == nullptr) return nullptr;
    auto& annotation = cast<Annotation>(make(Types::Annotation));
    RelationshipChildren::of(relationship).push_annotation(annotation, source.element);
    source = {};
    queue_fields(relationship, annotation, node.node, node.field);
    return &annotation;
}

Element* ModelBuilder::build_owned_related_element(Relationship& relationship, const BuildChild& node) {
    auto type = node_kind(node.node, true);
    if (!type) return nullptr;
    const auto kind = static_cast<Types>(type->type);
    if (kind == Types::Annotation && !type->affixed) {
        auto source = build_mandatory_field(node.node, language_->source, kind_sets::annotating(), ReferenceRole::Source);
        if (source.is_reference) return nullptr;
        return add_owned_annotation(source, relationship, node);
    }
    if (!check_kind_in(node.node, type->type, kind_sets::relationship_children())) return nullptr;
    if (type->affixed || is_abstract_kind(kind) || !RelationshipChildren::check_element_type_is_valid(kind)) {
        check_kind_in(node.node, 255, kind_sets::relationship_children());
        return nullptr;
    }
    Element& element = make(kind);
    RelationshipChildren::of(relationship).push_related_unchecked(&element);
    push(&relationship, node, &element);
    return &element;
}

Element* ModelBuilder::build_namespace_child(Element& parent, const BuildChild& child) {
    auto built = build_relationship_node(parent, child, kind_sets::namespace_children());
    if (!built.valid) return nullptr;
    if (!append(parent, static_cast<Namespace&>(parent).owned_relationship_list(), built, child.node)) return nullptr;
    return built.relationship;
}

Element* ModelBuilder::build_children(Element& parent, const BuildChild& child) {
    const Types kind = parent.type_id();
    if (is<Namespace>(parent)) return build_namespace_child(parent, child);
    // The relationship families that keep a list of owned related elements.
    if (is_any<Membership, Import, Dependency, detail::TypeRelationship>(parent))
        return build_owned_related_element(static_cast<Relationship&>(parent), child);
    return report_unknown_field("children", kind, child.node);
}

Element* ModelBuilder::build_orphan_annotation(const BuildChild& node) {
    if (node.node.child_by_field_id(language_->target)) {
        auto& comment = cast<Comment>(make(Types::Comment));
        record_for_parent_node(comment, node.node);
        return build_annotation(comment, node, comment.about());
    }
    auto& membership = cast<Membership>(make(Types::Membership));
    record_for_parent_node(membership, node.node);
    return build_owned_related_element(membership, node);
}

Element* ModelBuilder::build_orphan_relationship(const BuildChild& node, Types kind) {
    auto& type = cast<Type>(make(Types::Type));
    record_for_parent_node(type, node.node);
    if (is_subtype_kind(kind, Types::Membership) || is_subtype_kind(kind, Types::Import)) {
        auto built = build_relationship_node(type, node, kind_sets::namespace_children());
        if (!built.valid || !append(type, type.owned_relationship_list(), built, node.node)) return nullptr;
        return built.relationship;
    }
    if (is_subtype_kind(kind, Types::Specialization) || is_subtype_kind(kind, Types::Conjugation)) {
        auto built = build_relationship_node(type, node, kind_sets::heritage());
        if (!built.valid || !append(type, type.heritage(), built, node.node)) return nullptr;
        return built.relationship;
    }
    auto built = build_relationship_node(type, node, kind_sets::type_relationships());
    if (!built.valid || !append(type, type.type_relationships(), built, node.node)) return nullptr;
    return built.relationship;
}

// ---------------------------------------------------------------- special members

namespace {

/// The result-expression slot of the parent's class group; none for others.
Element** result_slot(Element& parent) {
    if (auto* e = as<CalculationUsage>(&parent)) return &e->result_expression_member_accessor().slot();
    if (auto* e = as<ConstraintUsage>(&parent)) return &e->result_expression_member_accessor().slot();
    if (auto* e = as<CalculationDefinition>(&parent)) return &e->result_expression_member_accessor().slot();
    if (auto* e = as<ConstraintDefinition>(&parent)) return &e->result_expression_member_accessor().slot();
    if (auto* e = as<Function>(&parent)) return &e->result_expression_member_accessor().slot();
    if (auto* e = as<Expression>(&parent)) return &e->result_expression_member_accessor().slot();
    return nullptr;
}

}  // namespace

Element* ModelBuilder::build_result_expression(Element& parent, const BuildChild& child) {
    Element** slot = result_slot(parent);
    if (slot == nullptr) return report_unknown_field("result_expression", parent.type_id(), child.node);
    auto type = symbol_type(child.node);
    if (!type || type->affixed || type->type != static_cast<std::uint8_t>(Types::ResultExpressionMembership))
        return nullptr;
    auto target = build_mandatory_field(child.node, language_->target, kind_sets::expression(), ReferenceRole::Target);
    if (target.element == nullptr) return nullptr;
    Relationship* membership = set_slot(parent, *slot, Types::ResultExpressionMembership, target, child.node);
    if (membership == nullptr) return nullptr;
    if (target.is_reference) assign_reference_scope(target.reference_id, *membership);
    queue_fields(parent, *membership, child.node, child.field);
    return membership;
}

Element* ModelBuilder::build_transition_source(TransitionUsage& transition, const BuildChild& child) {
    auto target = build_mandatory_field(child.node, language_->target, kind_sets::feature(), ReferenceRole::Target);
    if (target.element == nullptr) return nullptr;
    const Types kind = target.is_reference ? Types::Membership : Types::OwningMembership;
    Relationship* membership =
        set_slot(transition, transition.source_member_accessor().slot(), kind, target, child.node);
    if (membership == nullptr) return nullptr;
    if (target.is_reference) assign_reference_scope(target.reference_id, *membership);
    queue_fields(transition, *membership, child.node, child.field);
    return membership;
}

Element* ModelBuilder::build_assignment_referent(AssignmentActionUsage& assignment, const BuildChild& child) {
    assignment.target_member_accessor().add_member_element();
    auto type = node_kind(child.node, true);
    if (!type) return nullptr;
    Types kind = Types::OwningMembership;
    if (type->affixed || type->type != static_cast<std::uint8_t>(Types::OwningMembership)) {
        if (!check_node_kind_is(child.node, Types::Membership)) return nullptr;
        kind = Types::Membership;
    }
    auto target = build_mandatory_field(child.node, language_->target, kind_sets::feature(), ReferenceRole::Target);
    if (target.element == nullptr) return nullptr;
    Relationship* membership =
        set_slot(assignment, assignment.referent_member_accessor().slot(), kind, target, child.node);
    if (membership == nullptr) return nullptr;
    if (target.is_reference) assign_reference_scope(target.reference_id, *membership);
    queue_fields(assignment, *membership, child.node, child.field);
    return membership;
}

}  // namespace radude::sysml
