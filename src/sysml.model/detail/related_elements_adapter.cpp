#include "radude/sysml.model/related_elements.hpp"

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <fmt/ranges.h>

namespace radude::sysml::detail {

namespace {


RelatedElementOptions options_for(Types relationship, Ownership ownership, std::uint8_t name_id) {
    bool owned = ownership == Ownership::Owned ||
                 (ownership == Ownership::Auto && RelatedElements::is_owning_kind(relationship));
    return {static_cast<std::uint8_t>(owned ? 1 : 0), name_id};
}

Relationship& make_relationship(GeneratedDocument& document, Types kind) {
    Element& made = document.make_element(kind);
    return cast<Relationship>(made);
}

}  // namespace

bool RelatedElements::check_valid_relationship_type(Types relationship, const Config& config) noexcept {
    return in_row(*config.relationships, relationship);
}

bool RelatedElements::check_valid_target_type(Types element, const Config& config) noexcept {
    return in_row(*config.targets, element);
}

bool RelatedElements::is_owning_kind(Types kind) noexcept {
    return kind == Types::Annotation || is_subtype_kind(kind, Types::OwningMembership);
}

bool RelatedElements::is_releasing_kind(Types kind) noexcept { return is_subtype_kind(kind, Types::OwningMembership); }

bool RelatedElements::check_valid_ownership(Types relationship, Ownership ownership, bool must_own) noexcept {
    if (!must_own) return true;
    switch (ownership) {
    case Ownership::Owned: return true;
    case Ownership::Auto: return is_owning_kind(relationship);
    case Ownership::Referenced: return false;
    }
    return false;
}

void RelatedElements::assert_related_element_types(Types relationship, const RelatedElementsConfig& config,
                                                   Types target, Ownership ownership, bool must_own) {
    if (!in_row(*config.relationships, relationship)) [[unlikely]]
        ::radude::detail::contract_violation_with_message(
            "Precondition failed: RelatedElements::check_valid_relationship_type(relationship, config)", std::source_location::current(),
            "Invalid relationship type {}, expected {}", relationship, fmt::join(config.relationship_list, " | "));
    if (!in_row(*config.targets, target)) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: RelatedElements::check_valid_target_type(element, config)", std::source_location::current(), "Invalid target type {}, expected {}", target,
                                        fmt::join(config.target_list, " | "));
    if (!check_valid_ownership(relationship, ownership, must_own)) [[unlikely]]
        ::radude::detail::contract_violation_with_message(
            "Precondition failed: RelatedElements::check_valid_ownership(relationship, ownership, must_own)", std::source_location::current(),
            "Only OwningMembership or Annotation can own their targets, got {}", relationship);
    if (!is_valid_relationship_target(relationship, target)) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: is_valid_relationship_target(relationship, element)", std::source_location::current(), "Invalid {} target type {}, expected {}", relationship, target,
                                        fmt::join(relationship_target_types(relationship), " | "));
}

void RelatedElements::link_related_element(Element& owner, Relationship& relationship, Element& element,
                                           ReferenceInfo reference, RelatedElementOptions options) {
    Element::take_ownership(owner, relationship);
    relationship.set_related_element(element, reference, options);
    owner.on_relationship_added(relationship, &element);
}

void RelatedElements::remove_relationship(Element& owner, Relationship& relationship, Element* element,
                                          bool keep_relationship, bool keep_element) {
    owner.on_relationship_removed(relationship, element);
    bool owned_by_relationship = element != nullptr && element->parent() == &relationship;
    Types kind = relationship.type_id();
    relationship.reset_relationship(keep_element);
    bool survived = element != nullptr && (!owned_by_relationship || keep_element);
    if (!keep_relationship) relationship.document_ref().release_element(relationship);
    if (!keep_element && survived && element->parent() != nullptr && is_releasing_kind(kind))
        element->document_ref().release_element(*element);
}

