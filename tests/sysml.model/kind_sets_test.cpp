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
    };
    for (const auto& c : cases) {
        for (std::size_t k = 0; k < kind_count; ++k) {
            const auto kind = static_cast<Types>(k);
            EXPECT_EQ(c.generated(kind), c.hand_written.contains(kind)) << c.name << ": " << kind_name(kind);
        }
    }
}

} // namespace
