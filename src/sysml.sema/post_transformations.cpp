// Completing transformations over one document.

#include "radude/sysml.sema/post_transformations.hpp"

#include "radude/sysml.sema/cross_features.hpp"
#include "radude/sysml.sema/featuring_types.hpp"
#include "radude/sysml.sema/flow_ends.hpp"
#include "radude/sysml.sema/implied_redefinitions.hpp"
#include "radude/sysml.sema/successions.hpp"

#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/type_operations.hpp>

#include <vector>

namespace radude::sysml {

namespace {

bool is_connector_kind(Types kind) {
    switch (kind) {
    case Types::Connector:
    case Types::Flow:
    case Types::Succession:
    case Types::SuccessionFlow:
    case Types::BindingConnector:
    case Types::ConnectionUsage:
    case Types::InterfaceUsage:
    case Types::FlowUsage:
    case Types::AllocationUsage:
    case Types::BindingConnectorAsUsage:
    case Types::SuccessionFlowUsage: return true;
    default: return false;
    }
}

bool is_flow_kind(Types kind) {
    return kind == Types::Flow || kind == Types::SuccessionFlow || kind == Types::FlowUsage ||
           kind == Types::SuccessionFlowUsage;
}

void transform(Type& type, const stdlib::Cached& cache, const SemaDiagnostic& report) {
    auto* feature = as<Feature>(&type);
    if (feature == nullptr) return;
    const Types kind = type.type_id();
    if (auto* expression = as<Expression>(&type)) {
        add_value_featuring(*expression);
        copy_parameter_heritage_to_body(*expression);
        if (auto* constructor = as<ConstructorExpression>(&type)) type_constructor_result(*constructor);
        redefine_invocation_arguments(*expression);
        redefine_classification_operands(*expression);
        return;
    }
    add_owner_featuring(*feature);
    if (is_connector_kind(kind)) add_default_featuring_type(*feature);
    if (auto* usage = as<Usage>(&type)) {
        add_variant_specialization(*usage);
        set_may_time_vary(*usage, compute_may_time_vary(*usage));
    }
    if (auto* transition = as<TransitionUsage>(&type)) add_transition_specializations(*transition, cache, report);
    if (auto* loop = as<ForLoopActionUsage>(&type)) complete_loop_variable(*loop, cache, report);
    if (is_flow_kind(kind)) complete_flow_ends(type, cache, report);
    add_control_node_specializations(type, cache);
    if (kind != Types::MultiplicityRange) complete_cross_feature(*feature, report);
}

}  // namespace

void add_document_post_transformations(GeneratedDocument& document, const stdlib::Cached& cache,
                                       const SemaDiagnostic& report) {
    // Collected first: the transformations create features of their own,
    // which are complete when made.
    std::vector<Type*> types;
    document.for_each_of_subtype(Types::Type, [&](Element& e) { types.push_back(static_cast<Type*>(&e)); });
    for (Type* type : types) transform(*type, cache, report);
}

}  // namespace radude::sysml
