// Choosing and inserting implicit supertypes.

#include "radude/sysml.sema/implicit_specializations.hpp"

#include "radude/sysml.sema/evaluation.hpp"

#include "radude/sysml.sema/feature_names.hpp"
#include "radude/sysml.sema/implied_redefinitions.hpp"
#include "radude/sysml.sema/successions.hpp"
#include "radude/sysml.sema/value_typing.hpp"

#include <radude/sysml.model/connector_ends.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/heritage_stream.hpp>
#include <radude/sysml.model/paths.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>
#include <radude/sysml.model/related_elements.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <bitset>
#include <initializer_list>
#include <optional>
#include <vector>

namespace radude::sysml {

namespace {

using Role = stdlib::ImplicitSpecializationKind;

class KindSet {
public:
    KindSet(std::initializer_list<Types> kinds, std::initializer_list<const KindSet*> sets = {}) {
        for (Types k : kinds) bits_.set(static_cast<std::size_t>(k));
        for (const KindSet* s : sets) bits_ |= s->bits_;
    }
    [[nodiscard]] bool has(const Element* element) const noexcept {
        return element != nullptr && bits_.test(static_cast<std::size_t>(element->type_id()));
    }

private:
    std::bitset<kind_count> bits_;
};

using T = Types;

const KindSet& part_kinds() {
    static const KindSet set{T::PartUsage,          T::ConnectionUsage,       T::InterfaceUsage,
                             T::AllocationUsage,    T::ViewUsage,             T::RenderingUsage,
                             T::PartDefinition,     T::ConnectionDefinition,  T::AllocationDefinition,
                             T::InterfaceDefinition, T::ViewDefinition,       T::RenderingDefinition};
    return set;
}
const KindSet& item_kinds() {
    static const KindSet set{{T::ItemUsage, T::MetadataUsage, T::ItemDefinition, T::MetadataDefinition},
                             {&part_kinds()}};
    return set;
}
const KindSet& item_usage_classes() {
    static const KindSet set{T::ItemUsage, T::PartUsage, T::ViewUsage, T::RenderingUsage, T::MetadataUsage};
    return set;
}
const KindSet& structure_kinds() {
    static const KindSet set{T::Structure,          T::Metaclass,           T::AssociationStructure, T::ItemDefinition,
                             T::PartDefinition,     T::PortDefinition,      T::ConjugatedPortDefinition,
                             T::ConnectionDefinition, T::AllocationDefinition, T::InterfaceDefinition,
                             T::ViewDefinition,     T::RenderingDefinition, T::MetadataDefinition};
    return set;
}
const KindSet& occurrence_class_kinds() {
    static const KindSet set{{T::Class, T::Behavior, T::Function, T::Predicate, T::Interaction, T::OccurrenceDefinition,
                              T::ConstraintDefinition, T::RequirementDefinition, T::ConcernDefinition,
                              T::ActionDefinition, T::CalculationDefinition, T::CaseDefinition,
                              T::AnalysisCaseDefinition, T::VerificationCaseDefinition, T::UseCaseDefinition,
                              T::ViewpointDefinition, T::FlowDefinition, T::StateDefinition},
                             {&structure_kinds()}};
    return set;
}
const KindSet& data_kinds() {
    static const KindSet set{T::DataType, T::AttributeDefinition, T::EnumerationDefinition};
    return set;
}
const KindSet& action_kinds() {
    static const KindSet set{
        T::ActionUsage,         T::FlowUsage,          T::StateUsage,         T::TransitionUsage,
        T::AcceptActionUsage,   T::CalculationUsage,   T::CaseUsage,          T::AnalysisCaseUsage,
        T::VerificationCaseUsage, T::UseCaseUsage,     T::IncludeUseCaseUsage, T::SuccessionFlowUsage,
        T::JoinNode,            T::ForkNode,           T::MergeNode,          T::DecisionNode,
        T::ForLoopActionUsage,  T::WhileLoopActionUsage, T::AssignmentActionUsage, T::IfActionUsage,
        T::SendActionUsage,     T::PerformActionUsage, T::ExhibitStateUsage,  T::TerminateActionUsage,
        T::ActionDefinition,    T::CalculationDefinition, T::CaseDefinition,  T::AnalysisCaseDefinition,
        T::VerificationCaseDefinition, T::UseCaseDefinition, T::FlowDefinition, T::StateDefinition};
    return set;
}
const KindSet& requirement_kinds() {
    static const KindSet set{T::RequirementUsage, T::RequirementDefinition, T::ConcernUsage, T::ConcernDefinition,
                             T::ViewpointUsage,   T::ViewpointDefinition,   T::SatisfyRequirementUsage};
    return set;
}
const KindSet& case_kinds() {
    static const KindSet set{T::CaseUsage,         T::CaseDefinition,        T::AnalysisCaseUsage,
                             T::AnalysisCaseDefinition, T::VerificationCaseUsage, T::VerificationCaseDefinition,
                             T::UseCaseUsage,      T::UseCaseDefinition,     T::IncludeUseCaseUsage};
    return set;
}
const KindSet& occurrence_kinds() {
    static const KindSet set{{T::OccurrenceUsage, T::OccurrenceDefinition, T::EventOccurrenceUsage, T::PortUsage,
                              T::PortDefinition, T::ConjugatedPortDefinition, T::ConstraintUsage,
                              T::ConstraintDefinition, T::AssertConstraintUsage, T::RequirementUsage,
                              T::RequirementDefinition, T::ConcernUsage, T::ConcernDefinition, T::ViewpointUsage,
                              T::ViewpointDefinition, T::SatisfyRequirementUsage},
                             {&item_kinds(), &action_kinds()}};
    return set;
}
const KindSet& behaviour_kinds() {
    static const KindSet set{
        {T::Step, T::Behavior, T::Function, T::Predicate, T::Invariant, T::Flow, T::SuccessionFlow, T::Interaction,
         T::Expression, T::LiteralExpression, T::LiteralString, T::LiteralRational, T::LiteralInteger,
         T::LiteralBoolean, T::LiteralInfinity, T::NullExpression, T::FeatureReferenceExpression,
         T::InstantiationExpression, T::InvocationExpression, T::ConstructorExpression, T::OperatorExpression,
         T::SelectExpression, T::CollectExpression, T::FeatureChainExpression, T::MetadataAccessExpression,
         T::BooleanExpression, T::TriggerInvocationExpression, T::IndexExpression, T::ConstraintUsage,
         T::ConstraintDefinition, T::AssertConstraintUsage},
        {&action_kinds(), &requirement_kinds()}};
    return set;
}

/// Some typing of the feature names a type of the set.
bool typed_by(const Feature& feature, const KindSet& set) {
    const auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == T::FeatureTyping && set.has(list.element_at(i))) return true;
    return false;
}

bool owned_through(const Element& element, Types kind) {
    const Element* parent = element.parent();
    return parent != nullptr && parent->type_id() == kind;
}

bool is_object_part(const Feature& feature) {
    if (!feature.is_composite()) return false;
    const Type* owner = feature.owning_type();
    if (structure_kinds().has(owner)) return true;
    const auto* owning_feature = as<Feature>(owner);
    return owning_feature != nullptr && typed_by(*owning_feature, structure_kinds());
}

bool is_suboccurrence(const Feature& feature) {
    const Type* owner = feature.owning_type();
    if (item_usage_classes().has(&feature) && feature.is_composite() && item_kinds().has(owner)) return false;
    if (feature.type_id() == T::EventOccurrenceUsage) return occurrence_kinds().has(owner);
    if (!feature.is_composite()) return false;
    if (occurrence_class_kinds().has(owner)) return true;
    const auto* owning_feature = as<Feature>(owner);
    return owning_feature != nullptr && typed_by(*owning_feature, occurrence_class_kinds());
}

Role feature_rule(const Feature& feature) {
    if (typed_by(feature, structure_kinds())) {
        const bool subitem =
            item_usage_classes().has(&feature) && feature.is_composite() && item_kinds().has(feature.owning_type());
        return is_object_part(feature) && !subitem ? Role::subobject : Role::object;
    }
    if (!typed_by(feature, occurrence_class_kinds()))
        return typed_by(feature, data_kinds()) ? Role::data_value : Role::base;
    if (is_suboccurrence(feature)) return Role::suboccurrence;
    const Type* owner = feature.owning_type();
    const auto* owning_feature = as<Feature>(owner);
    if (feature.is_portion() && (occurrence_class_kinds().has(owner) ||
                                 (owning_feature != nullptr && typed_by(*owning_feature, occurrence_class_kinds()))))
        return Role::portion;
    return Role::occurrence;
}

Role step_rule(const Feature& feature) {
    if (is_object_part(feature)) return Role::owned_performance;
    const Type* owner = feature.owning_type();
    if (feature.is_composite() && behaviour_kinds().has(owner)) return Role::subperformance;
    if (behaviour_kinds().has(owner)) return Role::enclosed_performance;
    return Role::base;
}

/// A composite requirement of a requirement that is not one of its
/// constraints, verified requirements or framed concerns.
bool is_subrequirement(const Feature& feature) {
    return feature.is_composite() && as<RequirementConstraintMembership>(feature.parent()) == nullptr &&
           requirement_kinds().has(feature.owning_type());
}

/// Whether a transition leaves a state: its source is a state usage.
bool leaves_state(const TransitionUsage& transition) {
    const ActionUsage* source = transition.source();
    return source != nullptr && (source->type_id() == T::StateUsage || source->type_id() == T::ExhibitStateUsage);
}

Role transition_rule(const TransitionUsage& transition) {
    static const KindSet state_kinds{T::StateUsage, T::StateDefinition, T::ExhibitStateUsage};
    if (!transition.is_composite()) return Role::base;
    const Type* owner = transition.owning_type();
    if (state_kinds.has(owner) && leaves_state(transition)) return Role::state_transition;
    if (action_kinds().has(owner) && !leaves_state(transition)) return Role::action_transition;
    return Role::base;
}

/// A flow usage that declares no ends of its own is a message. Its ends sit
/// in its declared end list; other end features among its members count too.
bool has_owned_end(const Type& type) {
    if (!declared_ends_accessor(const_cast<Type&>(type)).empty()) return true;
    for (Element* r : type.owned_relationship_list().relationships())
        if (r != nullptr && r->type_id() == T::EndFeatureMembership) return true;
    return false;
}

Role binary_or_base(const Element& element) { return is_binary(element) ? Role::binary : Role::base; }

}  // namespace

