// The kind sets the model reads from the generated tables, checked against the
// lists the model once spelled out by hand: a change to the metamodel
// description that moves a kind in or out of a set shows up here.

#include "radude/sysml.model/feature_walks.hpp"
#include "radude/sysml.model/members.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string_view>

using namespace radude::sysml;

namespace {

struct KindSetCase {
    std::string_view name;
    std::function<bool(Types)> generated;
    std::set<Types> hand_written;
};

TEST(KindSets, GeneratedSetsEqualTheFormerHandWrittenLists) {
    const KindSetCase cases[] = {
        {"function kinds",
         is_function_kind,
         {Types::Function, Types::Predicate, Types::CalculationDefinition, Types::ConstraintDefinition,
          Types::RequirementDefinition, Types::ConcernDefinition, Types::CaseDefinition,
          Types::AnalysisCaseDefinition, Types::VerificationCaseDefinition, Types::UseCaseDefinition,
          Types::ViewpointDefinition}},
        {"association kinds that are binary with two owned ends",
         [](Types kind) { return is_metamodel_subtype_kind(kind, Types::Association); },
         {Types::Association, Types::AssociationStructure, Types::Interaction, Types::ConnectionDefinition,
          Types::AllocationDefinition, Types::InterfaceDefinition, Types::FlowDefinition}},
        {"import kinds",
         is_import_kind,
         {Types::Import, Types::NamespaceImport, Types::MembershipImport, Types::Expose, Types::MembershipExpose,
          Types::NamespaceExpose}},
        {"expose kinds", is_expose_kind, {Types::Expose, Types::MembershipExpose, Types::NamespaceExpose}},
        {"feature kinds never taken as an owned feature",
         [](Types kind) { return is_subtype_kind(kind, Types::Feature) && !is_owned_feature_kind(kind); },
         {Types::Multiplicity, Types::MultiplicityRange, Types::MetadataFeature, Types::MetadataUsage,
          Types::BindingConnector, Types::BindingConnectorAsUsage}},
    };
    for (const auto& c : cases) {
        for (std::size_t k = 0; k < kind_count; ++k) {
            const auto kind = static_cast<Types>(k);
            EXPECT_EQ(c.generated(kind), c.hand_written.contains(kind)) << c.name << ": " << kind_name(kind);
        }
    }
}

/// The slot classes of the member-form relationships as the model once
/// listed them by hand.
Types former_slot_class(Types relationship, bool target_end) {
    switch (relationship) {
    case Types::Subclassification: return Types::Classifier;
    case Types::Subsetting:
    case Types::Redefinition:
    case Types::ReferenceSubsetting:
    case Types::CrossSubsetting:
    case Types::FeatureInverting: return Types::Feature;
    case Types::TypeFeaturing: return target_end ? Types::Type : Types::Feature;
    default: return Types::Type;
    }
}

TEST(KindSets, GeneratedSlotClassesEqualTheFormerHandWrittenOnes) {
    for (std::size_t k = 0; k < kind_count; ++k) {
        const auto kind = static_cast<Types>(k);
        for (bool target_end : {false, true})
            EXPECT_EQ(member_slot_class(kind, target_end), former_slot_class(kind, target_end))
                << kind_name(kind) << (target_end ? " target" : " source");
    }
}

} // namespace
