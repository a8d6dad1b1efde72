// Rounds of reference resolution over a set of documents.

#include "radude/sysml.sema/resolve.hpp"

#include "radude/sysml.sema/expression_post.hpp"

#include "radude/sysml.sema/evaluation.hpp"

#include "radude/sysml.sema/implicit_specializations.hpp"
#include "radude/sysml.sema/multiplicity_bounds.hpp"
#include "radude/sysml.sema/post_transformations.hpp"
#include "radude/sysml.sema/result_typing.hpp"

#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_scope.hpp>

#include <boost/unordered/unordered_flat_set.hpp>

#include <vector>

namespace radude::sysml {

namespace {

struct Pending {
    std::uint32_t document;
    ReferenceID reference;
};

/// Forwards a linker diagnostic to the sema reporter with the position of
/// the document being linked.
struct Forward {
    SemaReporter reporter;
    std::uint32_t position = 0;

    static void report(void* self, std::uint32_t, DiagnosticArgs&& args, fmt::string_view format,
                       fmt::format_args arguments) {
        auto& forward = *static_cast<Forward*>(self);
        if (forward.reporter.function != nullptr)
            forward.reporter(forward.position, std::move(args), format, arguments);
    }
};

enum class Round : std::uint8_t {
    /// Only answers that cannot change.
    Settled,
    /// Hits that may still change are taken for references that shape
    /// other lookups (specialisations, imports, chains in them); the rest
    /// wait, so that they see the names and members those bring.
    StructureHits,
    /// Hits that may still change are taken; misses that may change wait.
    Hits,
    /// Everything: the remaining misses are reported.
    Final,
};

/// Features declared without names that name themselves after another
/// feature once that resolves; kept between rounds and shrinking.
std::vector<Feature*> unnamed_features(std::span<GeneratedDocument* const> documents) {
    std::vector<Feature*> out;
    for (GeneratedDocument* document : documents) {
        document->for_each_of_subtype(Types::Feature, [&](Element& e) {
            auto& feature = static_cast<Feature&>(e);
            if (!feature.name() && !feature.short_name()) out.push_back(&feature);
        });
    }
    return out;
}

/// The namespaces owning an unnamed feature whose naming feature is not
/// resolved yet; drops the features that no longer wait.
void collect_unnamed_pending(std::vector<Feature*>& candidates, boost::unordered_flat_set<const Element*>& out) {
    out.clear();
    std::erase_if(candidates, [&](Feature* feature) {
        if (feature->name() || feature->short_name()) return true;
        const auto& list = feature->heritage();
        auto kinds = list.relationship_types();
        for (std::uint32_t i = 0; i < kinds.size(); ++i) {
            if (kinds[i] != Types::Redefinition && kinds[i] != Types::ReferenceSubsetting) continue;
            Element* target = list.element_at(i);
            if (target == nullptr || !is_placeholder(*target)) return true;
            if (Element* owner = owning_namespace_of(*feature)) out.insert(owner);
            return false;
        }
        return true;
    });
}

/// An analysis diagnostic of the document at `position`, as an error.
SemaDiagnostic document_reporter(SemaReporter reporter, std::uint32_t position) {
    return [reporter, position](const Element& element, std::string_view code, std::string message,
                                std::vector<DiagnosticRelatedInformation> related) {
        if (reporter.function == nullptr) return;
        DiagnosticArgs args;
        args.segment = DocumentSegment::from_node(element);
        args.code = code;
        args.severity = DiagnosticSeverity::Error;
        args.source = StringID("radude");
        args.related_information = std::move(related);
        reporter.report(position, std::move(args), "{}", message);
    };
}

std::size_t add_implicit_supertypes_of(std::span<GeneratedDocument* const> documents, const stdlib::Cached& cache,
                                       SemaReporter reporter, bool final, const StaticIndex* index) {
    std::size_t added = 0;
    for (std::uint32_t d = 0; d < documents.size(); ++d)
        added += add_document_implicit_supertypes(*documents[d], cache, document_reporter(reporter, d), final, index);
    return added;
}

void add_post_transformations_of(std::span<GeneratedDocument* const> documents, const stdlib::Cached& cache,
                                 SemaReporter reporter) {
    for (std::uint32_t d = 0; d < documents.size(); ++d)
        add_document_post_transformations(*documents[d], cache, document_reporter(reporter, d));
}

/// The reference sits in a relationship that other lookups search through.
bool shapes_lookups(const GeneratedDocument& document, ReferenceID reference) {
    const auto* tables = document.parse_result();
    const auto* owner = static_cast<const Element*>(tables->references[reference.raw].scope);
    if (owner == nullptr) return false;
    if (owner->type_id() == Types::FeatureChaining)
        if (const Element* chain = owner->parent()) owner = chain->parent();
    if (owner == nullptr) return false;
    // An alias (a membership of a namespace that is not an expression) is
    // searched through too; a feature reference in an expression is not.
    const bool alias = owner->type_id() == Types::Membership && !is<Expression>(owner->parent());
    return is_any<Specialization, Import>(*owner) || alias;
}

}  // namespace

ResolveStatistics resolve_references(Linker& linker, std::span<GeneratedDocument* const> documents,
                                     const stdlib::Cached* cache, SemaReporter reporter, const std::stop_token& stop) {
    linker.set_implicit_pending(cache != nullptr);
    const vm::LibraryCache library = evaluation_library(cache);
    linker.set_evaluation_library(&library);
    struct Done {
        Linker& linker;
        ~Done() {
            linker.set_evaluation_library(nullptr);
            linker.set_implicit_pending(false);
            linker.set_unnamed_pending(nullptr);
            linker.set_filters_final(false);
        }
    } done{linker};
    ResolveStatistics statistics;
    std::vector<Pending> pending;
    for (std::uint32_t d = 0; d < documents.size(); ++d) {
        const auto* tables = documents[d]->parse_result();
        if (tables == nullptr) continue;
        for (std::uint32_t r = 0; r < tables->references.size(); ++r)
            if (tables->references[r].link_state == 0) pending.push_back({d, ReferenceID{r}});
    }
    Forward forward{reporter};
    Round round = Round::Settled;
    bool final_types = false;
    boost::unordered_flat_set<const Element*> unnamed;
    linker.set_unnamed_pending(&unnamed);
    auto unnamed_candidates = unnamed_features(documents);
    std::vector<Expression*> untyped;
    for (GeneratedDocument* document : documents)
        document->for_each_of_subtype(Types::Expression, [&](Element& e) {
            auto& expression = static_cast<Expression&>(e);
            if (expression.result_typing() == 0) untyped.push_back(&expression);
        });
    std::vector<Pending> postponed;
    while (!pending.empty()) {
        ++statistics.rounds;
        linker.set_filters_final(round == Round::Final);
        bool progress = false;
        collect_unnamed_pending(unnamed_candidates, unnamed);
        std::erase_if(untyped, [&](Expression* expression) {
            if (type_expression(*expression, cache)) progress = true;
            return expression->result_typing() != 0;
        });
        postponed.clear();
        for (const Pending& p : pending) {
            if (stop.stop_requested()) return statistics;
            GeneratedDocument& document = *documents[p.document];
            if (round == Round::StructureHits && !shapes_lookups(document, p.reference)) {
                postponed.push_back(p);
                continue;
            }
            auto plan = linker.plan(document, p.reference, round != Round::Settled);
            const bool wait = plan.state == Linker::Plan::State::Postponed ||
                              (plan.state == Linker::Plan::State::Failed && plan.incomplete && round != Round::Final);
            if (wait) {
                postponed.push_back(p);
                continue;
            }
            forward.position = p.document;
            const bool linked = linker.link_planned(&forward, &Forward::report, document, p.reference, plan).has_value();
            ++(linked ? statistics.resolved : statistics.failed);
            progress = true;
        }
        pending.swap(postponed);
        if (progress) {
            round = Round::Settled;
        } else if (cache != nullptr && add_implicit_supertypes_of(documents, *cache, reporter, false, linker.index()) > 0) {
            round = Round::Settled;
        } else if (round == Round::Settled) {
            round = Round::StructureHits;
        } else if (round == Round::StructureHits) {
            round = Round::Hits;
        } else if (cache != nullptr && !final_types) {
            // Types still waiting for a general type get theirs now.
            add_implicit_supertypes_of(documents, *cache, reporter, true, linker.index());
            final_types = true;
            round = Round::Settled;
        } else {
            round = Round::Final;
        }
    }
    if (stop.stop_requested()) return statistics;
    if (cache != nullptr) add_implicit_supertypes_of(documents, *cache, reporter, true, linker.index());
    // Operator expressions, now that their operands' types are final:
    // innermost ones first, until nothing more can be told.
    for (bool typed = true; typed && !untyped.empty();) {
        typed = false;
        for (auto it = untyped.rbegin(); it != untyped.rend(); ++it) typed |= type_expression(**it, cache, true);
        std::erase_if(untyped, [](Expression* expression) { return expression->result_typing() != 0; });
    }
    if (cache != nullptr) add_post_transformations_of(documents, *cache, reporter);
    post_transform_expressions(documents);
    ModelBoundsEvaluator evaluator(library);
    for (GeneratedDocument* document : documents) evaluate_document_bounds(*document, evaluator);
    return statistics;
}

}  // namespace radude::sysml