Role implicit_specialization_kind(const Type& type) {
    const auto* feature = as<Feature>(&type);
    const Type* owner = feature != nullptr ? feature->owning_type() : nullptr;
    const bool composite = feature != nullptr && feature->is_composite();
    switch (type.type_id()) {
    case T::Feature:
    case T::Usage:
    case T::ReferenceUsage:
    case T::AttributeUsage:
    case T::EnumerationUsage:
    case T::FlowEnd: return feature_rule(*feature);
    case T::Step: return step_rule(*feature);
    case T::Connector:
    case T::Succession:
    case T::BindingConnector:
        if (typed_by(*feature, structure_kinds())) return is_binary(type) ? Role::binary_object : Role::object;
        return binary_or_base(type);
    case T::Flow:
    case T::SuccessionFlow: return is_binary(type) ? Role::flow : Role::base;
    case T::PayloadFeature: {
        const Element* o = type.owner_link();
        return o != nullptr && (o->type_id() == T::FlowUsage || o->type_id() == T::SuccessionFlowUsage) ? Role::message
                                                                                                        : Role::payload;
    }
    case T::Multiplicity:
    case T::MultiplicityRange: {
        const Element* o = type.owner_link();
        if (o != nullptr && is<Classifier>(*o)) return Role::classifier;
        if (o != nullptr && is<Feature>(*o)) return Role::feature;
        return Role::base;
    }
    case T::Association:
    case T::AssociationStructure:
    case T::Interaction:
    case T::FlowDefinition:
    case T::ConnectionDefinition:
    case T::AllocationDefinition:
    case T::InterfaceDefinition:
    case T::ConnectionUsage:
    case T::InterfaceUsage:
    case T::AllocationUsage:
    case T::BindingConnectorAsUsage:
    case T::SuccessionAsUsage: return binary_or_base(type);
    case T::Invariant:
    case T::AssertConstraintUsage:
    case T::SatisfyRequirementUsage: return type.get_header(header::is_negated) != 0 ? Role::negated : Role::base;
    case T::ItemUsage: return composite && item_kinds().has(owner) ? Role::subitem : Role::base;
    case T::PartUsage:
        if (owned_through(type, T::ActorMembership) && requirement_kinds().has(owner)) return Role::requirement_actor;
        if (owned_through(type, T::StakeholderMembership) && requirement_kinds().has(owner))
            return Role::requirement_stakeholder;
        if (owned_through(type, T::ActorMembership) && case_kinds().has(owner)) return Role::case_actor;
        if (composite && item_kinds().has(owner)) return Role::subitem;
        return Role::base;
    case T::PortUsage:
        if (part_kinds().has(owner)) return Role::owned_port;
        return composite ? Role::subport : Role::base;
    case T::EventOccurrenceUsage: return is_suboccurrence(*feature) ? Role::suboccurrence : Role::base;
    case T::RequirementUsage: return is_subrequirement(*feature) ? Role::subrequirement : Role::base;
    case T::FlowUsage:
    case T::SuccessionFlowUsage: return has_owned_end(type) ? Role::base : Role::message;
    case T::TransitionUsage: return transition_rule(static_cast<const TransitionUsage&>(type));
    case T::RenderingUsage:
        return owner != nullptr && (owner->type_id() == T::RenderingUsage || owner->type_id() == T::RenderingDefinition)
                   ? Role::subrendering
                   : Role::base;
    case T::ViewUsage:
    case T::ViewpointUsage:
        if (owner != nullptr && (owner->type_id() == T::ViewUsage || owner->type_id() == T::ViewDefinition))
            return type.type_id() == T::ViewUsage ? Role::subview : Role::satisfied;
        return Role::base;
    default: return Role::base;
    }
}

