// The implicit supertype table, kept as text in one place and read into
// the (kind, role) table once per process.

#include "radude/sysml.stdlib/implicit_supertypes.hpp"

#include <radude/core/contracts.hpp>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace radude::sysml::stdlib {

namespace {

constexpr std::array<std::string_view, implicit_specialization_kind_count> kind_names{"accessed_feature", "action_transition", "after", "annotated_element", "assumption", "at", "base", "base_type", "binary", "binary_object", "case_actor", "checked_constraint", "classifier", "concern", "data_value", "decision", "do", "effect", "enclosed_performance", "entry", "exclusive_state", "exit", "feature", "feature_write", "flow", "guard", "if_then_else", "incoming_transfer", "life", "loop_variable", "merge", "message", "negated", "object", "occurrence", "owned_action", "owned_performance", "owned_port", "participant", "payload", "performed_action", "portion", "requirement", "requirement_actor", "requirement_stakeholder", "satisfied", "snapshot", "source_output", "starting_at", "state_transition", "sub_analysis_case", "sub_use_case", "sub_verification_case", "subaction", "subcalculation", "subcase", "subitem", "subobject", "suboccurrence", "subpart", "subperformance", "subport", "subrendering", "subrequirement", "substate", "subview", "target", "target_input", "timeslice", "transition_link", "trigger", "verification", "view_rendering", "when"};

/// The 183 implicit supertypes, one qualified name per line, in index order.
constexpr std::string_view supertype_text = R"(
Links::Link
Links::BinaryLink
Objects::LinkObject
Objects::BinaryLinkObject
Performances::Performance
Links::selfLinks
Performances::booleanEvaluations
Occurrences::Occurrence
Base::Anything
Links::links
Links::binaryLinks
Objects::linkObjects
Objects::binaryLinkObjects
Performances::constructorEvaluations
Base::DataValue
Performances::evaluations
Performances::Performance::enclosedPerformances
Base::things
Base::dataValues
Occurrences::occurrences
Occurrences::Occurrence::suboccurrences
Occurrences::Occurrence::portions
Objects::objects
Objects::Object::subobjects
Links::Link::participant
FeatureReferencingPerformances::FeatureAccessPerformance::onOccurrence::startingAt
FeatureReferencingPerformances::FeatureAccessPerformance::onOccurrence::startingAt::accessedFeature
ControlFunctions::.::source::target
Performances::Evaluation
Performances::trueEvaluations
Performances::falseEvaluations
Transfers::Transfer::payload
Transfers::transfers
Transfers::flowTransfers
Performances::Performance::subperformances
Objects::Object::ownedPerformances
Transfers::Transfer::source::sourceOutput
Transfers::Transfer::target::targetInput
Performances::literalBooleanEvaluations
Performances::literalEvaluations
Performances::literalIntegerEvaluations
Performances::literalRationalEvaluations
Performances::literalStringEvaluations
Metaobjects::Metaobject
Metaobjects::metaobjects
Metaobjects::Metaobject::annotatedElement
Metaobjects::SemanticMetadata::baseType
Performances::metadataAccessEvaluations
Base::naturals
Base::exactlyOne
Base::zeroOrOne
Performances::nullEvaluations
Performances::BooleanEvaluation
Performances::performances
Occurrences::Occurrence::incomingTransfers
FeatureReferencingPerformances::FeatureWritePerformance
Objects::Object
Occurrences::happensBeforeLinks
Transfers::flowTransfersBefore
Actions::acceptActions
Actions::Action::acceptSubactions
Actions::Action
Actions::actions
Actions::Action::subactions
Parts::Part::ownedActions
States::StateAction::entryAction
States::StateAction::doAction
States::StateAction::exitAction
Actions::TransitionAction::accepter
TransitionPerformances::TransitionPerformance::guard
Actions::TransitionAction::effect
Allocations::Allocation
Allocations::allocations
AnalysisCases::AnalysisCase
AnalysisCases::analysisCases
AnalysisCases::AnalysisCase::subAnalysisCases
Constraints::assertedConstraintChecks
Constraints::negatedConstraintChecks
Actions::assignmentActions
Actions::Action::assignments
Actions::AssignmentAction
Calculations::Calculation
Calculations::calculations
Calculations::Calculation::subcalculations
Cases::Case
Cases::cases
Cases::Case::subcases
Requirements::ConcernCheck
Requirements::concernChecks
Requirements::RequirementCheck::concerns
Connections::Connection
Connections::BinaryConnection
Connections::connections
Connections::binaryConnections
Items::Item::subparts
Constraints::ConstraintCheck
Constraints::constraintChecks
Items::Item::checkedConstraints
Requirements::RequirementCheck::assumptions
Requirements::RequirementCheck::constraints
Actions::Action::decisions
Occurrences::Occurrence::timeEnclosedOccurrences
Parts::Part::exhibitedStates
Flows::MessageAction
Flows::Message
Flows::flows
Flows::messages
Occurrences::Occurrence::timeSlices
Occurrences::Occurrence::snapshots
Actions::forLoopActions
Actions::Action::forLoops
Actions::ForLoopAction::var
Actions::Action::forks
Actions::ifThenActions
Actions::ifThenElseActions
Actions::Action::ifSubactions
UseCases::UseCase::includedUseCases
Parts::Part::performedActions
Interfaces::Interface
Interfaces::BinaryInterface
Interfaces::interfaces
Interfaces::binaryInterfaces
Items::Item
Items::items
Items::Item::subitems
Actions::Action::joins
Metadata::MetadataItem
Metadata::metadataItems
Actions::Action::merges
Occurrences::Life
Parts::Part
Parts::parts
Requirements::RequirementCheck::actors
Requirements::RequirementCheck::stakeholders
Cases::Case::actors
Ports::Port
Ports::ports
Parts::Part::ownedPorts
Ports::Port::subports
Views::Rendering
Views::renderings
Views::Rendering::subrenderings
Views::View::viewRendering
Requirements::RequirementCheck
Requirements::requirementChecks
Requirements::RequirementCheck::subrequirements
VerificationCases::VerificationCase::obj::requirementVerifications
Requirements::satisfiedRequirementChecks
Requirements::notSatisfiedRequirementChecks
Actions::sendActions
Actions::Action::sendSubactions
States::StateAction
States::stateActions
States::StateAction::substates
States::StateAction::exclusiveStates
Parts::Part::ownedStates
ControlPerformances::DecisionPerformance::outgoingHBLink
ControlPerformances::MergePerformance::incomingHBLink
Flows::successionFlows
Actions::terminateActions
Actions::Action::terminateSubactions
Actions::transitionActions
Actions::Action::decisionTransitions
States::StateAction::stateTransitions
Triggers::TriggerWhen
Triggers::TriggerAt
Triggers::TriggerAfter
UseCases::UseCase
UseCases::useCases
UseCases::UseCase::subUseCases
VerificationCases::VerificationCase
VerificationCases::verificationCases
VerificationCases::VerificationCase::subVerificationCases
Views::View
Views::views
Views::View::subviews
Views::ViewpointCheck
Views::viewpointChecks
Views::View::viewpointSatisfactions
Actions::whileLoopActions
Actions::Action::whileLoops
TransitionPerformances::TransitionPerformance::transitionLink
Flows::Message::payload
)";

