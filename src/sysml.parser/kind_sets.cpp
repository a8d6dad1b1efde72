#include "kind_sets.hpp"

#include <radude/core/contracts.hpp>

namespace radude::sysml::kind_sets {

KindSet targets_of(Types kind) {
    switch (kind) {
    case Types::Relationship:
    case Types::Dependency:
    case Types::Membership:
    case Types::OwningMembership:
    case Types::Annotation: return Set<Element>::get();
    case Types::NamespaceImport:
    case Types::NamespaceExpose: return Set<Namespace>::get();
    case Types::MembershipImport:
    case Types::MembershipExpose: return Set<Membership>::get();
    case Types::Expose: return Set<Namespace, Membership>::get();
    case Types::Specialization:
    case Types::FeatureTyping:
    case Types::TypeFeaturing:
    case Types::Conjugation:
    case Types::Intersecting:
    case Types::Unioning:
    case Types::Disjoining:
    case Types::Differencing: return Set<Type>::get();
    case Types::Subclassification: return Set<Classifier>::get();
    case Types::FeatureMembership:
    case Types::EndFeatureMembership:
    case Types::ParameterMembership:
    case Types::ReturnParameterMembership:
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::ReferenceSubsetting:
    case Types::CrossSubsetting:
    case Types::FeatureInverting:
    case Types::FeatureChaining: return Set<Feature>::get();
    case Types::ElementFilterMembership:
    case Types::FeatureValue:
    case Types::ResultExpressionMembership: return Set<Expression>::get();
    case Types::VariantMembership: return Set<Usage>::get();
    case Types::PortConjugation: return Set<PortDefinition>::get();
    case Types::ConjugatedPortTyping: return Set<ConjugatedPortDefinition>::get();
    case Types::RequirementConstraintMembership: return Set<ConstraintUsage>::get();
    case Types::RequirementVerificationMembership:
    case Types::ObjectiveMembership: return Set<RequirementUsage>::get();
    case Types::FramedConcernMembership: return Set<ConcernUsage>::get();
    case Types::SubjectMembership: return Set<ReferenceUsage>::get();
    case Types::ActorMembership:
    case Types::StakeholderMembership: return Set<PartUsage>::get();
    case Types::ViewRenderingMembership: return Set<RenderingUsage>::get();
    case Types::StateSubactionMembership: return Set<ActionUsage>::get();
    case Types::TransitionFeatureMembership: return Set<ActionUsage, Expression>::get();
    default: break;
    }
    ::radude::contract_failure_with_message("Precondition failed: is a relationship kind with targets", std::source_location::current(),
                             fmt::format("No target kinds for {}", kind_name(kind)));
}

}  // namespace radude::sysml::kind_sets