Types default_implicit_relationship(Types kind) {
    if (kind == T::Type) return T::Specialization;
    if (is_subtype_kind(kind, T::Classifier)) return T::Subclassification;
    if (kind == T::PayloadFeature) return T::Redefinition;
    if (is_subtype_kind(kind, T::Feature)) return T::Subsetting;
    return T::Element;
}

namespace {

/// Where the top-level elements named like the first segment of a library
/// path are declared: a project package of that name may hide the library's.
std::vector<DiagnosticRelatedInformation> top_level_declarations(const StaticIndex* index,
                                                                 std::span<const std::string_view> path) {
    std::vector<DiagnosticRelatedInformation> out;
    if (index == nullptr || path.empty()) return out;
    index->visit(StringID(path.front()), [&](const IndexedSymbol& symbol) {
        if (symbol.node == nullptr) return;
        // The index holds the top-level memberships; the name is declared
        // on their member.
        const auto* declared_ptr = static_cast<const Element*>(symbol.node);
        if (const auto* membership = as<OwningMembership>(declared_ptr))
            if (const Element* member = membership->member_element()) declared_ptr = member;
        const Element& declared = *declared_ptr;
        const auto name = declared.declared_name();
        DiagnosticRelatedInformation info;
        info.uri = declared.document().url();
        info.segment = DocumentSegment::from_node_field(
            declared, name && !name->view().empty() ? "declared_name" : "declared_short_name", 0);
        info.message = "Top-level element declared here";
        info.related_document = &declared.document();
        out.push_back(std::move(info));
    });
    return out;
}

}  // namespace

std::optional<stdlib::ImplicitSupertype> implicit_supertype_or_report(const Element& element, GeneralType request,
                                                                     const SemaDiagnostic& report) {
    if (auto supertype = stdlib::implicit_supertype_for(element.type_id(), request.kind)) return supertype;
    report(element, "internal-error",
           fmt::format("{}.{} has no implicit supertype assigned.", kind_name(element.type_id()),
                       stdlib::to_string(request.kind)),
           {});
    return std::nullopt;
}

void mark_implied_by_sema(Relationship& relationship) {
    relationship.set_is_implied(true);
    relationship.set_sema_state(SemaState::Scoped);
    if (relationship.type_id() == T::Redefinition) register_redefinition(relationship);
    relationship.set_header(header::added_by_analysis, 1);
}

void reserve_heritage(Type& type, std::uint32_t extra) {
    auto& list = type.heritage();
    detail::RelatedElements::reserve(type, list, list.size() + extra);
}