related_element_t RelatedElements::create_owned_relationship(RelatedElementsAdapter adapter,
                                                             const RelatedElementArgs& args) {
    GeneratedDocument& document = adapter.owner->document_ref();
    Relationship& relationship = make_relationship(document, args.relationship);
    adapter.list->push_back(relationship, *args.element, &document.memory_resource());
    link_related_element(*adapter.owner, relationship, *args.element, args.reference,
                         options_for(args.relationship, args.ownership, 1));
    return {args.relationship, args.element->type_id(), &relationship, args.element};
}

related_element_t RelatedElements::create_owned_relationship(const RelatedElementsConfig& config,
                                                             RelatedElementsAdapter adapter,
                                                             const RelatedElementArgs& args) {
    assert_related_element_types(args.relationship, config, args.element->type_id(), args.ownership, false);
    return create_owned_relationship(adapter, args);
}

related_element_t RelatedElements::create_owned_relationship_at(RelatedElementsAdapter adapter,
                                                                const RelatedElementArgs& args) {
    GeneratedDocument& document = adapter.owner->document_ref();
    Relationship& relationship = make_relationship(document, args.relationship);
    adapter.list->insert(adapter.index, relationship, *args.element, &document.memory_resource());
    link_related_element(*adapter.owner, relationship, *args.element, args.reference,
                         options_for(args.relationship, args.ownership, 1));
    return {args.relationship, args.element->type_id(), &relationship, args.element};
}

related_element_t RelatedElements::create_owned_element(RelatedElementsAdapter adapter, Types element_kind,
                                                        Types relationship_kind) {
    Element& element = adapter.owner->document_ref().make_element(element_kind);
    return create_owned_relationship(adapter, {&element, std::nullopt, relationship_kind, Ownership::Owned, 1});
}

related_element_t RelatedElements::replace_owned_relationship_at(RelatedElementsAdapter adapter,
                                                                 const RelatedElementArgs& args, bool keep_old) {
    auto entry = adapter.list->entry_at(adapter.index);
    if (!entry) return create_owned_relationship({adapter.owner, adapter.list}, args);
    RelatedElementOptions options = options_for(args.relationship, args.ownership, args.name_id);
    if (entry->relationship_kind != args.relationship) {
        Relationship& fresh = make_relationship(adapter.owner->document_ref(), args.relationship);
        remove_relationship(*adapter.owner, *entry->relationship, entry->element, false, keep_old);
        adapter.list->replace_at(adapter.index, fresh, *args.element);
        link_related_element(*adapter.owner, fresh, *args.element, args.reference, options);
        return {args.relationship, args.element->type_id(), &fresh, args.element};
    }
    adapter.list->replace_at_unchecked(adapter.index, *entry->relationship, *args.element);
    if (entry->element != args.element) {
        remove_relationship(*adapter.owner, *entry->relationship, entry->element, true, keep_old);
        link_related_element(*adapter.owner, *entry->relationship, *args.element, args.reference, options);
    }
    return {args.relationship, args.element->type_id(), entry->relationship, args.element};
}

Element* RelatedElements::erase_at(RelatedElementsAdapter adapter, std::uint32_t index, bool keep_element) {
    if (index >= adapter.list->size()) return nullptr;
    return erase_at_unchecked(*adapter.owner, *adapter.list, index, keep_element);
}

Element* RelatedElements::erase_at_unchecked(Element& owner, GenericRelatedElements& list, std::uint32_t index,
                                             bool keep_element) {
    RelatedEntry entry = *list.entry_at(index);
    Element* element = entry.element;
    bool owned = element->parent() == entry.relationship;
    bool released_by_kind = !owned && element->parent() != nullptr && is_releasing_kind(entry.relationship_kind);
    remove_relationship(owner, *entry.relationship, element, false, keep_element);
    list.erase_at(index);
    if (keep_element) return element;
    return (owned || released_by_kind) ? nullptr : element;
}

void RelatedElements::reserve(Element& owner, GenericRelatedElements& list, std::uint32_t capacity) {
    list.reserve(capacity, &owner.document_ref().memory_resource());
}

