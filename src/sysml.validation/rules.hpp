#pragma once
// The rule structs: each has a `descriptor()` and a `check` body that takes
// one element of its kinds and the context. Stateless rules are empty; rules
// configured at registration hold their option.

#include "radude/sysml.validation/rule_object.hpp"

#include <radude/sysml.conf/config.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace radude::sysml::rules {

// Element, import and namespace rules.
struct ElementIsImpliedIncluded {
    static RuleDescriptor descriptor();
    void check(const Element& element, RuleContext& context) const;
};
struct ImportExplicitVisibility {
    static RuleDescriptor descriptor();
    void check(const Import& import, RuleContext& context) const;
};
struct ImportTopLevelVisibility {
    static RuleDescriptor descriptor();
    void check(const Import& import, RuleContext& context) const;
};
struct NamespaceDistinguishability {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Namespace& ns, RuleContext& context) const;
};

/// Top-level names declared by another document of the build too.
struct GlobalNamespaceDistinguishability {
    DiagnosticSeverity severity = DiagnosticSeverity::Warning;
    static RuleDescriptor descriptor();
    void check(const GeneratedDocument& document, RuleContext& context) const;
};

/// Library packages marked standard outside the standard library.
struct StandardLibraryPackage {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    static RuleDescriptor descriptor();
    void check(const LibraryPackage& package, RuleContext& context) const;
};
struct FeatureReferenceExpressionReferentIsFeature {
    static RuleDescriptor descriptor();
    void check(const FeatureReferenceExpression& expression, RuleContext& context) const;
};