void add_implicit_specialization(Type& type, Element& general, GeneralType request, const SemaDiagnostic& report) {
    const Types relationship = request.relationship != T::Element ? request.relationship
                                                                  : default_implicit_relationship(type.type_id());
    if (relationship == T::Element) return;
    // Specialization asks nothing of the general type; the kinds before
    // Subsetting create a Subclassification of a classifier, Subsetting and
    // the kinds after it a Subsetting or Redefinition of a feature.
    Types created_kind = relationship;
    const char* required = nullptr;
    if (relationship != T::Specialization) {
        if (relationship < T::Subsetting) {
            created_kind = T::Subclassification;
            if (!is<Classifier>(general)) required = "Classifier";
        } else {
            created_kind = relationship == T::Subsetting ? T::Subsetting : T::Redefinition;
            if (!is<Feature>(general)) required = "Feature";
        }
    }
    if (required != nullptr) {
        const auto supertype = stdlib::implicit_supertype_for(type.type_id(), request.kind);
        const auto path = supertype ? stdlib::implicit_supertype_path(*supertype) : std::span<const std::string_view>{};
        report(type, "implicit-supertype",
               fmt::format("Invalid implicit supertype {}.{}, expected {} but got {} ('{}').", kind_name(type.type_id()),
                           stdlib::to_string(request.kind), required, kind_name(general.type_id()),
                           fmt::join(path, "'::'")),
               {});
        return;
    }
    if (&general == &type) return;
    const auto& list = type.heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i)
        if (list.element_at(i) == &general) return;
    if (specializes(type, cast<Type>(general))) return;
    auto created = detail::RelatedElements::create_owned_relationship(
        {&type, &type.heritage()}, {&general, std::nullopt, created_kind, detail::Ownership::Referenced});
    mark_implied_by_sema(*created.relationship);
}

namespace {

/// The cached library element of a supertype, or the report that the cache
/// lacks it.
Element* find_implicit_supertype(const Type& type, GeneralType request, stdlib::ImplicitSupertype supertype,
                                 const stdlib::Cached& cache, const SemaDiagnostic& report,
                                 const StaticIndex* index) {
    if (Element* general = cache.implicit_supertype(supertype)) return general;
    const auto path = stdlib::implicit_supertype_path(supertype);
    report(type, "implicit-supertype",
           fmt::format("Could not find implicit supertype {}.{} ('{}') in the cache, is the standard library "
                       "present and valid?",
                       kind_name(type.type_id()), stdlib::to_string(request.kind), fmt::join(path, "'::'")),
           top_level_declarations(index, path));
    return nullptr;
}

}  // namespace

void add_implicit_supertype(Type& type, GeneralType request, const stdlib::Cached& cache,
                            const SemaDiagnostic& report, const StaticIndex* index) {
    const auto supertype = implicit_supertype_or_report(type, request, report);
    if (!supertype) return;
    if (Element* general = find_implicit_supertype(type, request, *supertype, cache, report, index))
        add_implicit_specialization(type, *general, request, report);
}

void add_implicit_supertypes(Type& type, std::span<const GeneralType> requests, const stdlib::Cached& cache,
                             const SemaDiagnostic& report, const StaticIndex* index) {
    // A library feature that is itself the element of its first role does
    // not specialise itself.
    if (!requests.empty() && is<Feature>(type) && type.document().document_tier() == DocumentTier::StandardLibrary &&
        cache.implicit_supertype_for(type.type_id(), requests.front().kind) == &type)
        requests = requests.subspan(1);
    // Every role is looked up first, so that every missing table entry is
    // reported.
    boost::container::small_vector<std::optional<stdlib::ImplicitSupertype>, 12> supertypes;
    for (const GeneralType& request : requests) supertypes.push_back(implicit_supertype_or_report(type, request, report));
    // Only the most specific library elements stay: an entry that another
    // remaining entry specialises is dropped (equal entries both stay).
    for (auto& a : supertypes) {
        if (!a) continue;
        for (const auto& b : supertypes)
            if (b && stdlib::implicit_supertype_specializes(*a, *b)) {
                a.reset();
                break;
            }
    }
    std::uint32_t engaged = 0;
    for (const auto& s : supertypes) engaged += s ? 1 : 0;
    reserve_heritage(type, engaged);
    for (std::size_t i = 0; i < supertypes.size(); ++i) {
        if (!supertypes[i]) continue;
        if (Element* general = find_implicit_supertype(type, requests[i], *supertypes[i], cache, report, index))
            add_implicit_specialization(type, *general, requests[i], report);
    }
}

namespace {

bool has_own_implicit_supertypes(const Type& type) {
    const auto& list = type.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == T::Conjugation || kinds[i] == T::PortConjugation) return true;
        const Relationship* r = list.relationship_at(i);
        if (!r->is_implied() || r->get_header(header::added_by_analysis) == 0) continue;
        // The typing a feature takes from its value stands for a written
        // type: the feature still gets its implicit supertype.
        if (const auto* feature = as<Feature>(&type); feature != nullptr && sema::is_typing_from_value(*feature, i))
            continue;
        return true;
    }
    return false;
}

/// The kinds whose implicit specialisations follow the action list.
const KindSet& action_list_kinds() {
    static const KindSet set{
        T::ActionUsage,          T::StateUsage,          T::TransitionUsage,       T::CalculationUsage,
        T::CaseUsage,            T::AnalysisCaseUsage,   T::VerificationCaseUsage, T::UseCaseUsage,
        T::JoinNode,             T::ForkNode,            T::MergeNode,             T::DecisionNode,
        T::ForLoopActionUsage,   T::WhileLoopActionUsage, T::AssignmentActionUsage, T::SendActionUsage,
        T::TerminateActionUsage, T::FlowUsage,           T::SuccessionFlowUsage,   T::AcceptActionUsage,
        T::IfActionUsage,        T::PerformActionUsage,  T::ExhibitStateUsage,     T::IncludeUseCaseUsage};
    return set;
}

/// A composite action of an action, other than a state's entry or exit action.
bool is_subaction(const Feature& feature) {
    if (!feature.is_composite()) return false;
    if (const auto* membership = as<StateSubactionMembership>(feature.parent());
        membership != nullptr && membership->kind() != StateSubactionKind::Do)
        return false;
    return action_kinds().has(feature.owning_type());
}

