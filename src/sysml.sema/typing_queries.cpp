// Per-kind result typing and candidate searches over a type's heritage.

#include "radude/sysml.sema/typing_queries.hpp"

#include "radude/sysml.sema/operator_typing.hpp"

#include <radude/core/contracts.hpp>
#include <radude/sysml.model/feature_walks.hpp>
#include <radude/sysml.model/heritage_stream.hpp>

#include <algorithm>

namespace radude::sysml {

namespace {

ResultTyping plain(const Type* type) { return type != nullptr ? ResultTyping::make(type) : ResultTyping{}; }

/// The result a function-like type declares: its return parameter, else its
/// result expression's typing, else an inherited result parameter.
ResultTyping function_like_result(const Type& type) {
    if (const auto* expression = as<Expression>(&type)) return declared_result_typing(*expression);
    if (Feature* result = own_result_parameter(type)) return plain(result);
    if (const auto* function = as<Function>(&type))
        if (const Expression* body = function->result_expression()) return ResultTyping{body->result_typing()};
    return plain(function_result(type));
}

bool is_function_like_kind(Types kind) {
    switch (kind) {
    case Types::Function:
    case Types::Predicate:
    case Types::ConstraintDefinition:
    case Types::RequirementDefinition:
    case Types::ConcernDefinition:
    case Types::CalculationDefinition:
    case Types::CaseDefinition:
    case Types::AnalysisCaseDefinition:
    case Types::VerificationCaseDefinition:
    case Types::UseCaseDefinition:
    case Types::ViewpointDefinition:
    case Types::CalculationUsage:
    case Types::CaseUsage:
    case Types::AnalysisCaseUsage:
    case Types::VerificationCaseUsage:
    case Types::UseCaseUsage:
    case Types::IncludeUseCaseUsage:
    case Types::ConstraintUsage:
    case Types::RequirementUsage:
    case Types::ConcernUsage:
    case Types::ViewpointUsage:
    case Types::AssertConstraintUsage:
    case Types::SatisfyRequirementUsage: return true;
    default: return false;
    }
}

bool is_feature_or_data_type(Types kind) {
    return is_subtype_kind(kind, Types::Feature) || kind == Types::DataType || kind == Types::AttributeDefinition ||
           kind == Types::EnumerationDefinition;
}

}  // namespace

ResultTyping result_typing_of(const Type& type, bool transparent) {
    if (is_function_like_kind(type.type_id())) return function_like_result(type);
    const auto* expression = as<Expression>(&type);
    if (expression == nullptr) return plain(&type);
    // Until its own typing is set, an expression is typed by its declaration.
    if (expression->result_typing() == 0) return declared_result_typing(*expression);
    return typing_of(*expression, transparent);
}

std::optional<RelatedEntry> first_typing_entry(const GenericRelatedElements& list) {
    auto kinds = list.relationship_types();
    for (std::uint32_t i = 0; i < kinds.size(); ++i)
        if (kinds[i] == Types::FeatureTyping || kinds[i] == Types::ConjugatedPortTyping) return list.entry_at(i);
    return std::nullopt;
}

std::optional<std::size_t> most_specific_candidate(const Type& type, std::span<const Type* const> candidates) {
    auto index_of = [&](const Type* t) -> std::optional<std::size_t> {
        const auto it = std::find(candidates.begin(), candidates.end(), t);
        if (it == candidates.end()) return std::nullopt;
        return static_cast<std::size_t>(it - candidates.begin());
    };
    if (auto own = index_of(&type)) return own;
    std::optional<std::size_t> best;
    auto stream = heritage_stream(type);
    while (auto supertype = stream.next()) {
        if (!is_feature_or_data_type(supertype->target_kind)) {
            stream.prune();
            continue;
        }
        const auto index = index_of(supertype->target);
        if (!index) continue;
        best = std::max(best.value_or(0), *index);
        if (*best + 1 == candidates.size()) break;
        stream.prune();
    }
    return best;
}

ResultTyping result_typing_by_first_argument(const Expression& invocation, const stdlib::Cached& cache,
                                             const CandidateTable& table) {
    RADUDE_PRECONDITION(table.results.size() == table.candidates.size());
    const auto arguments = arguments_of(invocation);
    if (arguments.empty()) return plain(table.default_type);
    const ResultTyping typing = result_typing_of(*arguments.front(), false);
    if (typing.get() == nullptr) return plain(table.default_type);
    if (auto index = most_specific_candidate(*typing.get(), table.candidates)) return plain(table.results[*index]);
    if (table.default_type != nullptr) return plain(table.default_type);
    if (typing.tag() != 0) return plain(cache.boolean());
    return plain(typing.get());
}

}  // namespace radude::sysml
