#pragma once
// The SysML linker: resolves the qualified names the model builder recorded
// to the memberships they denote, segment by segment, and stores each
// finished reference's target in the relationship that holds it.
//
// A first segment is searched from the reference's scope outwards (its own
// members, imports and general types, then those of each enclosing
// namespace) and, last, among the top-level names of every indexed document
// (the build-wide `StaticIndex`). A later segment is searched among the
// public members of the previous segment's element. A redefinition searches
// the general types of the redefining feature's type first and never finds
// the redefining feature itself.
//
// Failures are "reference-error" diagnostics; nothing the model text can do
// is a contract failure.

#include "radude/sysml.sema/scope_query.hpp"

#include <radude/basic_parser/linker.hpp>
#include <radude/basic_parser/static_index.hpp>
#include <radude/sysml.model/document.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace radude::sysml::vm {
struct LibraryCache;
}

namespace radude::sysml {

/// A problem met while evaluating a filter condition for a candidate; it is
/// reported at the reference once the reference's lookup is final.
struct FilterReport {
    DiagnosticArgs args;
    std::string message;
};

/// What looking up one segment gave.
struct SegmentLookup {
    Membership* found = nullptr;
    /// The answer may change once other references resolve.
    bool incomplete = false;
    /// Why nothing was found (a diagnostic message), when nothing was.
    std::string error;
    /// An alias found by name whose own target is not resolved yet (then
    /// nothing is found until it is).
    Membership* unresolved_alias = nullptr;
};

class Linker final : public BasicLinker {
public:
    explicit Linker(std::shared_ptr<StaticIndex> index);

    [[nodiscard]] StaticIndex* index() const noexcept { return index_.get(); }
    /// See `ScopeQuery::set_filters_final`.
    void set_filters_final(bool final) noexcept { query_.set_filters_final(final); }
    /// See `ScopeQuery::set_resolving`.
    void set_resolving(const Element* holder) noexcept { query_.set_resolving(holder); }
    /// Evaluates filter conditions of imports with the expression evaluator
    /// and these library handles (kept by the caller); none: only metadata
    /// tests are decided.
    void set_evaluation_library(const vm::LibraryCache* library);

    Linker(const Linker&) = delete;
    Linker& operator=(const Linker&) = delete;
    ~Linker() override;

    [[nodiscard]] std::shared_ptr<StaticIndex> index_share() const { return index_; }

    /// Where problems of filter conditions met by the following lookups go;
    /// none: they are dropped.
    void collect_filter_reports(std::vector<FilterReport>* reports) noexcept;

    /// Looks the first segment of a reference up, without reporting.
    SegmentLookup lookup_first(GeneratedDocument& document, ReferenceID reference);
    /// Looks a later segment up inside the previous segment's membership.
    SegmentLookup lookup_next(const Membership& previous, const StringID& name, bool last, Types expected);

    /// The outcome of looking every segment of a reference up.
    struct Plan {
        enum class State : std::uint8_t { Resolved, Failed, Postponed } state = State::Failed;
        std::vector<Membership*> segments;
        /// Whether some segment's answer may still change.
        bool incomplete = false;
        /// The diagnostic message of a failed plan.
        std::string error;
        /// Problems of the filter conditions evaluated on the way.
        std::vector<FilterReport> filter_reports;
    };
    /// Looks every segment up; `accept_incomplete` takes answers that may
    /// still change (and gives up on postponed ones).
    Plan plan(GeneratedDocument& document, ReferenceID reference, bool accept_incomplete);
    /// Links the reference with the segments of `plan` (from `plan` above),
    /// reporting a failure through `reporter`.
    std::optional<BasicAstNode*> link_planned(void* reporter, LinkReportFunction report, GeneratedDocument& document,
                                              ReferenceID reference, const Plan& plan);

    ResolutionResult resolve_first(std::uint8_t scope_kind, BasicAstNode& scope, const LinkContext& context) override;
    ResolutionResult resolve_next(std::uint8_t previous_kind, BasicAstNode& previous,
                                  const LinkContext& context) override;
    ResolutionResult resolve_final(KindAndNode scope, KindAndNode last, std::uint64_t value_and_flag,
                                   ReferenceID reference, const LinkContext& context) override;

private:
    SegmentLookup lookup_global(const StringID& name, bool last, Types expected);
    SegmentLookup accept(Membership& found, const StringID& name, bool last, bool incomplete, Types expected);
    ResolutionResult answer(const SegmentLookup& lookup, const LinkContext& context);

    std::shared_ptr<StaticIndex> index_;
    ScopeQuery query_;
    class Filter;
    std::unique_ptr<Filter> filter_;
    /// The plan `link_planned` is carrying out.
    const Plan* planned_ = nullptr;
};

/// The expected kind of a reference's target, as its record stores it.
Types expected_kind(const ReferenceEntry& entry) noexcept;

}  // namespace radude::sysml
