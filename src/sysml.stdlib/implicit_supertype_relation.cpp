// How the implicit supertypes specialise each other in the standard library,
// kept as data: each line names one library element and the elements it
// specialises directly among the 183 (those reached only through another of
// them are left out). The transitive closure is computed once per process.

#include "radude/sysml.stdlib/implicit_supertypes.hpp"

#include <radude/core/contracts.hpp>

#include <array>
#include <bitset>
#include <vector>

namespace radude::sysml::stdlib {

namespace {

/// "specific < general, general, ..." by qualified names.
constexpr std::string_view relation_text = R"(
Links::Link < Base::Anything
Links::BinaryLink < Links::Link
Objects::LinkObject < Links::Link, Objects::Object
Objects::BinaryLinkObject < Links::BinaryLink, Objects::LinkObject
Performances::Performance < Occurrences::Occurrence
Links::selfLinks < Links::binaryLinks
Performances::booleanEvaluations < Performances::evaluations, Performances::BooleanEvaluation
Occurrences::Occurrence < Base::Anything
Links::links < Links::Link, Base::things
Links::binaryLinks < Links::BinaryLink, Links::links
Objects::linkObjects < Objects::LinkObject, Links::links, Objects::objects
Objects::binaryLinkObjects < Objects::BinaryLinkObject, Links::binaryLinks, Objects::linkObjects
Performances::constructorEvaluations < Performances::evaluations
Base::DataValue < Base::Anything
Performances::evaluations < Performances::Evaluation, Performances::performances
Performances::Performance::enclosedPerformances < Performances::performances, Occurrences::Occurrence::timeEnclosedOccurrences
Base::things < Base::Anything
Base::dataValues < Base::DataValue, Base::things
Occurrences::occurrences < Occurrences::Occurrence, Base::things
Occurrences::Occurrence::suboccurrences < Occurrences::occurrences
Occurrences::Occurrence::portions < Occurrences::Occurrence::timeEnclosedOccurrences
Objects::objects < Occurrences::occurrences, Objects::Object
Objects::Object::subobjects < Occurrences::Occurrence::suboccurrences, Objects::objects
Links::Link::participant < Base::things
FeatureReferencingPerformances::FeatureAccessPerformance::onOccurrence::startingAt < Occurrences::Occurrence::timeSlices
FeatureReferencingPerformances::FeatureAccessPerformance::onOccurrence::startingAt::accessedFeature < Base::things
ControlFunctions::.::source::target < Base::things
Performances::Evaluation < Performances::Performance
Performances::trueEvaluations < Performances::booleanEvaluations
Performances::falseEvaluations < Performances::booleanEvaluations
Transfers::Transfer::payload < Base::things
Transfers::transfers < Links::binaryLinks, Performances::performances
Transfers::flowTransfers < Transfers::transfers
Performances::Performance::subperformances < Performances::Performance::enclosedPerformances, Occurrences::Occurrence::suboccurrences
Objects::Object::ownedPerformances < Occurrences::Occurrence::suboccurrences, Performances::performances, Occurrences::Occurrence::timeEnclosedOccurrences
Transfers::Transfer::source::sourceOutput < Base::things
Transfers::Transfer::target::targetInput < Base::things
Performances::literalBooleanEvaluations < Performances::booleanEvaluations, Performances::literalEvaluations
Performances::literalEvaluations < Performances::evaluations
Performances::literalIntegerEvaluations < Performances::literalEvaluations
Performances::literalRationalEvaluations < Performances::literalEvaluations
Performances::literalStringEvaluations < Performances::literalEvaluations
Metaobjects::Metaobject < Objects::Object
Metaobjects::metaobjects < Objects::objects, Metaobjects::Metaobject
Metaobjects::Metaobject::annotatedElement < Objects::objects, Metaobjects::Metaobject
Metaobjects::SemanticMetadata::baseType < Objects::objects, Metaobjects::Metaobject
Performances::metadataAccessEvaluations < Performances::evaluations
Base::naturals < Base::dataValues
Base::exactlyOne < Base::naturals
Base::zeroOrOne < Base::naturals
Performances::nullEvaluations < Performances::evaluations
Performances::BooleanEvaluation < Performances::Evaluation
Performances::performances < Performances::Performance, Occurrences::occurrences
Occurrences::Occurrence::incomingTransfers < Transfers::transfers
FeatureReferencingPerformances::FeatureWritePerformance < Performances::Performance
Objects::Object < Occurrences::Occurrence
Occurrences::happensBeforeLinks < Links::binaryLinks
Transfers::flowTransfersBefore < Transfers::flowTransfers, Occurrences::happensBeforeLinks
Actions::acceptActions < Actions::actions
Actions::Action::acceptSubactions < Actions::acceptActions, Actions::Action::subactions
Actions::Action < Performances::Performance
Actions::actions < Performances::performances, Actions::Action
Actions::Action::subactions < Performances::Performance::subperformances, Actions::actions
Parts::Part::ownedActions < Objects::Object::ownedPerformances, Actions::actions
States::StateAction::entryAction < Performances::Performance::enclosedPerformances, Actions::actions
States::StateAction::doAction < Performances::Performance::enclosedPerformances, Actions::actions
States::StateAction::exitAction < Performances::Performance::enclosedPerformances, Actions::actions
Actions::TransitionAction::accepter < Actions::Action::subactions
TransitionPerformances::TransitionPerformance::guard < Performances::booleanEvaluations, Performances::Performance::enclosedPerformances
Actions::TransitionAction::effect < Actions::Action::subactions
Allocations::Allocation < Connections::BinaryConnection
Allocations::allocations < Allocations::Allocation, Connections::binaryConnections
AnalysisCases::AnalysisCase < Cases::Case
AnalysisCases::analysisCases < AnalysisCases::AnalysisCase, Cases::cases
AnalysisCases::AnalysisCase::subAnalysisCases < AnalysisCases::analysisCases, Cases::Case::subcases
Constraints::assertedConstraintChecks < Performances::trueEvaluations, Constraints::constraintChecks
Constraints::negatedConstraintChecks < Performances::falseEvaluations, Constraints::constraintChecks
Actions::assignmentActions < Actions::actions, Actions::AssignmentAction
Actions::Action::assignments < Actions::Action::subactions, Actions::assignmentActions
Actions::AssignmentAction < FeatureReferencingPerformances::FeatureWritePerformance, Actions::Action
Calculations::Calculation < Performances::Evaluation, Actions::Action
Calculations::calculations < Performances::evaluations, Actions::actions, Calculations::Calculation
Calculations::Calculation::subcalculations < Actions::Action::subactions, Calculations::calculations
Cases::Case < Calculations::Calculation
Cases::cases < Calculations::calculations, Cases::Case
Cases::Case::subcases < Calculations::Calculation::subcalculations, Cases::cases
Requirements::ConcernCheck < Requirements::RequirementCheck
Requirements::concernChecks < Requirements::ConcernCheck, Requirements::requirementChecks
Requirements::RequirementCheck::concerns < Requirements::concernChecks, Requirements::RequirementCheck::subrequirements
Connections::Connection < Objects::LinkObject, Parts::Part
Connections::BinaryConnection < Objects::BinaryLinkObject, Connections::Connection
Connections::connections < Objects::linkObjects, Connections::Connection, Parts::parts
Connections::binaryConnections < Objects::binaryLinkObjects, Connections::connections
Items::Item::subparts < Items::Item::subitems, Parts::parts
Constraints::ConstraintCheck < Performances::BooleanEvaluation
Constraints::constraintChecks < Performances::booleanEvaluations, Constraints::ConstraintCheck
Items::Item::checkedConstraints < Objects::Object::ownedPerformances, Constraints::constraintChecks
Requirements::RequirementCheck::assumptions < Performances::Performance::subperformances, Constraints::constraintChecks
Requirements::RequirementCheck::constraints < Performances::Performance::subperformances, Constraints::constraintChecks
Actions::Action::decisions < Actions::Action::subactions
Occurrences::Occurrence::timeEnclosedOccurrences < Occurrences::occurrences
Parts::Part::exhibitedStates < Parts::Part::performedActions, States::stateActions
Flows::MessageAction < Links::Link, Actions::Action
Flows::Message < Links::BinaryLink, Flows::MessageAction
Flows::flows < Transfers::flowTransfers, Flows::messages
Flows::messages < Transfers::transfers, Actions::actions, Flows::Message
Occurrences::Occurrence::timeSlices < Occurrences::Occurrence::portions
Occurrences::Occurrence::snapshots < Occurrences::Occurrence::timeSlices
Actions::forLoopActions < Actions::actions
Actions::Action::forLoops < Actions::Action::subactions, Actions::forLoopActions
Actions::ForLoopAction::var < Base::things
Actions::Action::forks < Actions::Action::subactions
Actions::ifThenActions < Actions::actions
Actions::ifThenElseActions < Actions::actions
Actions::Action::ifSubactions < Actions::Action::subactions, Actions::ifThenActions
UseCases::UseCase::includedUseCases < Performances::Performance::enclosedPerformances, UseCases::useCases
Parts::Part::performedActions < Actions::actions, Occurrences::Occurrence::timeEnclosedOccurrences
Interfaces::Interface < Connections::Connection
Interfaces::BinaryInterface < Connections::BinaryConnection, Interfaces::Interface
Interfaces::interfaces < Connections::connections, Interfaces::Interface
Interfaces::binaryInterfaces < Connections::binaryConnections, Interfaces::BinaryInterface, Interfaces::interfaces
Items::Item < Objects::Object
Items::items < Objects::objects, Items::Item
Items::Item::subitems < Objects::Object::subobjects, Items::items
Actions::Action::joins < Actions::Action::subactions
Metadata::MetadataItem < Metaobjects::Metaobject, Items::Item
Metadata::metadataItems < Metaobjects::metaobjects, Items::items, Metadata::MetadataItem
Actions::Action::merges < Actions::Action::subactions
Occurrences::Life < Occurrences::Occurrence
Parts::Part < Items::Item
Parts::parts < Items::items, Parts::Part
Requirements::RequirementCheck::actors < Parts::parts
Requirements::RequirementCheck::stakeholders < Parts::parts
Cases::Case::actors < Parts::parts
Ports::Port < Objects::Object
Ports::ports < Objects::objects, Ports::Port
Parts::Part::ownedPorts < Occurrences::Occurrence::timeEnclosedOccurrences, Ports::ports
Ports::Port::subports < Objects::Object::subobjects, Occurrences::Occurrence::timeEnclosedOccurrences, Ports::ports
Views::Rendering < Parts::Part
Views::renderings < Parts::parts, Views::Rendering
Views::Rendering::subrenderings < Views::renderings
Views::View::viewRendering < Views::renderings
Requirements::RequirementCheck < Constraints::ConstraintCheck
Requirements::requirementChecks < Constraints::constraintChecks, Requirements::RequirementCheck
Requirements::RequirementCheck::subrequirements < Requirements::RequirementCheck::constraints, Requirements::requirementChecks
VerificationCases::VerificationCase::obj::requirementVerifications < Requirements::RequirementCheck::subrequirements
Requirements::satisfiedRequirementChecks < Constraints::assertedConstraintChecks, Requirements::requirementChecks
Requirements::notSatisfiedRequirementChecks < Constraints::negatedConstraintChecks, Requirements::requirementChecks
Actions::sendActions < Actions::actions
Actions::Action::sendSubactions < Actions::Action::subactions, Actions::sendActions
States::StateAction < Actions::Action
States::stateActions < Actions::actions, States::StateAction
States::StateAction::substates < Actions::Action::subactions, States::stateActions
States::StateAction::exclusiveStates < States::StateAction::substates
Parts::Part::ownedStates < Parts::Part::ownedActions, States::stateActions
ControlPerformances::DecisionPerformance::outgoingHBLink < Links::BinaryLink, Base::things
ControlPerformances::MergePerformance::incomingHBLink < Links::BinaryLink, Base::things
Flows::successionFlows < Transfers::flowTransfersBefore, Flows::flows
Actions::terminateActions < Actions::actions
Actions::Action::terminateSubactions < Actions::Action::subactions, Actions::terminateActions
Actions::transitionActions < Actions::actions
Actions::Action::decisionTransitions < Actions::Action::subactions, Actions::transitionActions
States::StateAction::stateTransitions < Actions::Action::subactions, Actions::transitionActions
Triggers::TriggerWhen < Performances::Evaluation
Triggers::TriggerAt < Performances::Evaluation
Triggers::TriggerAfter < Performances::Evaluation
UseCases::UseCase < Cases::Case
UseCases::useCases < Cases::cases, UseCases::UseCase
UseCases::UseCase::subUseCases < Cases::Case::subcases, UseCases::useCases
VerificationCases::VerificationCase < Cases::Case
VerificationCases::verificationCases < Cases::cases, VerificationCases::VerificationCase
VerificationCases::VerificationCase::subVerificationCases < Cases::Case::subcases, VerificationCases::verificationCases
Views::View < Parts::Part
Views::views < Parts::parts, Views::View
Views::View::subviews < Views::views
Views::ViewpointCheck < Requirements::RequirementCheck
Views::viewpointChecks < Requirements::requirementChecks, Views::ViewpointCheck
Views::View::viewpointSatisfactions < Items::Item::checkedConstraints, Views::viewpointChecks
Actions::whileLoopActions < Actions::actions
Actions::Action::whileLoops < Actions::Action::subactions, Actions::whileLoopActions
TransitionPerformances::TransitionPerformance::transitionLink < Links::BinaryLink, Base::things
Flows::Message::payload < Transfers::Transfer::payload
)";

std::vector<std::string_view> split_on(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> out;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        out.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return out;
        start = end + separator.size();
    }
}