/// The occurrence additions: the value, object or suboccurrence role the
/// usage plays, then its portion.
void append_occurrence_specializations(std::vector<GeneralType>& list, const Feature& feature) {
    if (typed_by(feature, data_kinds())) list.push_back(GeneralType{Role::data_value});
    if (typed_by(feature, structure_kinds()))
        list.push_back(GeneralType{is_object_part(feature) ? Role::subobject : Role::object});
    else if (is_suboccurrence(feature))
        list.push_back(GeneralType{Role::suboccurrence});
    if (auto* occurrence = as<OccurrenceUsage>(&feature))
        if (auto portion = occurrence->portion_kind())
            list.push_back(GeneralType{*portion == PortionKind::Snapshot ? Role::snapshot : Role::timeslice});
}

/// An end feature of a connector or an association (or one of their usages
/// and definitions), owned through a feature membership.
bool is_association_end(const Feature& feature) {
    static const KindSet association_kinds{T::Association,    T::AssociationStructure, T::Interaction,
                                           T::FlowDefinition, T::ConnectionDefinition, T::AllocationDefinition,
                                           T::InterfaceDefinition, T::Connector,       T::Succession,
                                           T::BindingConnector, T::Flow,               T::SuccessionFlow,
                                           T::ConnectionUsage, T::InterfaceUsage,      T::AllocationUsage,
                                           T::BindingConnectorAsUsage, T::SuccessionAsUsage, T::FlowUsage,
                                           T::SuccessionFlowUsage};
    // A SysML end of a definition is owned through a plain feature
    // membership and carries the end flag; it is an end all the same.
    const Element* parent = feature.parent();
    const bool end = owned_through(feature, T::EndFeatureMembership) ||
                     (feature.is_end() && parent != nullptr && is_subtype_kind(parent->type_id(), T::FeatureMembership));
    return end && association_kinds.has(feature.owning_type());
}

/// The role the usage plays as an owned performance, subperformance or
/// enclosed performance, if any.
std::optional<Role> performance_kind(const Feature& feature) {
    const Role role = step_rule(feature);
    return role == Role::base ? std::nullopt : std::optional<Role>(role);
}

/// The requirement role of a constraint: a verified requirement of a
/// verification case's objective, or an assumed or required constraint.
std::optional<Role> requirement_kind(const Feature& feature) {
    const Element* parent = feature.parent();
    const auto* membership = as<RequirementConstraintMembership>(parent);
    if (membership == nullptr) return std::nullopt;
    static const KindSet requirement_usage_classes{T::RequirementUsage, T::ConcernUsage, T::ViewpointUsage,
                                                   T::SatisfyRequirementUsage};
    if (membership->type_id() == T::RequirementVerificationMembership && requirement_usage_classes.has(&feature)) {
        const Element* objective = membership->owner_link();
        const Element* objective_membership = objective != nullptr ? objective->parent() : nullptr;
        const Element* verification_case =
            objective_membership != nullptr && objective_membership->type_id() == T::ObjectiveMembership
                ? objective_membership->owner_link()
                : nullptr;
        if (requirement_usage_classes.has(objective) && verification_case != nullptr &&
            (verification_case->type_id() == T::VerificationCaseUsage ||
             verification_case->type_id() == T::VerificationCaseDefinition))
            return Role::verification;
    }
    return membership->kind() == RequirementConstraintKind::Requirement ? Role::requirement : Role::assumption;
}

bool composite_in_item(const Feature& feature) {
    return feature.is_composite() && item_kinds().has(feature.owning_type());
}

bool owned_by_view(const Feature& feature) {
    const Type* owner = feature.owning_type();
    return owner != nullptr && (owner->type_id() == T::ViewUsage || owner->type_id() == T::ViewDefinition);
}

/// The requirement a satisfy usage names through its own reference.
bool satisfies_viewpoint(const Feature& feature) {
    const auto& list = feature.heritage();
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] != T::ReferenceSubsetting || list.relationship_at(i)->is_implied()) continue;
        const Element* satisfied = list.element_at(i);
        return satisfied != nullptr && satisfied->type_id() == T::ViewpointUsage;
    }
    return false;
}

/// A one-entry list with the main role, then `participant` for an end of a
/// connector or association.
std::vector<GeneralType> common_start(const Type& type) {
    std::vector<GeneralType> list{GeneralType{implicit_specialization_kind(type)}};
    if (const auto* feature = as<Feature>(&type); feature != nullptr && is_association_end(*feature))
        list.push_back(GeneralType{Role::participant});
    return list;
}

void append(std::vector<GeneralType>& list, std::optional<Role> role) {
    if (role) list.push_back(GeneralType{*role});
}

std::vector<GeneralType> action_usage_specializations(const Feature& feature) {
    std::vector<GeneralType> list = common_start(feature);
    append_occurrence_specializations(list, feature);
    if (is_subaction(feature)) list.push_back(GeneralType{Role::subaction});
    else if (feature.is_composite() && part_kinds().has(feature.owning_type()))
        list.push_back(GeneralType{Role::owned_action});
    append(list, performance_kind(feature));
    return list;
}

std::vector<GeneralType> constraint_usage_specializations(const Feature& feature) {
    std::vector<GeneralType> list = common_start(feature);
    append_occurrence_specializations(list, feature);
    if (auto role = requirement_kind(feature)) list.insert(list.begin(), GeneralType{*role});
    if (composite_in_item(feature)) list.push_back(GeneralType{Role::checked_constraint});
    append(list, performance_kind(feature));
    return list;
}