related_element_t RelatedElements::create_owned_relationship_at(const Config& config, RelatedElementsAdapter adapter,
                                                                const RelatedElementArgs& args) {
    assert_related_element_types(args.relationship, config, args.element->type_id(), args.ownership, false);
    return create_owned_relationship_at(adapter, args);
}

related_element_t RelatedElements::create_owned_element(const Config& config, RelatedElementsAdapter adapter,
                                                        Types element_kind, Types relationship_kind) {
    assert_related_element_types(relationship_kind, config, element_kind, Ownership::Owned, true);
    return create_owned_element(adapter, element_kind, relationship_kind);
}

related_element_t RelatedElements::create_owned_element_at(RelatedElementsAdapter adapter, Types element_kind,
                                                           Types relationship_kind) {
    Element& element = adapter.owner->document_ref().make_element(element_kind);
    return create_owned_relationship_at(adapter, {&element, std::nullopt, relationship_kind, Ownership::Owned, 1});
}

related_element_t RelatedElements::create_owned_element_at(const Config& config, RelatedElementsAdapter adapter,
                                                           Types element_kind, Types relationship_kind) {
    assert_related_element_types(relationship_kind, config, element_kind, Ownership::Owned, true);
    return create_owned_element_at(adapter, element_kind, relationship_kind);
}

related_element_t RelatedElements::replace_owned_relationship_at(const Config& config, RelatedElementsAdapter adapter,
                                                                 const RelatedElementArgs& args, bool keep_old) {
    assert_related_element_types(args.relationship, config, args.element->type_id(), args.ownership, false);
    return replace_owned_relationship_at(adapter, args, keep_old);
}

related_element_t RelatedElements::replace_owned_element_at(RelatedElementsAdapter adapter, Types element_kind,
                                                            Types relationship_kind, bool keep_old) {
    Element& element = adapter.owner->document_ref().make_element(element_kind);
    return replace_owned_relationship_at(adapter, {&element, std::nullopt, relationship_kind, Ownership::Owned, 1},
                                         keep_old);
}

related_element_t RelatedElements::replace_owned_element_at(const Config& config, RelatedElementsAdapter adapter,
                                                            Types element_kind, Types relationship_kind,
                                                            bool keep_old) {
    assert_related_element_types(relationship_kind, config, element_kind, Ownership::Owned, true);
    return replace_owned_element_at(adapter, element_kind, relationship_kind, keep_old);
}

related_element_t RelatedElements::push_back(Element& owner, GenericRelatedElements& list,
                                             Relationship& relationship, Element& element, ReferenceInfo reference,
                                             RelatedElementOptions options) {
    list.push_back_checked(relationship, element, &owner.document_ref().memory_resource());
    link_related_element(owner, relationship, element, reference, options);
    return {relationship.type_id(), element.type_id(), &relationship, &element};
}

related_element_t RelatedElements::push_back(const Config& config, Element& owner, GenericRelatedElements& list,
                                             Relationship& relationship, Element& element, ReferenceInfo reference,
                                             RelatedElementOptions options) {
    bool owned = options.owned != 0;
    assert_related_element_types(relationship.type_id(), config, element.type_id(),
                                 owned ? Ownership::Owned : Ownership::Referenced, owned);
    return push_back(owner, list, relationship, element, reference, options);
}

related_element_t RelatedElements::create_filter_package_import(RelatedElementsAdapter adapter) {
    Element& package = adapter.owner->document_ref().make_element(Types::Package);
    return create_owned_relationship(adapter, {&package, std::nullopt, Types::NamespaceImport, Ownership::Owned, 1});
}

std::optional<Element*> RelatedElements::replace_relationship_end_non_notifying(
    const ReplaceRelationshipEndArgs& args) {
    return args.list->runtime_replace_relationship_end_non_notifying(*args.relationship, *args.element,
                                                                     args.index_hint, args.expected);
}

std::optional<Element*> RelatedElements::replace_relationship_end_non_notifying(
    const Config& config, const ReplaceRelationshipEndArgs& args, Ownership ownership) {
    assert_related_element_types(args.relationship->type_id(), config, args.element->type_id(), ownership, false);
    return replace_relationship_end_non_notifying(args);
}