std::size_t index_of(std::string_view path) {
    for (std::size_t i = 0; i < implicit_supertype_count; ++i) {
        const auto segments = implicit_supertype_path(i);
        std::size_t at = 0;
        bool same = true;
        for (std::size_t k = 0; k < segments.size() && same; ++k) {
            if (k > 0) {
                same = path.substr(at, 2) == "::";
                at += 2;
            }
            same = same && path.substr(at, segments[k].size()) == segments[k];
            at += segments[k].size();
        }
        if (same && at == path.size()) return i;
    }
    RADUDE_PRECONDITION(false);
    return 0;
}

/// generals[s] has bit g set when s specialises g.
using Relation = std::array<std::bitset<implicit_supertype_count>, implicit_supertype_count>;

Relation build() {
    Relation generals{};
    for (auto line : split_on(relation_text, "\n")) {
        if (line.empty()) continue;
        const auto sides = split_on(line, " < ");
        RADUDE_PRECONDITION(sides.size() == 2);
        const auto specific = index_of(sides[0]);
        for (auto general : split_on(sides[1], ", ")) generals[specific].set(index_of(general));
    }
    // Closure: repeat until nothing changes (the chains are short).
    for (bool changed = true; changed;) {
        changed = false;
        for (auto& row : generals) {
            auto closed = row;
            for (std::size_t g = 0; g < implicit_supertype_count; ++g)
                if (row.test(g)) closed |= generals[g];
            if (closed != row) {
                row = closed;
                changed = true;
            }
        }
    }
    for (std::size_t i = 0; i < implicit_supertype_count; ++i) RADUDE_POSTCONDITION(!generals[i].test(i));
    return generals;
}

}  // namespace

bool implicit_supertype_specializes(std::size_t general, std::size_t specific) noexcept {
    static const Relation relation = build();
    if (general >= implicit_supertype_count || specific >= implicit_supertype_count) return false;
    return relation[specific].test(general);
}

}  // namespace radude::sysml::stdlib