/// The ordered implicit specialisations of a type, by its kind: its main
/// role, and the further roles it plays in its owner (association end,
/// occurrence, action, requirement, performance, ...).
std::vector<GeneralType> implicit_specialization_list(const Type& type) {
    const auto* feature = as<Feature>(&type);
    if (feature == nullptr) {
        std::vector<GeneralType> list{GeneralType{implicit_specialization_kind(type)}};
        // An individual definition also specialises the life of its
        // individual.
        if (const auto* definition = as<OccurrenceDefinition>(&type); definition != nullptr && definition->is_individual())
            list.push_back(GeneralType{Role::life});
        return list;
    }
    switch (type.type_id()) {
    case T::FlowEnd: return {};
    case T::ReferenceUsage: {
        const auto* transition = as<TransitionUsage>(feature->owning_type());
        if (transition != nullptr && transition->payload_member() == feature->parent()) return {};
        return common_start(type);
    }
    case T::AcceptActionUsage:
        if (const auto* membership = as<TransitionFeatureMembership>(feature->parent());
            membership != nullptr && membership->kind() == TransitionFeatureKind::Trigger)
            return {};
        return action_usage_specializations(*feature);
    case T::IfActionUsage: {
        auto list = action_usage_specializations(*feature);
        if (static_cast<const IfActionUsage&>(type).else_action_member() != nullptr)
            list.push_back(GeneralType{Role::if_then_else});
        return list;
    }
    case T::PerformActionUsage:
    case T::ExhibitStateUsage:
    case T::IncludeUseCaseUsage: {
        auto list = action_usage_specializations(*feature);
        // Parts (and connections, interfaces, allocations, views and
        // renderings) record what they perform or exhibit.
        if (part_kinds().has(feature->owning_type())) list.push_back(GeneralType{Role::performed_action});
        return list;
    }
    case T::ConstraintUsage:
    case T::RequirementUsage:
    case T::ViewpointUsage:
    case T::AssertConstraintUsage: return constraint_usage_specializations(*feature);
    case T::ConcernUsage: {
        auto list = constraint_usage_specializations(*feature);
        if (is_subrequirement(*feature)) list.push_back(GeneralType{Role::subrequirement});
        return list;
    }
    case T::SatisfyRequirementUsage: {
        auto list = constraint_usage_specializations(*feature);
        if (owned_by_view(*feature) && satisfies_viewpoint(*feature))
            list.push_back(GeneralType{Role::satisfied, T::Subsetting});
        return list;
    }
    case T::ConnectionUsage:
    case T::InterfaceUsage:
    case T::AllocationUsage: {
        auto list = common_start(type);
        if (composite_in_item(*feature)) list.push_back(GeneralType{Role::subpart});
        return list;
    }
    case T::ViewUsage:
    case T::RenderingUsage: {
        auto list = common_start(type);
        append_occurrence_specializations(list, *feature);
        if (composite_in_item(*feature)) list.push_back(GeneralType{Role::subpart});
        return list;
    }
    case T::PortUsage: {
        auto list = common_start(type);
        append_occurrence_specializations(list, *feature);
        if (is_object_part(*feature)) list.push_back(GeneralType{Role::subobject});
        return list;
    }
    case T::OccurrenceUsage:
    case T::ItemUsage:
    case T::PartUsage:
    case T::MetadataUsage:
    case T::EventOccurrenceUsage: {
        auto list = common_start(type);
        append_occurrence_specializations(list, *feature);
        return list;
    }
    default: break;
    }
    if (action_list_kinds().has(&type)) return action_usage_specializations(*feature);
    if (is<Expression>(type) || is<Invariant>(type) || type.type_id() == T::Flow || type.type_id() == T::SuccessionFlow) {
        auto list = common_start(type);
        append(list, performance_kind(*feature));
        return list;
    }
    return common_start(type);
}

void add_main_implicit_supertype(Type& type, const stdlib::Cached& cache, const SemaDiagnostic& report,
                                 const StaticIndex* index) {
    const std::vector<GeneralType> roles = implicit_specialization_list(type);
    add_implicit_supertypes(type, roles, cache, report, index);
}

/// Whether a heritage entry still waits for its reference.
bool has_unresolved_general(const Type& type) {
    const auto& list = type.heritage();
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        Element* general = list.element_at(i);
        if (general != nullptr && is_placeholder(*general)) return true;
    }
    return false;
}

/// The feature of the metadata's definitions that redefines `baseType`.
Feature* base_type_feature(const Type& metadata, const Element& base_type) {
    auto stream = heritage_stream(metadata);
    std::vector<const Type*> types{&metadata};
    while (auto supertype = stream.next()) types.push_back(supertype->target);
    for (const Type* type : types) {
        for (Element* r : type->owned_relationship_list().relationships()) {
            auto* membership = as<FeatureMembership>(r);
            auto* feature = membership != nullptr ? as<Feature>(membership->member_element()) : nullptr;
            if (feature == nullptr) continue;
            const auto& list = feature->heritage();
            auto kinds = list.relationship_types();
            for (std::uint32_t i = 0; i < kinds.size(); ++i) {
                if (kinds[i] != T::Redefinition) continue;
                auto* redefined = as<Type>(list.element_at(i));
                if (redefined == &base_type || (redefined != nullptr && specializes(*redefined, cast<Type>(base_type))))
                    return feature;
            }
        }
    }
    return nullptr;
}