std::optional<Element*> RelatedElements::replace_relationship_end(const ReplaceRelationshipEndArgs& args,
                                                                  ReferenceInfo reference,
                                                                  RelatedElementOptions options, bool keep_old) {
    auto old = replace_relationship_end_non_notifying(args);
    if (!old) return std::nullopt;
    relink_related_element(*args.owner, *args.relationship, *old, *args.element, reference, options, keep_old);
    return old;
}

std::optional<Element*> RelatedElements::replace_relationship_end(const Config& config,
                                                                  const ReplaceRelationshipEndArgs& args,
                                                                  ReferenceInfo reference,
                                                                  RelatedElementOptions options, bool keep_old) {
    bool owned = options.owned != 0;
    assert_related_element_types(args.relationship->type_id(), config, args.element->type_id(),
                                 owned ? Ownership::Owned : Ownership::Referenced, owned);
    return replace_relationship_end(args, reference, options, keep_old);
}

void RelatedElements::relink_related_element(Element& owner, Relationship& relationship, Element* old_element,
                                             Element& new_element, ReferenceInfo reference,
                                             RelatedElementOptions options, bool keep_old) {
    if (old_element == &new_element) return;
    remove_relationship(owner, relationship, old_element, true, keep_old);
    link_related_element(owner, relationship, new_element, reference, options);
}

Element* RelatedElements::erase_element(RelatedElementsAdapter adapter, const Element& element, bool keep_element) {
    auto index = adapter.list->index_of_element(element);
    return index ? erase_at(adapter, *index, keep_element) : nullptr;
}

Element* RelatedElements::erase_relationship(RelatedElementsAdapter adapter, const Element& relationship,
                                             bool keep_element) {
    auto index = adapter.list->index_of_relationship(relationship);
    return index ? erase_at(adapter, *index, keep_element) : nullptr;
}

void RelatedElements::clear(Element& owner, GenericRelatedElements& list) {
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        auto entry = *list.entry_at(i);
        remove_relationship(owner, *entry.relationship, entry.element, false, false);
    }
    list.clear();
}

Feature& RelatedElements::make_feature_chain(Element& in_document, std::span<Feature* const> features) {
    auto& chain = in_document.document_ref().make<Feature>();
    for (Feature* f : features)
        create_owned_relationship({&chain, &chain.type_relationships()},
                                  {f, std::nullopt, Types::FeatureChaining, Ownership::Auto, 1});
    return chain;
}

related_element_t RelatedElements::push_back_chain(RelatedElementsAdapter adapter, Types relationship_kind,
                                                   std::span<Feature* const> features) {
    if (!is_chaining_allowed(relationship_kind)) [[unlikely]]
        ::radude::detail::contract_violation_with_message("Precondition failed: is_chaining_allowed(args.relationship)", std::source_location::current(),
                                        "{} cannot be chained", relationship_kind);
    return push_back_chain_unchecked(adapter, relationship_kind, features);
}

related_element_t RelatedElements::push_back_chain_unchecked(RelatedElementsAdapter adapter, Types relationship_kind,
                                                             std::span<Feature* const> features) {
    Feature& chain = make_feature_chain(*adapter.owner, features);
    return create_owned_relationship(adapter, {&chain, std::nullopt, relationship_kind, Ownership::Owned, 1});
}

void make_conjugated_port_definition(PortDefinition& port) {
    GeneratedDocument& document = port.document_ref();
    auto& conjugate = document.make<ConjugatedPortDefinition>();
    auto& membership = document.make<OwningMembership>();
    port.conjugated_port_definition_member_slot() = &membership;
    Element::take_ownership(port, membership);
    membership.set_related_element(conjugate, std::nullopt, {1, 1});
    port.on_relationship_added(membership, &conjugate);
    RelatedElements::create_owned_relationship({&conjugate, &conjugate.heritage()},
                                               {&port, std::nullopt, Types::PortConjugation, Ownership::Auto, 1});
}

}  // namespace radude::sysml::detail