// Type rules.
struct SpecializationSpecificNotConjugated {
    static RuleDescriptor descriptor();
    void check(const Specialization& specialization, RuleContext& context) const;
};
struct TypeAtMostOneConjugator {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeDifferencingTypesNotSelf {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeIntersectingTypesNotSelf {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedDifferencingNotOne {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedIntersectingNotOne {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedMultiplicity {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeOwnedUnioningNotOne {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct TypeUnioningTypesNotSelf {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
/// Conjugated types reach `Base::Anything`, conjugated features `Base::things`.
struct TypeSpecialization {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& type, RuleContext& context) const;
};
struct FeatureSpecialization {
    static RuleDescriptor descriptor();
    void check(const Feature& feature, RuleContext& context) const;
};
struct TypeSpecializationNotSelf {
    DiagnosticSeverity severity = DiagnosticSeverity::Warning;
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};

// Feature rules.
struct FeatureChainingFeatureNotOne {
    static RuleDescriptor descriptor();
    void check(const Feature& element, RuleContext& context) const;
};
struct FeatureChainingFeaturesNotSelf {
    static RuleDescriptor descriptor();
    void check(const Feature& element, RuleContext& context) const;
};
struct FeatureOwnedReferenceSubsetting {
    static RuleDescriptor descriptor();
    void check(const Feature& element, RuleContext& context) const;
};
struct ClassifierMultiplicityDomain {
    static RuleDescriptor descriptor();
    void check(const Classifier& classifier, RuleContext& context) const;
};
struct FeatureChainingFeatureConformance {
    static RuleDescriptor descriptor();
    void check(const Feature& feature, RuleContext& context) const;
};
struct FeatureMultiplicityDomain {
    static RuleDescriptor descriptor();
    void check(const Feature& feature, RuleContext& context) const;
};

// Association and connector ends.
struct AssociationBinarySpecialization {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& type, RuleContext& context) const;
};
struct AssociationEndTypes {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct AssociationRelatedTypes {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};
struct BindingConnectorIsBinary {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& connector, RuleContext& context) const;
};
struct ConnectorBinarySpecialization {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& type, RuleContext& context) const;
};
struct ConnectorRelatedFeatures {
    static RuleDescriptor descriptor();
    void check(const Type& type, RuleContext& context) const;
};

// Metadata features and annotations.
/// The metaclasses a metadata feature's annotated-element features admit.
struct MetadataFeatureAnnotatedElement {
    static RuleDescriptor descriptor();
    void check(const Feature& metadata, RuleContext& context) const;
};
struct MetadataFeatureBody {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Feature& metadata, RuleContext& context) const;
};
struct MetadataFeatureMetaclass {
    static RuleDescriptor descriptor();
    void check(const Feature& metadata, RuleContext& context) const;
};
struct AnnotationAnnotatingElement {
    static RuleDescriptor descriptor();
    void check(const Annotation& annotation, RuleContext& context) const;
};

struct FeatureChainExpressionConformance {
    static RuleDescriptor descriptor();
    void check(const FeatureChainExpression& expression, RuleContext& context) const;
};
struct InstantiationExpressionInstantiatedType {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const InstantiationExpression& expression, RuleContext& context) const;
};
/// Arguments of an invocation bind inputs of the invoked behavior; inputs
/// left without argument or default are reported with `missing_severity`,
/// not at all when it is absent.
struct InvocationExpressionParameterRedefinition {
    std::optional<DiagnosticSeverity> missing_severity = DiagnosticSeverity::Warning;
    static RuleDescriptor descriptor();
    void check(const InvocationExpression& expression, RuleContext& context) const;
};
struct ConstructorExpressionParameterRedefinition {
    static RuleDescriptor descriptor();
    void check(const ConstructorExpression& expression, RuleContext& context) const;
};

struct ElementFilterMembershipConditionIsBoolean {
    static RuleDescriptor descriptor();
    void check(const ElementFilterMembership& membership, RuleContext& context) const;
};

struct ElementFilterMembershipConditionIsModelLevelEvaluable {
    static RuleDescriptor descriptor();
    void check(const ElementFilterMembership& membership, RuleContext& context) const;
};

// Cross subsettings and cross features.
struct CrossSubsettingChain {
    static RuleDescriptor descriptor();
    void check(const CrossSubsetting& subsetting, RuleContext& context) const;
};
struct CrossFeatureSemantics {
    static RuleDescriptor descriptor();
    void check(const Feature& feature, RuleContext& context) const;
};

/// Flags of a feature that cannot hold together; one rule, five codes.
struct FeatureConformance {
    static RuleDescriptor descriptor();
    void check(const Feature& feature, RuleContext& context) const;
};

// Redefinitions and subsettings.
/// Whether "subsetting-featuring-types" also examines the implied subsettings
/// that resolution adds: read once from the environment variable
/// `RADUDE_VALIDATE_IGNORED` (set with any value), changeable afterwards.
bool validate_ignored() noexcept;
void set_validate_ignored(bool value) noexcept;

struct RedefinitionConformance {
    conf::RedefinitionEndConformance end_conformance = conf::RedefinitionEndConformance::standard;
    static RuleDescriptor descriptor();
    void check(const Redefinition& redefinition, RuleContext& context) const;
};
struct RedefinitionFeaturingTypes {
    static RuleDescriptor descriptor();
    void check(const Redefinition& redefinition, RuleContext& context) const;
};
struct SubsettingFeaturingTypes {
    static RuleDescriptor descriptor();
    void check(const Subsetting& subsetting, RuleContext& context) const;
};
struct SubsettingConformance {
    static RuleDescriptor descriptor();
    void check(const Subsetting& subsetting, RuleContext& context) const;
};

// Classifier specializations.
struct DataTypeSpecialization {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& element, RuleContext& context) const;
};
struct ClassSpecialization {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& element, RuleContext& context) const;
};
struct StructureSpecialization {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& element, RuleContext& context) const;
};
struct BehaviorSpecialization {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& element, RuleContext& context) const;
};

// Parameter, result and return memberships.
struct ParameterMembershipOwningType {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const ParameterMembership& membership, RuleContext& context) const;
};
struct ExpressionResultExpressionMembership {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& element, RuleContext& context) const;
};
struct ExpressionReturnParameterMembership {
    static RuleDescriptor descriptor();
    void check(const Type& element, RuleContext& context) const;
};
struct FunctionResultExpressionMembership {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Type& element, RuleContext& context) const;
};
struct FunctionReturnParameterMembership {
    static RuleDescriptor descriptor();
    void check(const Type& element, RuleContext& context) const;
};
struct ResultExpressionMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const ResultExpressionMembership& membership, RuleContext& context) const;
};
struct ReturnParameterMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const ReturnParameterMembership& membership, RuleContext& context) const;
};

