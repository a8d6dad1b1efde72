#pragma once

// The language-independent half of name resolution: walks a document's
// references, resolves each segment by segment through three operations the
// language supplies, records the outcome in the syntax tables, keeps the
// documents a link points into alive, and reports failures the same way for
// every language. The base never looks a name up itself.

#include "radude/basic_parser/ast_node.hpp"
#include "radude/basic_parser/diagnostic.hpp"
#include "radude/basic_parser/document.hpp"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <utility>

namespace radude {

/// A resolved target with the metadata its link keeps.
struct Resolution {
    BasicAstNode* node = nullptr;
    ReferenceMetadata metadata;
};
using ResolutionResult = std::optional<Resolution>;
/// A node with its node type, as handed from one segment to the next.
using KindAndNode = std::pair<std::uint8_t, BasicAstNode*>;

struct SegmentKey {
    StringID name;
    ReferenceID reference;
    ReferenceSegmentID segment;
};

/// Files a diagnostic for a reference: (reporter, reference id, arguments,
/// format, format arguments).
using LinkReportFunction = void (*)(void* reporter, std::uint32_t reference, DiagnosticArgs&& args,
                                    fmt::string_view format, fmt::format_args arguments);

struct LinkContext {
    BasicDocument* document = nullptr;
    const SegmentKey* key = nullptr;
    void* reporter = nullptr;
    LinkReportFunction report = nullptr;
};

class BasicLinker {
public:
    virtual ~BasicLinker() = default;

    /// Links every not yet linked reference of the document; failed ones are
    /// not retried.
    virtual void link_segments(void* reporter, LinkReportFunction report, BasicDocument& document,
                               const std::stop_token& stop);
    /// Resets every link of the document's references.
    virtual void unlink_references(BasicDocument& document);

    /// Resolves the first segment from the reference's scope.
    virtual ResolutionResult resolve_first(std::uint8_t scope_kind, BasicAstNode& scope, const LinkContext& context) = 0;
    /// Resolves a following segment inside the previous segment's target.
    virtual ResolutionResult resolve_next(std::uint8_t previous_kind, BasicAstNode& previous,
                                          const LinkContext& context) = 0;
    /// Turns the last segment's target into the reference's target.
    virtual ResolutionResult resolve_final(KindAndNode scope, KindAndNode last, std::uint64_t value_and_flag,
                                           ReferenceID reference, const LinkContext& context) = 0;

    std::optional<BasicAstNode*> link_reference(void* reporter, LinkReportFunction report, BasicDocument& document,
                                                ReferenceID reference);
    std::optional<KindAndNode> resolve_first_segment(void* reporter, LinkReportFunction report,
                                                     std::uint8_t scope_kind, BasicAstNode& scope,
                                                     const SegmentKey& key);
    std::optional<KindAndNode> resolve_next_segment(void* reporter, LinkReportFunction report,
                                                    BasicDocument& document, std::uint8_t previous_kind,
                                                    BasicAstNode& previous, const SegmentKey& key);
    std::optional<BasicAstNode*> finish_reference(void* reporter, LinkReportFunction report, KindAndNode scope,
                                                  KindAndNode last, std::uint64_t value_and_flag,
                                                  ReferenceID reference);
    static std::optional<KindAndNode> reference_scope(const BasicDocument& document, ReferenceID reference);

    /// The shared "reference-error" report at the key's segment.
    static void report_reference_error(const LinkContext& context, fmt::string_view format, fmt::format_args arguments);
    template <class... Args>
    static void report_error(const LinkContext& context, fmt::format_string<Args...> format, Args&&... arguments) {
        report_reference_error(context, fmt::string_view(format), fmt::make_format_args(arguments...));
    }

private:
    std::optional<KindAndNode> apply(BasicDocument& document, ReferenceID reference, ReferenceSegmentID segment,
                                     const ResolutionResult& result);
};

} // namespace radude
