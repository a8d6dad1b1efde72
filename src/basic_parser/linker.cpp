#include "radude/basic_parser/linker.hpp"

#include <radude/core/contracts.hpp>

#include <stdexcept>

namespace radude {
namespace {

const StringID& radude_source() {
    static const StringID source("radude");
    return source;
}

SyntaxTables& tables_of(BasicDocument& document) {
    auto* tables = document.parse_result();
    RADUDE_PRECONDITION(tables != nullptr);
    return *tables;
}

template <class V>
auto& at(V& v, std::uint32_t i) {
    if (i >= v.size()) throw std::out_of_range("invalid vector subscript");
    return v[i];
}

} // namespace

void BasicLinker::link_segments(void* reporter, LinkReportFunction report, BasicDocument& document,
                                const std::stop_token& stop) {
    auto* tables = document.parse_result();
    if (!tables) return;
    const auto count = static_cast<std::uint32_t>(tables->references.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        if (tables->references[i].link_state != 0) continue;
        if (stop.stop_requested()) return;
        link_reference(reporter, report, document, ReferenceID{i});
    }
}

void BasicLinker::unlink_references(BasicDocument& document) { document.release_parse_links(); }

std::optional<BasicAstNode*> BasicLinker::link_reference(void* reporter, LinkReportFunction report,
                                                         BasicDocument& document, ReferenceID reference) {
    auto& tables = tables_of(document);
    const auto& ref = at(tables.references, reference.raw);
    if (ref.first_segment == ref.end_segment) return std::nullopt;

    auto segment = ref.first_segment;
    SegmentKey key{at(tables.segments, segment.raw).name, reference, segment};
    RADUDE_PRECONDITION(ref.scope != nullptr);
    auto last = resolve_first_segment(reporter, report, ref.scope_kind, *ref.scope, key);
    for (segment.raw += 1; last && segment.raw < ref.end_segment.raw; segment.raw += 1) {
        SegmentKey next{tables.segments[segment.raw].name, reference, segment};
        last = resolve_next_segment(reporter, report, document, last->first, *last->second, next);
    }
    if (!last) return std::nullopt;
    const std::uint64_t packed =
        (ref.field ? std::uint64_t{ref.field->value} | std::uint64_t{1} << 16 : 0) |
        std::uint64_t{ref.resolution_flag} << 32;
    return finish_reference(reporter, report, {ref.scope_kind, ref.scope}, *last, packed, reference);
}

std::optional<KindAndNode> BasicLinker::resolve_first_segment(void* reporter, LinkReportFunction report,
                                                              std::uint8_t scope_kind, BasicAstNode& scope,
                                                              const SegmentKey& key) {
    LinkContext context{&scope.document(), &key, reporter, report};
    auto result = resolve_first(scope_kind, scope, context);
    return apply(scope.document(), key.reference, key.segment, result);
}

std::optional<KindAndNode> BasicLinker::resolve_next_segment(void* reporter, LinkReportFunction report,
                                                             BasicDocument& document, std::uint8_t previous_kind,
                                                             BasicAstNode& previous, const SegmentKey& key) {
    LinkContext context{&document, &key, reporter, report};
    auto result = resolve_next(previous_kind, previous, context);
    return apply(document, key.reference, key.segment, result);
}

std::optional<KindAndNode> BasicLinker::apply(BasicDocument& document, ReferenceID reference,
                                              ReferenceSegmentID segment, const ResolutionResult& result) {
    auto& tables = tables_of(document);
    auto& ref = at(tables.references, reference.raw);
    if (!result) {
        ref.link_state = 2;
        ref.failed_at = segment;
        return std::nullopt;
    }
    auto& seg = at(tables.segments, segment.raw);
    BasicAstNode* node = result->node;
    RADUDE_PRECONDITION(node != nullptr);
    seg.target = node;
    BasicDocument& target = node->document();
    const bool untracked = target.link_tracking() == LinkTracking::Untracked;
    if (&target != &document) {
        target.inc_ref(); // held by the link
        seg.foreign_document = &target;
        if (!untracked) {
            // Segments only ever count the referring document in the target.
            BasicDocument::LinkMessage m;
            m.kind = BasicDocument::LinkMessage::Kind::LinkRequest;
            m.referring = &document;
            m.hold = OptionalRef<BasicDocument>(&document);
            m.target_node = node;
            target.post_message(std::move(m));
        }
    }
    const auto metadata = result->metadata.packed();
    seg.link = untracked ? ReferenceLink::untracked(metadata) : ReferenceLink::counted(metadata);
    return KindAndNode{node->type(), node};
}

std::optional<BasicAstNode*> BasicLinker::finish_reference(void* reporter, LinkReportFunction report,
                                                           KindAndNode scope, KindAndNode last,
                                                           std::uint64_t value_and_flag, ReferenceID reference) {
    RADUDE_PRECONDITION(scope.second != nullptr);
    BasicDocument& document = scope.second->document();
    auto& tables = tables_of(document);
    auto& ref = at(tables.references, reference.raw);
    StringID name;
    ReferenceSegmentID index{0};
    if (ref.first_segment == ref.end_segment) {
        DiagnosticArgs args;
        args.segment = DocumentSegment::from_cst(ref.syntax_node);
        args.code = std::string_view("internal-error");
        args.severity = DiagnosticSeverity::Error;
        args.source = radude_source();
        report(reporter, reference.raw, std::move(args), "Reference has no segments!", {});
    } else {
        index = ReferenceSegmentID{ref.end_segment.raw - 1};
        name = tables.segments[index.raw].name;
    }
    const SegmentKey key{name, reference, index};
    LinkContext context{&document, &key, reporter, report};
    auto result = resolve_final(scope, last, value_and_flag, reference, context);
    auto& entry = tables_of(document).references[reference.raw];
    if (!result || !result->node) {
        entry.link_state = 2;
        entry.failed_at = index;
        return std::nullopt;
    }
    if (&result->node->document() != &document) {
        result->node->document().inc_ref();
        entry.foreign_document = &result->node->document();
    }
    entry.link_state = 1;
    entry.target = result->node;
    entry.detail = result->metadata;
    return result->node;
}

std::optional<KindAndNode> BasicLinker::reference_scope(const BasicDocument& document, ReferenceID reference) {
    const auto* ref = document.reference(reference);
    if (!ref) return std::nullopt;
    return KindAndNode{ref->scope_kind, ref->scope};
}

void BasicLinker::report_reference_error(const LinkContext& context, fmt::string_view format,
                                         fmt::format_args arguments) {
    const auto* segment = context.document->reference_segment(context.key->segment);
    if (!segment) throw std::bad_optional_access();
    DiagnosticArgs args;
    args.segment = DocumentSegment::from_cst(segment->syntax_node);
    args.code = std::string_view("reference-error");
    args.severity = DiagnosticSeverity::Error;
    args.source = radude_source();
    context.report(context.reporter, context.key->reference.raw, std::move(args), format, arguments);
}

} // namespace radude