// Flows and feature values.
struct FlowPayloadFeature {
    static RuleDescriptor descriptor();
    void check(const Flow& flow, RuleContext& context) const;
};
struct FlowEndNestedFeature {
    static RuleDescriptor descriptor();
    void check(const FlowEnd& end, RuleContext& context) const;
};
struct FeatureValueOverriding {
    static RuleDescriptor descriptor();
    void check(const FeatureValue& value, RuleContext& context) const;
};
struct FlowEndOwningType {
    static RuleDescriptor descriptor();
    void check(const FlowEnd& element, RuleContext& context) const;
};

// Systems-language rules.
struct DefinitionVariationOwnedFeatureMembership {
    static RuleDescriptor descriptor();
    void check(const Definition& element, RuleContext& context) const;
};
struct DefinitionVariationSpecialization {
    static RuleDescriptor descriptor();
    void check(const Definition& element, RuleContext& context) const;
};
struct UsageVariationOwnedFeatureMembership {
    static RuleDescriptor descriptor();
    void check(const Usage& element, RuleContext& context) const;
};
struct UsageVariationSpecialization {
    static RuleDescriptor descriptor();
    void check(const Usage& element, RuleContext& context) const;
};
struct VariantMembershipOwningNamespace {
    static RuleDescriptor descriptor();
    void check(const VariantMembership& element, RuleContext& context) const;
};
struct ControlNodeOwningType {
    static RuleDescriptor descriptor();
    void check(const ControlNode& element, RuleContext& context) const;
};
struct StateSubactionMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const StateSubactionMembership& element, RuleContext& context) const;
};
struct TransitionFeatureMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const TransitionFeatureMembership& element, RuleContext& context) const;
};
struct ActorMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const ActorMembership& element, RuleContext& context) const;
};
struct RequirementConstraintMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const RequirementConstraintMembership& element, RuleContext& context) const;
};
struct SubjectMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const SubjectMembership& element, RuleContext& context) const;
};
struct StakeholderMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const StakeholderMembership& element, RuleContext& context) const;
};
struct ObjectiveMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const ObjectiveMembership& element, RuleContext& context) const;
};
struct RequirementVerificationMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const RequirementVerificationMembership& element, RuleContext& context) const;
};
struct ExposeOwningNamespace {
    static RuleDescriptor descriptor();
    void check(const Expose& element, RuleContext& context) const;
};
struct ViewRenderingMembershipOwningType {
    static RuleDescriptor descriptor();
    void check(const ViewRenderingMembership& element, RuleContext& context) const;
};
struct PortDefinitionOwnedUsagesNotComposite {
    static RuleDescriptor descriptor();
    void check(const PortDefinition& element, RuleContext& context) const;
};
struct PortUsageNestedUsagesNotComposite {
    static RuleDescriptor descriptor();
    void check(const PortUsage& element, RuleContext& context) const;
};
struct OccurrenceUsagePortionKind {
    static RuleDescriptor descriptor();
    void check(const OccurrenceUsage& element, RuleContext& context) const;
};
struct StateDefinitionParallelSubactions {
    static RuleDescriptor descriptor();
    void check(const StateDefinition& element, RuleContext& context) const;
};
struct StateDefinitionStateSubactionKind {
    static RuleDescriptor descriptor();
    void check(const StateDefinition& element, RuleContext& context) const;
};
struct StateUsageParallelSubactions {
    static RuleDescriptor descriptor();
    void check(const StateUsage& element, RuleContext& context) const;
};
struct StateUsageStateSubactionKind {
    static RuleDescriptor descriptor();
    void check(const StateUsage& element, RuleContext& context) const;
};
struct TransitionFeatureMembershipEffectAction {
    static RuleDescriptor descriptor();
    void check(const TransitionFeatureMembership& element, RuleContext& context) const;
};
struct TransitionFeatureMembershipTriggerAction {
    static RuleDescriptor descriptor();
    void check(const TransitionFeatureMembership& element, RuleContext& context) const;
};
struct RequirementConstraintMembershipIsComposite {
    static RuleDescriptor descriptor();
    void check(const RequirementConstraintMembership& element, RuleContext& context) const;
};
struct RequirementDefinitionOnlyOneSubject {
    static RuleDescriptor descriptor();
    void check(const RequirementDefinition& element, RuleContext& context) const;
};
struct RequirementUsageOnlyOneSubject {
    static RuleDescriptor descriptor();
    void check(const RequirementUsage& element, RuleContext& context) const;
};
struct CaseDefinitionOnlyOneObjective {
    static RuleDescriptor descriptor();
    void check(const CaseDefinition& element, RuleContext& context) const;
};
struct CaseDefinitionOnlyOneSubject {
    static RuleDescriptor descriptor();
    void check(const CaseDefinition& element, RuleContext& context) const;
};
struct CaseUsageOnlyOneObjective {
    static RuleDescriptor descriptor();
    void check(const CaseUsage& element, RuleContext& context) const;
};
struct CaseUsageOnlyOneSubject {
    static RuleDescriptor descriptor();
    void check(const CaseUsage& element, RuleContext& context) const;
};
struct ObjectiveMembershipIsComposite {
    static RuleDescriptor descriptor();
    void check(const ObjectiveMembership& element, RuleContext& context) const;
};
struct ViewDefinitionOnlyOneViewRendering {
    static RuleDescriptor descriptor();
    void check(const ViewDefinition& element, RuleContext& context) const;
};
struct ViewUsageOnlyOneViewRendering {
    static RuleDescriptor descriptor();
    void check(const ViewUsage& element, RuleContext& context) const;
};
struct FlowDefinitionConnectionEnds {
    static RuleDescriptor descriptor();
    void check(const FlowDefinition& element, RuleContext& context) const;
};
struct UsageFeatureTyping {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    static RuleDescriptor descriptor();
    void check(const FeatureTyping& typing, RuleContext& context) const;
};