/// The element a `baseType` value names: a feature reference's feature, or
/// the element a `meta` cast reads the metadata of; none for anything else.
Element* base_type_value(const Expression& value) {
    if (value.type_id() == T::FeatureReferenceExpression) return ResultTyping{value.result_typing()}.get();
    if (value.type_id() != T::OperatorExpression ||
        static_cast<const OperatorExpression&>(value).explicit_operator() != Operator::Meta)
        return nullptr;
    for (Element* r : value.owned_relationship_list().relationships()) {
        if (r == nullptr || r->type_id() != T::ParameterMembership) continue;
        auto* argument = as<Feature>(static_cast<Membership*>(r)->member_element());
        const Expression* operand = argument != nullptr ? argument->value_expression() : nullptr;
        if (const auto* access = as<MetadataAccessExpression>(operand)) return access->referenced_element();
        if (operand != nullptr && operand->type_id() == T::FeatureReferenceExpression)
            return ResultTyping{operand->result_typing()}.get();
        return nullptr;
    }
    return nullptr;
}

void discard_evaluation_report(void*, std::span<const Element* const>, DiagnosticArgs&&, fmt::string_view,
                               fmt::format_args) {}

/// The printed value of a `baseType` expression that names no element
/// directly (a literal, say), when it evaluates to something other than a
/// type; none when it does not evaluate.
std::optional<std::string> base_type_non_type_value(const Expression& value, const Element& metadata,
                                                    const stdlib::Cached& cache) {
    const vm::LibraryCache library = evaluation_library(&cache);
    vm::Context context(library);
    vm::Compiler compiler;
    vm::EvaluationOptions options;
    options.context = &context;
    options.scope = &metadata;
    auto result = compiler.evaluate(value, options, vm::DiagnosticSink{&discard_evaluation_report, nullptr});
    if (!result) return std::nullopt;
    if (result->is_element() && result->element() != nullptr && is<Type>(*result->element())) return std::nullopt;
    return fmt::format("{}", *result);
}

/// The metadata features and usages a type owns.
std::vector<Type*> owned_metadata(const Type& type) {
    std::vector<Type*> out;
    for (const auto* list : {&type.prefixes(), &type.owned_relationship_list()})
        for (std::uint32_t i = 0; i < list->size(); ++i)
            if (Element* element = list->element_at(i);
                element != nullptr && is_any<MetadataFeature, MetadataUsage>(*element) &&
                element->parent() == list->relationship_at(i))
                out.push_back(static_cast<Type*>(element));
    return out;
}

/// Adds the supertypes that semantic metadata on the type asks for. False
/// when the metadata is not resolved enough yet (and this is not the final
/// pass): the type waits.
bool add_semantic_metadata_supertypes(Type& type, const stdlib::Cached& cache, const SemaDiagnostic& report,
                                      bool final) {
    auto* semantic = as<Type>(cache.named(stdlib::Named::semantic_metadata));
    Element* base_type = cache.named(stdlib::Named::semantic_metadata_base_type);
    if (semantic == nullptr || base_type == nullptr) return true;
    for (Type* metadata : owned_metadata(type)) {
        if (!final && has_unresolved_general(*metadata)) return false;
        if (!specializes(*metadata, *semantic)) continue;
        Feature* feature = base_type_feature(*metadata, *base_type);
        if (feature == nullptr) continue;
        const Expression* value = feature->value_expression();
        if (value == nullptr) {
            report(*metadata, "model-error",
                   fmt::format("Incomplete semantic metadata - baseType {} has no feature value.",
                               format_element_path(*feature)),
                   {});
            continue;
        }
        Element* general = base_type_value(*value);
        if (general != nullptr && is_placeholder(*general)) {
            if (!final) return false;
            continue;
        }
        if (general == nullptr && !final) return false;
        auto* general_type = as<Type>(general);
        if (general_type == nullptr) {
            // A value that is there but is no type is shown; otherwise the
            // feature that gave none is named.
            std::optional<std::string> shown;
            if (general == nullptr) shown = base_type_non_type_value(*value, *metadata, cache);
            report(*metadata, "model-error",
                   shown ? fmt::format("Invalid semantic metadata - baseType does not return a type ({}).", *shown)
                         : fmt::format("Invalid semantic metadata - baseType {} does not return a type.",
                                       format_element_path(*feature)),
                   {});
            continue;
        }
        if (general_type == &type || specializes(type, *general_type)) continue;
        Types kind = T::Specialization;
        if (is<Feature>(type)) kind = is<Feature>(*general_type) ? T::Subsetting : T::FeatureTyping;
        else if (is<Classifier>(type) && is<Classifier>(*general_type)) kind = T::Subclassification;
        auto created = detail::RelatedElements::create_owned_relationship(
            {&type, &type.heritage()}, {general_type, std::nullopt, kind, detail::Ownership::Referenced});
        created.relationship->set_is_implied(true);
        created.relationship->set_sema_state(SemaState::Scoped);
        created.relationship->set_header(header::added_by_analysis, 1);
    }
    return true;
}

}  // namespace

void complete_resolved_type(Type& type, const stdlib::Cached& cache, const SemaDiagnostic& report,
                            const StaticIndex* index) {
    // A succession's ends and a transition's source decide its supertypes.
    complete_connection_ends(type);
    if (!has_own_implicit_supertypes(type)) {
        add_semantic_metadata_supertypes(type, cache, report, true);
        add_main_implicit_supertype(type, cache, report, index);
    }
    redefine_inherited_features(type, &cache);
    redefine_flow_payload(type);
    redefine_state_actions(type);
    redefine_transition_features(type);
    if (auto* feature = as<Feature>(&type); feature != nullptr && !feature->name() && !feature->short_name())
        name_from_naming_source(*feature);
}