/// For each role, each library element and the element kinds that receive
/// it in that role ("Kind+" also stands for every kind below it).
constexpr std::string_view role_text = R"(
accessed_feature: FeatureReferencingPerformances::FeatureAccessPerformance::onOccurrence::startingAt::accessedFeature = Feature+
action_transition: Actions::Action::decisionTransitions = TransitionUsage
after: Triggers::TriggerAfter = TriggerInvocationExpression
annotated_element: Metaobjects::Metaobject::annotatedElement = MetadataFeature, MetadataUsage
assumption: Requirements::RequirementCheck::assumptions = ConstraintUsage+
at: Triggers::TriggerAt = TriggerInvocationExpression
base: Base::Anything = Type, Classifier, Definition
base: Base::things = Feature, FlowEnd, PayloadFeature, Usage, ConnectorAsUsage, ReferenceUsage
base: Base::naturals = Multiplicity+
base: Occurrences::Occurrence = Class, OccurrenceDefinition
base: Objects::Object = Structure
base: Base::DataValue = DataType, AttributeDefinition+
base: Performances::performances = Step
base: Performances::evaluations = Expression, FeatureReferenceExpression, InstantiationExpression, InvocationExpression+
base: Performances::Performance = Behavior
base: Performances::Evaluation = Function
base: Performances::literalEvaluations = LiteralExpression
base: Performances::literalStringEvaluations = LiteralString
base: Performances::literalRationalEvaluations = LiteralRational
base: Performances::literalIntegerEvaluations = LiteralInteger, LiteralInfinity
base: Performances::constructorEvaluations = ConstructorExpression
base: Performances::literalBooleanEvaluations = LiteralBoolean
base: Performances::nullEvaluations = NullExpression
base: Performances::metadataAccessEvaluations = MetadataAccessExpression
base: Metaobjects::metaobjects = MetadataFeature
base: Metaobjects::Metaobject = Metaclass
base: Links::Link = Association, Interaction
base: Objects::LinkObject = AssociationStructure
base: Performances::booleanEvaluations = BooleanExpression
base: Performances::BooleanEvaluation = Predicate
base: Performances::trueEvaluations = Invariant
base: Links::links = Connector, Succession, BindingConnector
base: Transfers::transfers = Flow
base: Transfers::flowTransfersBefore = SuccessionFlow
base: Occurrences::occurrences = OccurrenceUsage, EventOccurrenceUsage
base: Items::items = ItemUsage
base: Parts::parts = PartUsage
base: Connections::connections = ConnectionUsage
base: Interfaces::interfaces = InterfaceUsage
base: Base::dataValues = AttributeUsage+
base: Items::Item = ItemDefinition
base: Parts::Part = PartDefinition
base: Ports::ports = PortUsage
base: Ports::Port = PortDefinition+
base: Actions::actions = ActionUsage, ControlNode+, LoopActionUsage, PerformActionUsage
base: Flows::flows = FlowUsage
base: Allocations::allocations = AllocationUsage
base: Connections::Connection = ConnectionDefinition
base: Allocations::Allocation = AllocationDefinition
base: States::stateActions = StateUsage+
base: Actions::transitionActions = TransitionUsage
base: Actions::acceptActions = AcceptActionUsage
base: Calculations::calculations = CalculationUsage
base: Constraints::constraintChecks = ConstraintUsage
base: Requirements::requirementChecks = RequirementUsage
base: Constraints::ConstraintCheck = ConstraintDefinition
base: Requirements::RequirementCheck = RequirementDefinition
base: Requirements::concernChecks = ConcernUsage
base: Requirements::ConcernCheck = ConcernDefinition
base: Cases::cases = CaseUsage
base: Actions::Action = ActionDefinition
base: Calculations::Calculation = CalculationDefinition
base: Cases::Case = CaseDefinition
base: AnalysisCases::analysisCases = AnalysisCaseUsage
base: AnalysisCases::AnalysisCase = AnalysisCaseDefinition
base: VerificationCases::verificationCases = VerificationCaseUsage
base: VerificationCases::VerificationCase = VerificationCaseDefinition
base: UseCases::useCases = UseCaseUsage+
base: UseCases::UseCase = UseCaseDefinition
base: Views::views = ViewUsage
base: Views::View = ViewDefinition
base: Views::viewpointChecks = ViewpointUsage
base: Views::ViewpointCheck = ViewpointDefinition
base: Views::renderings = RenderingUsage
base: Views::Rendering = RenderingDefinition
base: Metadata::metadataItems = MetadataUsage
base: Interfaces::Interface = InterfaceDefinition
base: Metadata::MetadataItem = MetadataDefinition
base: Links::selfLinks = BindingConnectorAsUsage
base: Flows::successionFlows = SuccessionFlowUsage
base: Occurrences::happensBeforeLinks = SuccessionAsUsage
base: Flows::MessageAction = FlowDefinition
base: Constraints::assertedConstraintChecks = AssertConstraintUsage
base: Requirements::satisfiedRequirementChecks = SatisfyRequirementUsage
base: Actions::forLoopActions = ForLoopActionUsage
base: Actions::assignmentActions = AssignmentActionUsage
base: Actions::ifThenActions = IfActionUsage
base: Actions::sendActions = SendActionUsage
base: Actions::whileLoopActions = WhileLoopActionUsage
base: States::StateAction = StateDefinition
base: Actions::terminateActions = TerminateActionUsage
base_type: Metaobjects::SemanticMetadata::baseType = MetadataFeature, MetadataUsage
binary: Links::BinaryLink = Association, Interaction
binary: Objects::BinaryLinkObject = AssociationStructure
binary: Links::binaryLinks = Connector, Flow+
binary: Occurrences::happensBeforeLinks = Succession, SuccessionAsUsage
binary: Links::selfLinks = BindingConnector, BindingConnectorAsUsage
binary: Connections::binaryConnections = ConnectionUsage
binary: Interfaces::binaryInterfaces = InterfaceUsage
binary: Allocations::allocations = AllocationUsage
binary: Connections::BinaryConnection = ConnectionDefinition
binary: Allocations::Allocation = AllocationDefinition
binary: Interfaces::BinaryInterface = InterfaceDefinition
binary: Flows::Message = FlowDefinition
binary_object: Objects::binaryLinkObjects = Connector, Flow+
binary_object: Occurrences::happensBeforeLinks = Succession, SuccessionAsUsage
binary_object: Links::selfLinks = BindingConnector, BindingConnectorAsUsage
case_actor: Cases::Case::actors = PartUsage+
checked_constraint: Items::Item::checkedConstraints = ConstraintUsage+
classifier: Base::zeroOrOne = Multiplicity
classifier: Base::naturals = MultiplicityRange
concern: Requirements::RequirementCheck::concerns = ConcernUsage
data_value: Base::dataValues = Feature+
decision: ControlPerformances::DecisionPerformance::outgoingHBLink = SuccessionAsUsage
do: States::StateAction::doAction = ActionUsage+, FlowUsage+
effect: Actions::TransitionAction::effect = ActionUsage+, FlowUsage+
enclosed_performance: Performances::Performance::enclosedPerformances = Step+, Flow+, ActionUsage+, FlowUsage+, ConstraintUsage+
entry: States::StateAction::entryAction = ActionUsage+, FlowUsage+
exclusive_state: States::StateAction::exclusiveStates = StateUsage+
exit: States::StateAction::exitAction = ActionUsage+, FlowUsage+
feature: Base::exactlyOne = Multiplicity
feature: Base::naturals = MultiplicityRange
feature_write: FeatureReferencingPerformances::FeatureWritePerformance = Step+
feature_write: Actions::AssignmentAction = AssignmentActionUsage
flow: Transfers::flowTransfers = Flow+
guard: TransitionPerformances::TransitionPerformance::guard = ActionUsage+, FlowUsage+
if_then_else: Actions::ifThenElseActions = IfActionUsage
incoming_transfer: Occurrences::Occurrence::incomingTransfers = Step+
life: Occurrences::Life = OccurrenceDefinition+
loop_variable: Actions::ForLoopAction::var = ReferenceUsage, ForLoopActionUsage
merge: ControlPerformances::MergePerformance::incomingHBLink = SuccessionAsUsage
message: Flows::Message::payload = PayloadFeature
message: Flows::messages = FlowUsage
message: Flows::successionFlows = SuccessionFlowUsage
negated: Performances::falseEvaluations = Invariant
negated: Constraints::negatedConstraintChecks = AssertConstraintUsage
negated: Requirements::notSatisfiedRequirementChecks = SatisfyRequirementUsage
object: Objects::objects = Feature, Multiplicity+, Step+, MetadataFeature, FlowEnd, PayloadFeature, Usage+
object: Objects::linkObjects = Connector+
occurrence: Occurrences::occurrences = Feature+
owned_action: Parts::Part::ownedActions = ActionUsage, FlowUsage+, TransitionUsage, AcceptActionUsage, CalculationUsage+, ControlNode+, LoopActionUsage+, AssignmentActionUsage, IfActionUsage, SendActionUsage, PerformActionUsage, TerminateActionUsage
owned_action: Parts::Part::ownedStates = StateUsage+
owned_performance: Objects::Object::ownedPerformances = Step+, Flow+, ActionUsage+, FlowUsage+, ConstraintUsage+
owned_port: Parts::Part::ownedPorts = PortUsage
participant: Links::Link::participant = Feature+
payload: Transfers::Transfer::payload = PayloadFeature
performed_action: Parts::Part::performedActions = PerformActionUsage, IncludeUseCaseUsage
performed_action: Parts::Part::exhibitedStates = ExhibitStateUsage
portion: Occurrences::Occurrence::portions = Feature+
requirement: Requirements::RequirementCheck::constraints = ConstraintUsage+
requirement_actor: Requirements::RequirementCheck::actors = PartUsage+
requirement_stakeholder: Requirements::RequirementCheck::stakeholders = PartUsage+
satisfied: Views::View::viewpointSatisfactions = ViewpointUsage, SatisfyRequirementUsage
snapshot: Occurrences::Occurrence::snapshots = OccurrenceUsage+, FlowUsage+
source_output: Transfers::Transfer::source::sourceOutput = FlowEnd
starting_at: FeatureReferencingPerformances::FeatureAccessPerformance::onOccurrence::startingAt = Feature+
state_transition: States::StateAction::stateTransitions = TransitionUsage
sub_analysis_case: AnalysisCases::AnalysisCase::subAnalysisCases = AnalysisCaseUsage
sub_use_case: UseCases::UseCase::subUseCases = UseCaseUsage
sub_use_case: UseCases::UseCase::includedUseCases = IncludeUseCaseUsage
sub_verification_case: VerificationCases::VerificationCase::subVerificationCases = VerificationCaseUsage
subaction: Actions::Action::subactions = ActionUsage, FlowUsage+, StateUsage+, TransitionUsage, CalculationUsage+, ControlNode, LoopActionUsage, PerformActionUsage
subaction: Actions::Action::acceptSubactions = AcceptActionUsage
subaction: Actions::Action::joins = JoinNode
subaction: Actions::Action::forks = ForkNode
subaction: Actions::Action::merges = MergeNode
subaction: Actions::Action::forLoops = ForLoopActionUsage
subaction: Actions::Action::assignments = AssignmentActionUsage
subaction: Actions::Action::ifSubactions = IfActionUsage
subaction: Actions::Action::sendSubactions = SendActionUsage
subaction: Actions::Action::decisions = DecisionNode
subaction: Actions::Action::whileLoops = WhileLoopActionUsage
subaction: Actions::Action::terminateSubactions = TerminateActionUsage
subcalculation: Calculations::Calculation::subcalculations = CalculationUsage+
subcase: Cases::Case::subcases = CaseUsage+
subitem: Items::Item::subitems = ItemUsage, MetadataUsage
subitem: Items::Item::subparts = PartUsage+
subobject: Objects::Object::subobjects = Feature+
suboccurrence: Occurrences::Occurrence::suboccurrences = Feature, Multiplicity+, Step+, MetadataFeature, Connector+, FlowEnd, PayloadFeature, Usage, ConnectorAsUsage+, OccurrenceUsage, ItemUsage+, ReferenceUsage, AttributeUsage+, PortUsage, ActionUsage+, ConstraintUsage+
suboccurrence: Occurrences::Occurrence::timeEnclosedOccurrences = EventOccurrenceUsage
subpart: Items::Item::subparts = ConnectionUsage+, ViewUsage, RenderingUsage
subperformance: Performances::Performance::subperformances = Step+, Flow+, ActionUsage+, FlowUsage+, ConstraintUsage+
subport: Ports::Port::subports = PortUsage
subrendering: Views::Rendering::subrenderings = RenderingUsage
subrequirement: Requirements::RequirementCheck::subrequirements = RequirementUsage+
substate: States::StateAction::substates = StateUsage+
subview: Views::View::subviews = ViewUsage
target: ControlFunctions::.::source::target = FeatureChainExpression
target_input: Transfers::Transfer::target::targetInput = FlowEnd
timeslice: Occurrences::Occurrence::timeSlices = OccurrenceUsage+, FlowUsage+
transition_link: TransitionPerformances::TransitionPerformance::transitionLink = ReferenceUsage
trigger: Actions::TransitionAction::accepter = ActionUsage+, FlowUsage+
verification: VerificationCases::VerificationCase::obj::requirementVerifications = RequirementUsage+
view_rendering: Views::View::viewRendering = RenderingUsage
when: Triggers::TriggerWhen = TriggerInvocationExpression
)";

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    for (std::size_t at = 0;;) {
        const auto next = text.find(separator, at);
        out.push_back(text.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at));
        if (next == std::string_view::npos) return out;
        at = next + separator.size();
    }
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

