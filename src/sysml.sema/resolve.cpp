// Rounds of reference resolution over a set of documents.

#include "radude/sysml.sema/resolve.hpp"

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
    /// Hits that may still change are taken; misses that may change wait.
    Hits,
    /// Everything: the remaining misses are reported.
    Final,
};

}  // namespace

ResolveStatistics resolve_references(Linker& linker, std::span<GeneratedDocument* const> documents,
                                     SemaReporter reporter, const std::stop_token& stop) {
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
    std::vector<Pending> postponed;
    while (!pending.empty()) {
        ++statistics.rounds;
        bool progress = false;
        postponed.clear();
        for (const Pending& p : pending) {
            if (stop.stop_requested()) return statistics;
            GeneratedDocument& document = *documents[p.document];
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
        } else if (round == Round::Settled) {
            round = Round::Hits;
        } else {
            round = Round::Final;
        }
    }
    return statistics;
}

}  // namespace radude::sysml