Type* enclosing_occurrence_context(const Feature& feature) {
    static const KindSet step_kinds{{T::Step, T::Expression, T::LiteralExpression, T::LiteralString,
                                     T::LiteralRational, T::LiteralInteger, T::LiteralBoolean, T::LiteralInfinity,
                                     T::NullExpression, T::FeatureReferenceExpression, T::InstantiationExpression,
                                     T::InvocationExpression, T::ConstructorExpression, T::OperatorExpression,
                                     T::SelectExpression, T::CollectExpression, T::FeatureChainExpression,
                                     T::MetadataAccessExpression, T::BooleanExpression, T::TriggerInvocationExpression,
                                     T::IndexExpression, T::Invariant, T::Flow, T::SuccessionFlow, T::ConstraintUsage,
                                     T::AssertConstraintUsage},
                                    {&action_kinds(), &requirement_kinds()}};
    static const KindSet behaviour_classifiers{T::Behavior, T::Function, T::Predicate, T::Interaction,
                                               T::ActionDefinition, T::CalculationDefinition, T::CaseDefinition,
                                               T::AnalysisCaseDefinition, T::VerificationCaseDefinition,
                                               T::UseCaseDefinition, T::FlowDefinition, T::StateDefinition,
                                               T::ConstraintDefinition, T::RequirementDefinition,
                                               T::ConcernDefinition, T::ViewpointDefinition};
    static const KindSet constraint_kinds{T::ConstraintUsage,         T::AssertConstraintUsage, T::RequirementUsage,
                                          T::SatisfyRequirementUsage, T::ConcernUsage,          T::ViewpointUsage};
    static const KindSet item_owner_kinds{{T::ItemDefinition}, {&item_usage_classes()}};
    static const KindSet action_usages{{}, {&action_kinds()}};
    // The owner of the owning type when that is a feature, else the owning
    // type itself.
    auto owner_context = [](const Feature& x) -> Type* {
        Type* owner = x.owning_type();
        if (auto* owning_feature = as<Feature>(owner)) return owning_feature->owning_type();
        return owner;
    };
    // Each round moves one owner up; ownership has no cycles.
    const Feature* x = &feature;
    while (true) {
        Type* owner = x->owning_type();
        bool climb = false;
        // An enclosed performance of an action takes its context from its
        // owner.
        if (action_usages.has(x) && behaviour_kinds().has(owner)) climb = true;
        if (!climb && action_usages.has(x) && x->is_composite() && part_kinds().has(owner)) return owner;
        if (!climb && step_kinds.has(x)) {
            if (is_object_part(*x)) return owner;
            if (x->is_composite() && (step_kinds.has(owner) || behaviour_classifiers.has(owner))) climb = true;
        }
        if (!climb) {
            if (constraint_kinds.has(x) && x->is_composite() && item_owner_kinds.has(owner)) return owner_context(*x);
            if (x->type_id() == T::ViewpointUsage && owned_by_view(*x)) return owner_context(*x);
            if (x->type_id() == T::SatisfyRequirementUsage && owned_by_view(*x) && satisfies_viewpoint(*x))
                return owner_context(*x);
            return const_cast<Feature*>(x);
        }
        auto* owning_feature = as<Feature>(owner);
        if (owning_feature == nullptr) return owner;
        x = owning_feature;
    }
}

namespace {

/// Removes the implied entries of a list other than the heritage: only
/// analysis makes them. What they own is released with them.
void remove_implied_entries(Type& owner, GenericRelatedElements& list) {
    for (std::uint32_t i = list.size(); i-- > 0;) {
        Relationship* r = list.relationship_at(i);
        if (r != nullptr && r->is_implied()) detail::RelatedElements::erase_at({&owner, &list}, i, false);
    }
}

}  // namespace

void remove_implied_relationships(GeneratedDocument& document) {
    std::vector<Type*> types;
    document.for_each_of_subtype(T::Type, [&](Element& e) { types.push_back(static_cast<Type*>(&e)); });
    for (Type* type : types) {
        // Features that analysis made go with the membership that owns them.
        if (!type->is_alive()) continue;
        auto& list = type->heritage();
        for (std::uint32_t i = list.size(); i-- > 0;) {
            Relationship* r = list.relationship_at(i);
            if (r == nullptr || !r->is_implied() || r->get_header(header::added_by_analysis) == 0) continue;
            // A library element stays; a feature chain made for the
            // relationship goes with it.
            const Element* general = list.element_at(i);
            const bool owned = general != nullptr && general->parent() == r;
            detail::RelatedElements::erase_at({type, &list}, i, !owned);
        }
        // Type featurings and owning memberships are implied only when
        // analysis made them; what they own is released with them.
        remove_implied_entries(*type, type->type_relationships());
        remove_implied_entries(*type, type->owned_relationship_list());
        // Ends a succession was given, and a transition's source, first
        // parameter and link.
        if (auto* connector = as<Connector>(type)) remove_implied_entries(*type, connector->declared_ends());
        if (auto* usage = as<ConnectorAsUsage>(type)) remove_implied_entries(*type, usage->declared_ends());
        if (auto* transition = as<TransitionUsage>(type)) {
            if (auto accessor = transition->transition_link_source_member_accessor();
                accessor.membership() != nullptr && accessor.membership()->is_implied())
                accessor.remove_member_element();
            if (auto accessor = transition->transition_link_member_accessor();
                accessor.membership() != nullptr && accessor.membership()->is_implied())
                accessor.remove_member_element();
            if (auto accessor = transition->source_member_accessor();
                accessor.membership() != nullptr && accessor.membership()->is_implied())
                accessor.remove_member_element();
        }
        if (auto* feature = as<Feature>(type)) feature->update_parameter_direction();
        // A usage's time variance is computed, never written.
        if (auto* usage = as<Usage>(type)) set_may_time_vary(*usage, false);
        if (auto* loop = as<ForLoopActionUsage>(type))
            if (ReferenceUsage* variable = loop->loop_variable(); variable != nullptr && variable->parent() != nullptr)
                variable->parent()->set_header(header::visibility, static_cast<unsigned>(VisibilityKind::Unset));
    }
}

}  // namespace radude::sysml
