// Feature flags kept in the element header and the properties derived from
// them and from where the feature is owned.

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

namespace radude::sysml {

namespace {

constexpr unsigned no_direction = 3;

std::optional<FeatureDirectionKind> direction_of(unsigned bits) {
    if (bits == no_direction) return std::nullopt;
    return FeatureDirectionKind(bits);
}

/// The direction a parameter membership gives its feature.
unsigned parameter_direction(const Element& membership) {
    if (membership.type_id() == Types::ReturnParameterMembership) return static_cast<unsigned>(FeatureDirectionKind::Out);
    if (auto* accept = as<AcceptActionUsage>(membership.parent());
        accept != nullptr && accept->payload_member() == &membership)
        return static_cast<unsigned>(FeatureDirectionKind::Inout);
    return static_cast<unsigned>(FeatureDirectionKind::In);
}

bool is_referential_usage(Types kind) {
    switch (kind) {
    case Types::ReferenceUsage:
    case Types::AttributeUsage:
    case Types::EnumerationUsage:
    case Types::EventOccurrenceUsage:
    case Types::BindingConnectorAsUsage:
    case Types::SuccessionAsUsage:
    case Types::PerformActionUsage:
    case Types::ExhibitStateUsage:
    case Types::IncludeUseCaseUsage: return true;
    default: return false;
    }
}

}  // namespace

void Feature::on_parent_changed(Element* /*old_parent*/, Element* new_parent) {
    set_header(header::owned_by_feature_membership, is<FeatureMembership>(new_parent) ? 1 : 0);
    set_header(header::owned_by_variant,
               new_parent != nullptr && new_parent->type_id() == Types::VariantMembership ? 1 : 0);
    update_end_ownership();
    update_parameter_direction();
}

void Feature::update_end_ownership() noexcept {
    bool end = type_id() == Types::FlowEnd ||
               (parent() != nullptr && parent()->type_id() == Types::EndFeatureMembership);
    set_header(header::end_through_membership, end ? 1 : 0);
}

void Feature::update_parameter_direction() noexcept {
    Element* p = parent();
    set_header(header::effective_direction, is<ParameterMembership>(p) ? parameter_direction(*p) : no_direction);
}

bool Feature::is_end() const noexcept {
    return get_header(header::declared_end) || get_header(header::end_through_membership);
}

std::optional<FeatureDirectionKind> Feature::direction() const noexcept {
    if (auto d = direction_of(get_header(header::effective_direction))) return d;
    return direction_of(get_header(header::declared_direction));
}

std::optional<FeatureDirectionKind> Feature::declared_direction() const noexcept {
    return direction_of(get_header(header::declared_direction));
}

void Feature::set_direction(std::optional<FeatureDirectionKind> d) noexcept {
    set_header(header::declared_direction, d ? static_cast<unsigned>(*d) : no_direction);
    update_parameter_direction();
}

bool Feature::is_directed_as(FeatureDirectionKind d) const noexcept {
    auto mine = direction();
    return mine && (*mine == FeatureDirectionKind::Inout || *mine == d);
}

bool Feature::is_composite() const noexcept {
    if (is_referential_usage(type_id())) return false;
    bool explicit_flag = get_header(header::declared_composite) != 0;
    if (!is<Usage>(this)) return explicit_flag;
    if (!explicit_flag || direction().has_value() || is_end()) return false;
    bool by_feature_membership = get_header(header::owned_by_feature_membership) != 0;
    Element* owner = owner_link();
    if (type_id() == Types::PortUsage)
        return by_feature_membership && owner != nullptr && is_any<PortUsage, PortDefinition>(*owner);
    if (by_feature_membership)
        return is<Type>(owner) && !is_any<AttributeUsage, AttributeDefinition>(*owner);
    if (get_header(header::owned_by_variant) && is<Usage>(owner) && owner->get_header(header::is_variation))
        return owner->get_header(header::owned_by_feature_membership) != 0;
    return false;
}

bool Feature::is_constant() const noexcept {
    if (get_header(header::declared_constant)) return true;
    return is<Usage>(this) && is_end() && get_header(header::declared_variable);
}

bool Feature::is_variable() const noexcept {
    if (get_header(header::declared_variable)) return true;
    if (is<Usage>(this)) return false;
    return get_header(header::declared_constant) != 0;
}

bool Feature::set_is_variable(bool value) noexcept {
    if (is<Usage>(this)) return false;
    set_header(header::declared_variable, value ? 1 : 0);
    return true;
}

bool Feature::is_portion() const noexcept {
    if (get_header(header::declared_portion)) return true;
    return is<OccurrenceUsage>(this) && get_header(header::portion_kind_present);
}

FeatureMembership* Feature::owning_feature_membership() const noexcept { return as<FeatureMembership>(parent()); }

Type* Feature::owning_type() const noexcept {
    return get_header(header::owned_by_feature_membership) ? as<Type>(owner_link()) : nullptr;
}

Type* Feature::end_owning_type() const noexcept {
    return get_header(header::end_through_membership) ? as<Type>(owner_link()) : nullptr;
}

Feature* Feature::last_chaining_feature() const noexcept {
    const GenericRelatedElements& list = type_relationships();
    for (std::uint32_t i = list.size(); i > 0; --i)
        if (list.relationship_types()[i - 1] == Types::FeatureChaining) return as<Feature>(list.elements()[i - 1]);
    return nullptr;
}

Feature* Feature::first_chaining_feature() const noexcept {
    const GenericRelatedElements& list = type_relationships();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.relationship_types()[i] == Types::FeatureChaining) return as<Feature>(list.elements()[i]);
    return nullptr;
}

Feature& Feature::feature_target() noexcept {
    Feature* last = last_chaining_feature();
    return last != nullptr ? *last : *this;
}

ReferenceSubsetting* Feature::owned_reference_subsetting() const noexcept {
    const GenericRelatedElements& list = heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.relationship_types()[i] == Types::ReferenceSubsetting)
            return &cast<ReferenceSubsetting>(*list.relationships()[i]);
    return nullptr;
}

Feature* Feature::referenced_feature() const noexcept {
    const GenericRelatedElements& list = heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.relationship_types()[i] == Types::ReferenceSubsetting) return as<Feature>(list.elements()[i]);
    return nullptr;
}

}  // namespace radude::sysml

namespace radude::sysml {

namespace {
Type* typed_type(std::uintptr_t word) noexcept { return reinterpret_cast<Type*>(word & ~std::uintptr_t{7}); }

/// The document of `type` when it is not `holder`'s own, else null.
GeneratedDocument* foreign_document(const Element& holder, const Type* type) noexcept {
    if (type == nullptr || &type->document_ref() == &holder.document_ref()) return nullptr;
    return &type->document_ref();
}
}  // namespace

// The count on the new type's document is taken before the old one is
// dropped, so storing the same foreign type again never lets its document go.
void Expression::set_result_typing(std::uintptr_t word) noexcept {
    if (GeneratedDocument* fresh = foreign_document(*this, typed_type(word))) fresh->inc_ref();
    GeneratedDocument* old = foreign_document(*this, typed_type(result_typing_));
    result_typing_ = word;
    if (old != nullptr && old->dec_ref()) delete old;
}

}  // namespace radude::sysml
