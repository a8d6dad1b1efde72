// The two registrars and their fixed order: a registry keeps the first rule
// registered under a key, and the lint section turns configurable rules off,
// sets their severities and hands them their options.

#include "radude/sysml.validation/registry.hpp"

#include "rules.hpp"

#include <radude/sysml.model/traits.hpp>

#include <fmt/format.h>

namespace radude::sysml {

namespace {

#ifndef RADUDE_RULE_DOCS_BASE
#define RADUDE_RULE_DOCS_BASE "https://docs.radude.invalid"
#endif

// The severity a lint entry gives: its default when absent, none for "off".
std::optional<DiagnosticSeverity> lint_severity(const std::optional<conf::DiagnosticSeverity>& entry,
                                                DiagnosticSeverity fallback) {
    if (!entry) return fallback;
    switch (*entry) {
        case conf::DiagnosticSeverity::error: return DiagnosticSeverity::Error;
        case conf::DiagnosticSeverity::warning: return DiagnosticSeverity::Warning;
        case conf::DiagnosticSeverity::information: return DiagnosticSeverity::Information;
        case conf::DiagnosticSeverity::hint: return DiagnosticSeverity::Hint;
        case conf::DiagnosticSeverity::off: return std::nullopt;
    }
    return fallback;
}

template <class Field>
const Field* lint_field(const conf::Lint* lint, Field conf::Lint::*field) {
    return lint != nullptr ? &(lint->*field) : nullptr;
}

std::optional<conf::DiagnosticSeverity> lint_entry(const conf::Lint* lint,
                                                   std::optional<conf::DiagnosticSeverity> conf::Lint::*field) {
    const auto* value = lint_field(lint, field);
    return value != nullptr ? *value : std::nullopt;
}

std::shared_ptr<ModelValidationRegistry> make_registry(bool locked) {
    return std::make_shared<ModelValidationRegistry>(typeid(SysMLTraits), LinkBuilder(rule_documentation_url), locked);
}

}  // namespace

std::optional<StringID> rule_documentation_url(const StringID& code) {
    return StringID(fmt::format("{}/about/rules/{}.html", RADUDE_RULE_DOCS_BASE, code.view()));
}

void register_kerml_rules(ValidationRegistry& registry, const conf::Lint* lint, bool sysml_mode) {
    using namespace rules;
    register_rule<Element, ElementIsImpliedIncluded>(registry);
    register_rule<Import, ImportExplicitVisibility>(registry);
    register_rule<Import, ImportTopLevelVisibility>(registry);
    register_rule<Namespace, NamespaceDistinguishability>(registry, NamespaceDistinguishability::kinds());
    register_rule<Specialization, SpecializationSpecificNotConjugated>(registry);
    register_rule<Type, TypeAtMostOneConjugator>(registry);
    if (!sysml_mode) {
        register_rule<Type, TypeDifferencingTypesNotSelf>(registry);
        register_rule<Type, TypeIntersectingTypesNotSelf>(registry);
        register_rule<Type, TypeOwnedDifferencingNotOne>(registry);
        register_rule<Type, TypeOwnedIntersectingNotOne>(registry);
        register_rule<Type, TypeOwnedMultiplicity>(registry);
        register_rule<Type, TypeOwnedUnioningNotOne>(registry);
        register_rule<Type, TypeUnioningTypesNotSelf>(registry);
    }
    register_rule<Classifier, ClassifierMultiplicityDomain>(registry);
    register_rule<Feature, FeatureChainingFeatureConformance>(registry);
    register_rule<Feature, FeatureChainingFeatureNotOne>(registry);
    register_rule<Feature, FeatureChainingFeaturesNotSelf>(registry);
    register_rule<Feature, FeatureMultiplicityDomain>(registry);
    register_rule<Feature, FeatureOwnedReferenceSubsetting>(registry);
    if (auto severity = lint_severity(lint_entry(lint, &conf::Lint::related_feature_conformance),
                                      DiagnosticSeverity::Warning)) {
        register_rule<ReferenceSubsetting>(registry, exactly<ReferenceSubsetting>(),
                                           RelatedFeatureConformance{*severity});
    }
    {
        RedefinitionConformance rule;
        if (lint != nullptr) rule.end_conformance = lint->redefinition_end_conformance;
        register_rule<Redefinition>(registry, exactly<Redefinition>(), rule);
    }
    register_rule<Redefinition, RedefinitionFeaturingTypes>(registry, exactly<Redefinition>());
    register_rule<Subsetting, SubsettingFeaturingTypes>(registry);
    register_rule<Subsetting, SubsettingConformance>(registry);
    register_rule<Type, DataTypeSpecialization>(registry, DataTypeSpecialization::kinds());
    register_rule<Type, ClassSpecialization>(registry, ClassSpecialization::kinds());
    register_rule<Type, StructureSpecialization>(registry, StructureSpecialization::kinds());
    register_rule<Type, AssociationBinarySpecialization>(registry, AssociationBinarySpecialization::kinds());
    register_rule<Type, AssociationEndTypes>(registry, AssociationBinarySpecialization::kinds());
    register_rule<Type, AssociationRelatedTypes>(registry, AssociationBinarySpecialization::kinds());
    register_rule<Type, BindingConnectorIsBinary>(registry, BindingConnectorIsBinary::kinds());
    register_rule<Type, ConnectorBinarySpecialization>(registry, ConnectorBinarySpecialization::kinds());
    register_rule<Type, ConnectorRelatedFeatures>(registry, ConnectorBinarySpecialization::kinds());
    register_rule<Type, BehaviorSpecialization>(registry, BehaviorSpecialization::kinds());
    register_rule<ParameterMembership, ParameterMembershipOwningType>(registry, ParameterMembershipOwningType::kinds());
    register_rule<Type, ExpressionResultExpressionMembership>(registry, ExpressionResultExpressionMembership::kinds());
    register_rule<Type, ExpressionReturnParameterMembership>(registry, ExpressionResultExpressionMembership::kinds());
    register_rule<Type, FunctionResultExpressionMembership>(registry, FunctionResultExpressionMembership::kinds());
    register_rule<Type, FunctionReturnParameterMembership>(registry, FunctionResultExpressionMembership::kinds());
    register_rule<ResultExpressionMembership, ResultExpressionMembershipOwningType>(registry);
    register_rule<ReturnParameterMembership, ReturnParameterMembershipOwningType>(registry);
    register_rule<FeatureChainExpression, FeatureChainExpressionConformance>(registry);
    register_rule<FeatureReferenceExpression, FeatureReferenceExpressionReferentIsFeature>(registry);
    {
        InvocationExpressionParameterRedefinition rule;
        rule.missing_severity = lint_severity(lint_entry(lint, &conf::Lint::invocation_expression_missing_arguments),
                                              DiagnosticSeverity::Warning);
        register_rule<InvocationExpression>(registry, exactly<InvocationExpression>(), rule);
    }
    register_rule<Flow, FlowPayloadFeature>(registry, exactly<Flow>() | exactly<SuccessionFlow>());
    register_rule<FlowEnd, FlowEndNestedFeature>(registry);
    register_rule<FlowEnd, FlowEndOwningType>(registry);
    register_rule<FeatureValue, FeatureValueOverriding>(registry);
    {
        MultiplicityRangeBoundResultTypes rule;
        if (lint != nullptr && lint->multiplicity_range_bound_result_types)
            rule.bound_type = *lint->multiplicity_range_bound_result_types;
        register_rule<MultiplicityRange>(registry, rule);
    }
    register_rule<Feature, MetadataFeatureAnnotatedElement>(registry, MetadataFeatureBody::kinds());
    register_rule<Feature, MetadataFeatureBody>(registry, MetadataFeatureBody::kinds());
    register_rule<Feature, MetadataFeatureMetaclass>(registry, MetadataFeatureBody::kinds());
    register_rule<ElementFilterMembership, ElementFilterMembershipConditionIsBoolean>(registry);
    register_rule<ElementFilterMembership, ElementFilterMembershipConditionIsModelLevelEvaluable>(registry);
    register_rule<Annotation, AnnotationAnnotatingElement>(registry);
    register_rule<CrossSubsetting, CrossSubsettingChain>(registry);
    register_rule<Feature, CrossFeatureSemantics>(registry);
    register_rule<Feature, FeatureConformance>(registry);
    register_rule<InstantiationExpression, InstantiationExpressionInstantiatedType>(
        registry, InstantiationExpressionInstantiatedType::kinds());
    register_rule<ConstructorExpression, ConstructorExpressionParameterRedefinition>(registry);
    if (auto severity = lint_severity(lint_entry(lint, &conf::Lint::global_namespace_distinguishability),
                                      DiagnosticSeverity::Warning)) {
        register_document_rule(registry, GlobalNamespaceDistinguishability{*severity});
    }
    if (auto severity = lint_severity(lint_entry(lint, &conf::Lint::standard_library_package),
                                      DiagnosticSeverity::Error)) {
        register_rule<LibraryPackage>(registry, StandardLibraryPackage{*severity});
    }
    if (auto severity = lint_severity(lint_entry(lint, &conf::Lint::type_error), DiagnosticSeverity::Error)) {
        register_rule<FeatureValue>(registry, exactly<FeatureValue>(), TypeChecker{*severity});
    }
    register_rule<Type, TypeSpecialization>(registry, TypeSpecialization::kinds());
    register_rule<Feature, FeatureSpecialization>(registry);
    if (auto severity = lint_severity(lint_entry(lint, &conf::Lint::type_specialization_not_self),
                                      DiagnosticSeverity::Warning)) {
        register_rule<Type>(registry, TypeSpecializationNotSelf{*severity});
    }
}

void register_sysml_rules(ValidationRegistry& registry, const conf::Lint* lint) {
    using namespace rules;
    register_rule<Definition, DefinitionVariationOwnedFeatureMembership>(registry);
    register_rule<Definition, DefinitionVariationSpecialization>(registry);
    register_rule<Usage, UsageVariationOwnedFeatureMembership>(registry);
    register_rule<Usage, UsageVariationSpecialization>(registry);
    register_rule<VariantMembership, VariantMembershipOwningNamespace>(registry);
    register_rule<AttributeDefinition, AttributeDefinitionFeatures>(registry);
    register_rule<AttributeUsage, AttributeUsageFeatures>(registry);
    register_rule<EventOccurrenceUsage, EventOccurrenceUsageReference>(registry, EventOccurrenceUsageReference::kinds());
    register_rule<OccurrenceUsage, OccurrenceUsageIndividualDefinition>(registry);
    register_rule<OccurrenceUsage, OccurrenceUsageIndividualUsage>(registry);
    register_rule<ConjugatedPortDefinition, ConjugatedPortDefinitionConjugatedPortDefinitionIsEmpty>(registry);
    register_rule<ConjugatedPortDefinition, ConjugatedPortDefinitionOriginalPortDefinition>(registry);
    register_rule<PortDefinition, PortDefinitionOwnedUsagesNotComposite>(registry);
    register_rule<PortUsage, PortUsageNestedUsagesNotComposite>(registry);
    register_rule<AcceptActionUsage, AcceptActionUsageParameters>(registry);
    register_rule<AssignmentActionUsage, AssignmentActionUsageReferent>(registry);
    register_rule<ControlNode, ControlNodeOwningType>(registry);
    register_rule<ForLoopActionUsage, ForLoopActionUsageLoopVariable>(registry);
    register_rule<ForLoopActionUsage, ForLoopActionUsageParameters>(registry);
    register_rule<IfActionUsage, IfActionUsageParameters>(registry);
    register_rule<PerformActionUsage, PerformActionUsageReference>(registry, PerformActionUsageReference::kinds());
    register_rule<SendActionUsage, SendActionParameters>(registry);
    register_rule<TriggerInvocationExpression, TriggerInvocationExpressionAfterArgument>(registry);
    register_rule<TriggerInvocationExpression, TriggerInvocationExpressionAtArgument>(registry);
    register_rule<TriggerInvocationExpression, TriggerInvocationExpressionWhenArgument>(registry);
    register_rule<WhileLoopActionUsage, WhileLoopActionUsageParameters>(registry);
    register_rule<ExhibitStateUsage, ExhibitStateUsageReference>(registry);
    register_rule<StateSubactionMembership, StateSubactionMembershipOwningType>(registry);
    register_rule<StateDefinition, StateDefinitionParallelSubactions>(registry);
    register_rule<StateDefinition, StateDefinitionStateSubactionKind>(registry);
    register_rule<StateUsage, StateUsageParallelSubactions>(registry);
    register_rule<StateUsage, StateUsageStateSubactionKind>(registry);
    register_rule<TransitionFeatureMembership, TransitionFeatureMembershipEffectAction>(registry);
    register_rule<TransitionFeatureMembership, TransitionFeatureMembershipGuardExpression>(registry);
    register_rule<TransitionFeatureMembership, TransitionFeatureMembershipOwningType>(registry);
    register_rule<TransitionFeatureMembership, TransitionFeatureMembershipTriggerAction>(registry);
    register_rule<TransitionUsage, TransitionUsageParameters>(registry);
    register_rule<TransitionUsage, TransitionUsageSuccession>(registry);
    register_rule<AssertConstraintUsage, AssertConstraintUsageReference>(registry, AssertConstraintUsageReference::kinds());
    register_rule<ActorMembership, ActorMembershipOwningType>(registry);
    register_rule<RequirementConstraintMembership, RequirementConstraintMembershipIsComposite>(registry);
    register_rule<RequirementConstraintMembership, RequirementConstraintMembershipOwningType>(registry);
    register_rule<RequirementDefinition, RequirementDefinitionOnlyOneSubject>(registry);
    register_rule<RequirementDefinition, RequirementDefinitionSubjectParameterPosition>(registry);
    register_rule<RequirementUsage, RequirementUsageOnlyOneSubject>(registry);
    register_rule<RequirementUsage, RequirementUsageSubjectParameterPosition>(registry);
    register_rule<SatisfyRequirementUsage, SatisfyRequirementUsageReference>(registry);
    register_rule<SubjectMembership, SubjectMembershipOwningType>(registry);
    register_rule<StakeholderMembership, StakeholderMembershipOwningType>(registry);
    register_rule<CaseDefinition, CaseDefinitionOnlyOneObjective>(registry);
    register_rule<CaseDefinition, CaseDefinitionOnlyOneSubject>(registry);
    register_rule<CaseDefinition, CaseDefinitionSubjectParameterPosition>(registry);
    register_rule<CaseUsage, CaseUsageOnlyOneObjective>(registry);
    register_rule<CaseUsage, CaseUsageOnlyOneSubject>(registry);
    register_rule<CaseUsage, CaseUsageSubjectParameterPosition>(registry);
    register_rule<ObjectiveMembership, ObjectiveMembershipIsComposite>(registry);
    register_rule<ObjectiveMembership, ObjectiveMembershipOwningType>(registry);
    register_rule<RequirementVerificationMembership, RequirementVerificationMembershipOwningType>(registry);
    register_rule<IncludeUseCaseUsage, IncludeUseCaseUsageReference>(registry);
    register_rule<Expose, ExposeOwningNamespace>(registry);
    register_rule<ViewDefinition, ViewDefinitionOnlyOneViewRendering>(registry);
    register_rule<ViewRenderingMembership, ViewRenderingMembershipOwningType>(registry);
    register_rule<ViewUsage, ViewUsageOnlyOneViewRendering>(registry);
    register_rule<FlowDefinition, FlowDefinitionConnectionEnds>(registry);
    register_rule<TransitionUsage, TransitionUsageTriggerActions>(registry);
    register_rule<OccurrenceUsage, OccurrenceUsagePortionKind>(registry);
    if (auto severity = lint_severity(lint_entry(lint, &conf::Lint::quantity_operator_expression),
                                      DiagnosticSeverity::Error))
        register_rule<OperatorExpression>(registry, exactly<OperatorExpression>(),
                                          QuantityOperatorExpression{*severity});
    if (auto severity = lint_severity(lint_entry(lint, &conf::Lint::usage_feature_typing), DiagnosticSeverity::Error))
        register_rule<FeatureTyping>(registry, UsageFeatureTyping{*severity});
}

std::shared_ptr<ModelValidationRegistry> make_kerml_validation_registry(const conf::Lint* lint) {
    auto registry = make_registry(true);
    register_kerml_rules(*registry, lint, false);
    return registry;
}

std::shared_ptr<ModelValidationRegistry> make_kerml_validation_registry_unlocked(const conf::Lint* lint) {
    auto registry = make_registry(false);
    register_kerml_rules(*registry, lint, false);
    return registry;
}

std::shared_ptr<ModelValidationRegistry> make_sysml_validation_registry(const conf::Lint* lint) {
    auto registry = make_registry(true);
    register_kerml_rules(*registry, lint, true);
    register_sysml_rules(*registry, lint);
    return registry;
}

std::shared_ptr<ModelValidationRegistry> make_sysml_validation_registry_unlocked(const conf::Lint* lint) {
    auto registry = make_registry(false);
    register_kerml_rules(*registry, lint, true);
    register_sysml_rules(*registry, lint);
    return registry;
}

}  // namespace radude::sysml