// Conjugated port definitions.
struct ConjugatedPortDefinitionConjugatedPortDefinitionIsEmpty {
    static RuleDescriptor descriptor();
    void check(const ConjugatedPortDefinition& definition, RuleContext& context) const;
};
struct ConjugatedPortDefinitionOriginalPortDefinition {
    static RuleDescriptor descriptor();
    void check(const ConjugatedPortDefinition& definition, RuleContext& context) const;
};

// Subjects as first input parameters.
struct RequirementDefinitionSubjectParameterPosition {
    static RuleDescriptor descriptor();
    void check(const RequirementDefinition& element, RuleContext& context) const;
};
struct RequirementUsageSubjectParameterPosition {
    static RuleDescriptor descriptor();
    void check(const RequirementUsage& element, RuleContext& context) const;
};
struct CaseDefinitionSubjectParameterPosition {
    static RuleDescriptor descriptor();
    void check(const CaseDefinition& element, RuleContext& context) const;
};
struct CaseUsageSubjectParameterPosition {
    static RuleDescriptor descriptor();
    void check(const CaseUsage& element, RuleContext& context) const;
};

// Parameters that the notation gives to actions.
struct AcceptActionUsageParameters {
    static RuleDescriptor descriptor();
    void check(const AcceptActionUsage& element, RuleContext& context) const;
};
struct AssignmentActionUsageReferent {
    static RuleDescriptor descriptor();
    void check(const AssignmentActionUsage& element, RuleContext& context) const;
};
struct ForLoopActionUsageLoopVariable {
    static RuleDescriptor descriptor();
    void check(const ForLoopActionUsage& element, RuleContext& context) const;
};
struct ForLoopActionUsageParameters {
    static RuleDescriptor descriptor();
    void check(const ForLoopActionUsage& element, RuleContext& context) const;
};
struct IfActionUsageParameters {
    static RuleDescriptor descriptor();
    void check(const IfActionUsage& element, RuleContext& context) const;
};
struct SendActionParameters {
    static RuleDescriptor descriptor();
    void check(const SendActionUsage& element, RuleContext& context) const;
};

// Usages that reference the feature they stand for.
struct EventOccurrenceUsageReference {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Usage& usage, RuleContext& context) const;
};
struct PerformActionUsageReference {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Usage& usage, RuleContext& context) const;
};
struct ExhibitStateUsageReference {
    static RuleDescriptor descriptor();
    void check(const Usage& usage, RuleContext& context) const;
};
struct AssertConstraintUsageReference {
    static RuleDescriptor descriptor();
    static RuleKinds kinds();
    void check(const Usage& usage, RuleContext& context) const;
};
struct SatisfyRequirementUsageReference {
    static RuleDescriptor descriptor();
    void check(const Usage& usage, RuleContext& context) const;
};
struct IncludeUseCaseUsageReference {
    static RuleDescriptor descriptor();
    void check(const Usage& usage, RuleContext& context) const;
};