struct Tables {
    std::vector<std::string_view> lines;
    std::vector<std::vector<std::string_view>> paths;
    std::array<std::array<std::uint8_t, implicit_specialization_kind_count>, kind_count> cells{};

    Tables() {
        for (auto line : split(trim(supertype_text), "\n")) {
            lines.push_back(line);
            paths.push_back(split(line, "::"));
        }
        RADUDE_POSTCONDITION(paths.size() == implicit_supertype_count);
        for (auto& row : cells) row.fill(0xFF);
        for (auto line : split(trim(role_text), "\n")) {
            const auto colon = line.find(": ");
            const auto equals = line.find(" = ");
            const auto role = index_of_role(line.substr(0, colon));
            const auto supertype = index_of_path(line.substr(colon + 2, equals - colon - 2));
            for (auto kind : split(line.substr(equals + 3), ", ")) {
                const bool below = kind.ends_with('+');
                if (below) kind.remove_suffix(1);
                const auto base = kind_of(kind);
                for (std::size_t k = 0; k < kind_count; ++k) {
                    const auto candidate = static_cast<Types>(k);
                    if (candidate == base || (below && is_subtype_kind(candidate, base)))
                        cells[k][role] = static_cast<std::uint8_t>(supertype);
                }
            }
        }
    }

