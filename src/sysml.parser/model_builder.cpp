// The builder's entry, its per-node step, its diagnostics and the notes.
#include "radude/sysml.parser/model_builder.hpp"

#include "radude/sysml.parser/comment_lines.hpp"
#include "radude/sysml.parser/keywords.hpp"
#include "radude/sysml.parser/strings.hpp"

#include <radude/core/contracts.hpp>
#include <radude/languageserver.documents/position.hpp>

#include <fmt/ranges.h>
#include <radude/sysml.model/placeholders.hpp>

namespace radude::sysml {
namespace {

const StringID& radude_source() {
    static const StringID source("radude");
    return source;
}

const StringID& doc_note_tag() {
    static const StringID tag("doc-note");
    return tag;
}

}  // namespace

ModelBuilder::ModelBuilder(ModelLanguage language, std::pmr::memory_resource* resource)
    : SourceFileBuilder(BuilderLanguage::of(language).tables), language_(&BuilderLanguage::of(language)),
      pending_(resource) {}

ModelBuilder::~ModelBuilder() = default;

GeneratedDocument& ModelBuilder::document() const {
    auto* doc = SourceFileBuilder::document();
    RADUDE_POSTCONDITION(doc != nullptr);
    return static_cast<GeneratedDocument&>(*doc);
}

void ModelBuilder::parse(BasicDocument& document, ModelLanguage language) {
    tree_sitter::Parser parser;
    parser.set_language(BuilderLanguage::of(language).tables.language.get());
    SourceFileBuilder::parse(document, parser);
}

Element& ModelBuilder::make(Types kind) { return document().make_element(kind); }

bool ModelBuilder::build(GeneratedDocument& document, SourceFileBuildOptions options, std::stop_token stop) {
    pending_.clear();
    bool finished = false;
    try {
        begin(Ref<BasicDocument>(document), nullptr, std::move(options));
        finished = run_builder(
            *this, [](SourceFileBuilder& self, BuildFrame& frame) { static_cast<ModelBuilder&>(self).build_node(frame); },
            stop);
    } catch (...) {
        pending_.clear();
        finish();
        throw;
    }
    pending_.clear();
    finish();
    return finished;
}

// ---------------------------------------------------------------- diagnostics

DiagnosticArgs ModelBuilder::diagnostic_args(const tree_sitter::Node& node, std::string_view code,
                                             DiagnosticSeverity severity) {
    DiagnosticArgs args;
    args.segment = DocumentSegment::from_cst(node);
    args.code = code;
    args.severity = severity;
    args.source = radude_source();
    return args;
}

std::optional<SymbolType> ModelBuilder::node_kind(const tree_sitter::Node& node, bool report) {
    auto name = tables().language.symbol_name(node.symbol());
    if (!name) {
        const auto segment = DocumentSegment::from_cst(node);
        error(node, "type-error", "Unnamed node at {:#}", segment.range);
        return std::nullopt;
    }
    if (auto type = symbol_type(node)) return type;
    if (report) error(node, "type-error", "Unknown node type '{}'", *name);
    return std::nullopt;
}

bool ModelBuilder::check_kind_in(const tree_sitter::Node& node, std::uint8_t kind, const KindSet& accepted) {
    if (kind < kind_count && detail::in_row(*accepted.row, static_cast<Types>(kind))) return true;
    error(node, "type-error", "Invalid type '{}', expected one of [{}]", kind_name(static_cast<Types>(kind)),
          fmt::join(accepted.names, ", "));
    return false;
}

bool ModelBuilder::check_node_kind_in(const tree_sitter::Node& node, const KindSet& accepted) {
    auto type = symbol_type(node);
    return check_kind_in(node, type ? type->type : 255, accepted);
}

bool ModelBuilder::check_node_kind_is(const tree_sitter::Node& node, Types kind) {
    auto type = symbol_type(node);
    if (type && type->type == static_cast<std::uint8_t>(kind) && !type->affixed) return true;
    error(node, "type-error", "Invalid type '{}', expected {}", kind_name(static_cast<Types>(type ? type->type : 255)),
          kind_name(kind));
    return false;
}

void ModelBuilder::report_expose_visibility(const tree_sitter::Node& node) {
    static const StringID code("expose-visibility");
    DiagnosticArgs args = diagnostic_args(node, {}, DiagnosticSeverity::Warning);
    args.code = code;
    args.tags.bits = 1;
    report(std::move(args),
           "Unexpected visibility is ignored, Expose is implicitly `protected`. This is an error in Pilot "
           "implementation.");
}

void ModelBuilder::report_invalid_escape(std::size_t offset, std::string_view rest) {
    static const StringID code("invalid-escape");
    DocumentSegment segment;
    if (const auto* text = text_document()) {
        const auto start = text->utf8_position_at(offset);
        segment.range = {start, {start.line, start.character + 2}};
    }
    segment.offset = offset;
    segment.end = offset + 2;
    DiagnosticArgs args;
    args.segment = segment;
    args.code = code;
    args.severity = DiagnosticSeverity::Warning;
    args.source = radude_source();
    report(std::move(args), "Invalid escape sequence '\\{}'", rest.substr(0, 1));
}

void ModelBuilder::report_orphan_node(const tree_sitter::Node& node) {
    auto name = tables().language.symbol_name(node.symbol());
    error(node, "internal-error", "Orphan {} node without a field: {}", language_->name,
          name ? *name : std::string_view("?"));
}

Element* ModelBuilder::report_unknown_field(std::string_view field, Types kind, const tree_sitter::Node& node) {
    error(node, "internal-error", "I don't know how to parse field '{}' for `{}`", field, kind_name(kind));
    return nullptr;
}

template <class E>
std::optional<E> ModelBuilder::parse_enum(const tree_sitter::Node& node) {
    const auto text = node_text(node);
    if (auto value = keyword_value<E>(text)) return value;
    error(node, "internal-error", "Cannot interpret '{}' as {}", text, KeywordEnum<E>::name);
    return std::nullopt;
}

template std::optional<FeatureDirectionKind> ModelBuilder::parse_enum(const tree_sitter::Node&);
template std::optional<VisibilityKind> ModelBuilder::parse_enum(const tree_sitter::Node&);
template std::optional<PortionKind> ModelBuilder::parse_enum(const tree_sitter::Node&);
template std::optional<StateSubactionKind> ModelBuilder::parse_enum(const tree_sitter::Node&);
template std::optional<TriggerKind> ModelBuilder::parse_enum(const tree_sitter::Node&);
template std::optional<Operator> ModelBuilder::parse_enum(const tree_sitter::Node&);

struct ModelBuilder::EscapeReporter {
    static void report(void* context, std::size_t offset, const char* rest, std::size_t length) {
        static_cast<ModelBuilder*>(context)->report_invalid_escape(offset, std::string_view(rest, length));
    }
};

StringID ModelBuilder::decode_name(const tree_sitter::Node& node) {
    return parse_as_identifier(node_text(node), {this, &EscapeReporter::report}, node.start_byte());
}

std::string ModelBuilder::decode_string(const tree_sitter::Node& node) {
    return unquote_string_literal(node_text(node), {this, &EscapeReporter::report}, node.start_byte());
}

// ---------------------------------------------------------------- the walk

void ModelBuilder::push_pending(Element& parent, Element& element, const tree_sitter::Node& node,
                                std::optional<tree_sitter::FieldId> field) {
    pending_.push_back({&parent, &element, node, field});
}

void ModelBuilder::queue_fields(Element& parent, Element& element, const tree_sitter::Node& node,
                                std::optional<tree_sitter::FieldId> field) {
    // A relationship node that holds only itself and one leaf has no field
    // left to build.
    if (node.descendant_count() >= 3) push_pending(parent, element, node, field);
}

void ModelBuilder::record_for_parent_node(Element& element, const tree_sitter::Node& node) {
    if (auto parent = node.parent()) set_and_index(element, *parent);
}

Element* ModelBuilder::parentless_scope(const tree_sitter::Node& node, bool& crossed_error) {
    const auto* tables = document().parse_result();
    if (tables == nullptr) return nullptr;
    tree_sitter::Node anchor = tables->tree.root_node();
    tree_sitter::Node current = anchor;
    for (tree_sitter::Node at = anchor;;) {
        auto child = at.child_with_descendant(node);
        if (!child || *child == node) break;
        at = *child;
        current = at;
        if (!at.is_error()) anchor = at;
    }
    crossed_error = !(anchor == current);
    auto entry = document().node_entry(anchor);
    if (!entry) return nullptr;
    return static_cast<Element*>(node_index::node(*entry));
}

std::pair<Element*, bool> ModelBuilder::element_for_frame(const BuildFrame& frame) {
    if (frame.node != nullptr) return {static_cast<Element*>(frame.node), true};
    auto* parent = static_cast<Element*>(frame.parent);
    if (frame.field && parent != nullptr) return {dispatch_field(*parent, {frame.cst, frame.field}), true};
    auto type = node_kind(frame.cst, parent != nullptr);
    if (!type) return {nullptr, true};
    const auto kind = static_cast<Types>(type->type);
    if (type->affixed) {
        bool crossed = false;
        Element* scope = parent != nullptr ? parent : parentless_scope(frame.cst, crossed);
        auto [placeholder, id] = build_reference(scope, {frame.cst, frame.field}, kind, ReferenceRole::Target, crossed);
        return {placeholder, false};
    }
    if (kind == Types::Annotation) return {build_orphan_annotation({frame.cst, frame.field}), true};
    if (is_subtype_kind(kind, Types::Relationship)) return {build_orphan_relationship({frame.cst, frame.field}, kind), true};
    if (is_abstract_kind(kind)) return {nullptr, true};
    return {&make(kind), true};
}

void ModelBuilder::build_node(BuildFrame& frame) {
    auto [element, descend] = element_for_frame(frame);
    if (!descend) return;
    const auto children = this->children(frame.cst, element);
    if (element != nullptr) {
        for (const auto& child : children) dispatch_field(*element, child);
        if (!pending_.empty()) {
            push_batch(pending_);
            pending_.clear();
        }
        return;
    }
    const auto& language = *language_;
    for (const auto& child : children) {
        const auto symbol = child.node.symbol();
        if (!child.node.is_named() &&
            (symbol == language.open_paren || symbol == language.close_paren || symbol == language.comma))
            continue;
        push(nullptr, child);
    }
}

// ---------------------------------------------------------------- notes

std::optional<std::uint64_t> ModelBuilder::comment_target(AstComment& comment, const CommentCandidates& candidates,
                                                          const PendingComment& pending) {
    const bool own_line = comment.line_relation == 1;
    auto note = normalise_note(comment.text, comment.block, own_line);
    if (note.documentation) comment.tag = doc_note_tag();
    if (note.text.size() != comment.text.size() || note.documentation || comment.block)
        comment.text.assign(note.text);
    return SourceFileBuilder::comment_target(comment, candidates, pending);
}

// ---------------------------------------------------------------- entries

void build_model(GeneratedDocument& document, std::optional<ModelLanguage> language, SourceFileBuildOptions options,
                 std::stop_token stop) {
    if (!language) {
        const auto id = document.language_text();
        if (id == "sysml") {
            language = ModelLanguage::SysML;
        } else if (id == "kerml") {
            language = ModelLanguage::KerML;
        } else {
            throw std::invalid_argument(fmt::format("Unknown language '{}'", id));
        }
        if (!document.text_document())
            throw std::invalid_argument("Cannot build model without a source text document!");
    }
    std::pmr::unsynchronized_pool_resource pool;
    ModelBuilder builder(*language, &pool);
    document.release_parse_links();
    if (auto* tables = document.parse_result()) tables->clear();
    document.clear();
    builder.build(document, std::move(options), std::move(stop));
}

basic_shared_document_t parse_string(std::string_view text, ModelLanguage language, bool multi_threaded,
                                     SourceFileBuildOptions options) {
    static const StringID sysml_id("sysml");
    static const StringID kerml_id("kerml");
    const StringID& id = language == ModelLanguage::KerML ? kerml_id : sysml_id;
    TextDocumentData data{boost::urls::url(), id, 0, std::pmr::string(text), nullptr};
    auto text_document = multi_threaded ? TextDocument::create_mt(std::move(data)) : TextDocument::create_st(std::move(data));
    DocumentOptions document_options;
    document_options.language = id;
    document_options.tier = DocumentTier::Project;
    document_options.document_id = DocumentID::next();
    basic_shared_document_t handle = multi_threaded
                                         ? make_shared_document<ProtectedDocument>(std::move(document_options))
                                         : make_shared_document<SingleThreadedDocument>(std::move(document_options));
    auto& document = static_cast<GeneratedDocument&>(*handle.document);
    document.set_text_document(std::move(text_document));
    build_model(document, language, std::move(options));
    return handle;
}

}  // namespace radude::sysml