// Attributes and occurrences.
struct AttributeDefinitionFeatures {
    static RuleDescriptor descriptor();
    void check(const AttributeDefinition& element, RuleContext& context) const;
};
struct AttributeUsageFeatures {
    static RuleDescriptor descriptor();
    void check(const AttributeUsage& element, RuleContext& context) const;
};
struct OccurrenceUsageIndividualDefinition {
    static RuleDescriptor descriptor();
    void check(const OccurrenceUsage& element, RuleContext& context) const;
};
struct OccurrenceUsageIndividualUsage {
    static RuleDescriptor descriptor();
    void check(const OccurrenceUsage& element, RuleContext& context) const;
};

// Loops.
struct WhileLoopActionUsageParameters {
    static RuleDescriptor descriptor();
    void check(const WhileLoopActionUsage& element, RuleContext& context) const;
};

// Trigger arguments and quantity units, judged by their library types.
struct TriggerInvocationExpressionAfterArgument {
    static RuleDescriptor descriptor();
    void check(const TriggerInvocationExpression& element, RuleContext& context) const;
};
struct TriggerInvocationExpressionAtArgument {
    static RuleDescriptor descriptor();
    void check(const TriggerInvocationExpression& element, RuleContext& context) const;
};
struct TriggerInvocationExpressionWhenArgument {
    static RuleDescriptor descriptor();
    void check(const TriggerInvocationExpression& element, RuleContext& context) const;
};
struct QuantityOperatorExpression {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    static RuleDescriptor descriptor();
    void check(const OperatorExpression& element, RuleContext& context) const;
};

// Transitions.
struct TransitionFeatureMembershipGuardExpression {
    static RuleDescriptor descriptor();
    void check(const TransitionFeatureMembership& element, RuleContext& context) const;
};
struct TransitionUsageParameters {
    static RuleDescriptor descriptor();
    void check(const TransitionUsage& element, RuleContext& context) const;
};
struct TransitionUsageSuccession {
    static RuleDescriptor descriptor();
    void check(const TransitionUsage& element, RuleContext& context) const;
};
struct TransitionUsageTriggerActions {
    static RuleDescriptor descriptor();
    void check(const TransitionUsage& element, RuleContext& context) const;
};

// Multiplicity bounds.
/// "[2]", "[0..1]", "[0..*]": a range as it is written.
std::string format_range(const IntegerRange& range);
struct MultiplicityRangeBoundResultTypes {
    conf::MultiplicityBoundType bound_type = conf::MultiplicityBoundType::integer;
    static RuleDescriptor descriptor();
    void check(const MultiplicityRange& range, RuleContext& context) const;
};

// Conformance of values to the types that receive them.
/// What a caller of the conformance test passes besides the location: where
/// reports go, the element under validation (the `self` context is derived
/// from it), the message with "{}" for the shown value and then the expected
/// type, whether a feature is shown by its first type, and the severity.
struct ConformanceRequest {
    RuleContext& context;
    const Element& report_node;
    std::string_view message;
    bool report_feature_type = false;
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
};
/// Feature values: the value given must conform to every type of the feature
/// that receives it. The two static members are the test the bound and
/// related-feature rules share.
struct TypeChecker {
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    static RuleDescriptor descriptor();
    void check(const FeatureValue& value, RuleContext& context) const;
    /// Tests the value `expression` gives (the referenced feature of a plain
    /// reference, else its result type) against `target`.
    static void check_expression_type(const DiagnosticArgs& location, const Element& target,
                                      const Expression& expression, const ConformanceRequest& request);
    /// Tests `value` (a feature or a type) against every type of `target`
    /// when it is a feature, else against `target` itself; reports each
    /// expected type it does not conform to.
    static void check_value_conformance(const DiagnosticArgs& location, const Element& target, const Element& value,
                                        const ConformanceRequest& request);
};
/// The feature a reference subsetting relates must conform to each end
/// feature its referencing feature redefines.
struct RelatedFeatureConformance {
    DiagnosticSeverity severity = DiagnosticSeverity::Warning;
    static RuleDescriptor descriptor();
    void check(const ReferenceSubsetting& subsetting, RuleContext& context) const;
};

}  // namespace radude::sysml::rules