    static std::size_t index_of_role(std::string_view name) {
        for (std::size_t i = 0; i < kind_names.size(); ++i)
            if (kind_names[i] == name) return i;
        RADUDE_PRECONDITION(false);
        return 0;
    }
    std::size_t index_of_path(std::string_view path) const {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == path) return i;
        RADUDE_PRECONDITION(false);
        return 0;
    }
    static Types kind_of(std::string_view name) {
        for (std::size_t k = 0; k < kind_count; ++k)
            if (kind_name(static_cast<Types>(k)) == name) return static_cast<Types>(k);
        RADUDE_PRECONDITION(false);
        return Types::Element;
    }
};

const Tables& tables() {
    static const Tables instance;
    return instance;
}

}  // namespace

std::string_view to_string(ImplicitSpecializationKind kind) noexcept {
    const auto i = static_cast<std::size_t>(kind);
    return i < kind_names.size() ? kind_names[i] : std::string_view("unknown");
}

std::span<const std::string_view> implicit_supertype_path(std::size_t supertype) noexcept {
    const auto& paths = tables().paths;
    if (supertype >= paths.size()) return {};
    return paths[supertype];
}

std::optional<ImplicitSupertype> implicit_supertype_for(Types kind, ImplicitSpecializationKind role) {
    const auto k = static_cast<std::size_t>(kind);
    if (k >= kind_count) throw std::out_of_range("invalid array<T, N> subscript");
    RADUDE_PRECONDITION(static_cast<std::size_t>(role) < implicit_specialization_kind_count);
    const auto cell = tables().cells[k][static_cast<std::size_t>(role)];
    if (cell == 0xFF) return std::nullopt;
    return cell;
}

std::optional<std::span<const std::string_view>> implicit_supertype_path_for(Types kind,
                                                                          ImplicitSpecializationKind role) {
    if (auto supertype = implicit_supertype_for(kind, role)) return implicit_supertype_path(*supertype);
    return std::nullopt;
}

}  // namespace radude::sysml::stdlib
