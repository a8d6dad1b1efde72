// Kinds of classifiers kept apart: data types, classes, associations,
// structures and behaviors must not specialize each other's kinds.

#include "checks.hpp"
#include "documentation.hpp"
#include "rules.hpp"

#include <fmt/format.h>

#include <initializer_list>

namespace radude::sysml::rules {

namespace {

RuleKinds kinds(std::initializer_list<Types> list) {
    RuleKinds set;
    for (Types kind : list) set.set(static_cast<std::size_t>(kind));
    return set;
}

const RuleKinds& class_or_association() {
    static const RuleKinds set = kinds(
        {Types::Class, Types::Structure, Types::Behavior, Types::Function, Types::Metaclass, Types::Association,
         Types::AssociationStructure, Types::Predicate, Types::Interaction, Types::OccurrenceDefinition,
         Types::ItemDefinition, Types::PartDefinition, Types::PortDefinition, Types::ConjugatedPortDefinition,
         Types::ConnectionDefinition, Types::AllocationDefinition, Types::ConstraintDefinition,
         Types::RequirementDefinition, Types::ConcernDefinition, Types::ActionDefinition, Types::CalculationDefinition,
         Types::CaseDefinition, Types::AnalysisCaseDefinition, Types::VerificationCaseDefinition,
         Types::UseCaseDefinition, Types::ViewDefinition, Types::ViewpointDefinition, Types::RenderingDefinition,
         Types::InterfaceDefinition, Types::MetadataDefinition, Types::FlowDefinition, Types::StateDefinition});
    return set;
}
const RuleKinds& data_types() {
    static const RuleKinds set = kinds({Types::DataType, Types::AttributeDefinition, Types::EnumerationDefinition});
    return set;
}
const RuleKinds& associations() {
    static const RuleKinds set =
        kinds({Types::Association, Types::AssociationStructure, Types::Interaction, Types::ConnectionDefinition,
               Types::AllocationDefinition, Types::InterfaceDefinition, Types::FlowDefinition});
    return set;
}
const RuleKinds& behaviors() {
    static const RuleKinds set =
        kinds({Types::Behavior, Types::Function, Types::Predicate, Types::Interaction, Types::ConstraintDefinition,
               Types::RequirementDefinition, Types::ConcernDefinition, Types::ActionDefinition,
               Types::CalculationDefinition, Types::CaseDefinition, Types::AnalysisCaseDefinition,
               Types::VerificationCaseDefinition, Types::UseCaseDefinition, Types::ViewpointDefinition,
               Types::FlowDefinition, Types::StateDefinition});
    return set;
}
const RuleKinds& structures() {
    static const RuleKinds set =
        kinds({Types::Structure, Types::Metaclass, Types::AssociationStructure, Types::ItemDefinition,
               Types::PartDefinition, Types::PortDefinition, Types::ConjugatedPortDefinition,
               Types::ConnectionDefinition, Types::AllocationDefinition, Types::ViewDefinition,
               Types::RenderingDefinition, Types::InterfaceDefinition, Types::MetadataDefinition});
    return set;
}

void check_forbidden_specialization(const Type& classifier, const RuleKinds& forbidden, RuleContext& context,
                                    std::string_view message) {
    const auto& heritage = classifier.heritage();
    std::vector<DiagnosticRelatedInformation> related;
    for (std::uint32_t i = 0; i < heritage.size(); ++i) {
        const Element* general = heritage.elements()[i];
        const auto* relationship = as<Relationship>(heritage.relationships()[i]);
        if (general == nullptr || relationship == nullptr) continue;
        if (!forbidden.test(static_cast<std::size_t>(general->type_id()))) continue;
        // Analysis adds implied specializations on purpose; one that comes
        // first means the classifier's kind is what the library intends.
        if (relationship->is_implied() && related.empty()) return;
        related.push_back(note_at(*relationship, fmt::format("{} specialized here", kind_name(general->type_id()))));
    }
    if (related.empty()) return;
    DiagnosticArgs args = at_node(classifier);
    args.related_information = std::move(related);
    context.report(std::move(args), "{}", message);
}

}  // namespace

RuleDescriptor DataTypeSpecialization::descriptor() {
    return make_descriptor("data-type-specialization", documentation("data-type-specialization"));
}
RuleKinds DataTypeSpecialization::kinds() { return data_types(); }
void DataTypeSpecialization::check(const Type& element, RuleContext& context) const {
    check_forbidden_specialization(element, class_or_association(), context,
                                   "A data type must not specialize a class or an association");
}

RuleDescriptor ClassSpecialization::descriptor() {
    return make_descriptor("class-specialization", documentation("class-specialization"));
}
RuleKinds ClassSpecialization::kinds() {
    return kinds_of<Class>() | kinds_of<OccurrenceDefinition>() | kinds_of<AssociationStructure>();
}
void ClassSpecialization::check(const Type& element, RuleContext& context) const {
    if (associations().test(static_cast<std::size_t>(element.type_id()))) {
        check_forbidden_specialization(element, data_types(), context, "An association must not specialize a data type");
    } else {
        static const RuleKinds forbidden = data_types() | associations();
        check_forbidden_specialization(element, forbidden, context,
                                       "A classifier must not specialize a data type or an association");
    }
}

RuleDescriptor StructureSpecialization::descriptor() {
    return make_descriptor("structure-specialization", documentation("structure-specialization"));
}
RuleKinds StructureSpecialization::kinds() { return structures(); }
void StructureSpecialization::check(const Type& element, RuleContext& context) const {
    check_forbidden_specialization(element, behaviors(), context, "A structure must not specialize a behavior");
}

RuleDescriptor BehaviorSpecialization::descriptor() {
    return make_descriptor("behavior-specialization", documentation("behavior-specialization"));
}
RuleKinds BehaviorSpecialization::kinds() {
    return rules::kinds({Types::Behavior, Types::Function, Types::Predicate, Types::ActionDefinition,
                         Types::CalculationDefinition, Types::CaseDefinition, Types::AnalysisCaseDefinition,
                         Types::VerificationCaseDefinition, Types::UseCaseDefinition, Types::StateDefinition});
}
void BehaviorSpecialization::check(const Type& element, RuleContext& context) const {
    check_forbidden_specialization(element, structures(), context, "A behavior must not specialize a structure");
}

}  // namespace radude::sysml::rules
