#pragma once
// The model builder: turns the syntax tree of one .sysml or .kerml source
// into the elements of a model document.
//
// The walk is the source-file builder's (an explicit stack of frames, never
// the native stack). For each frame the builder makes the element a syntax
// node stands for and hands every child of the node to the handler of its
// grammar field; the handlers set flags, decode names and keywords, build
// owned relationships and record every textual reference (a reference record
// with its name segments, and the placeholder of the expected kind where the
// target will go). Names are not resolved here.
//
// Failures: anything the text can cause (syntax errors, an unexpected tree
// shape, an invalid escape, an unknown keyword) becomes a diagnostic and a
// partial model; only a mismatch between the grammars and the builder's own
// tables is a contract failure.

#include <radude/basic_parser/ast_builder.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>

#include <array>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <stop_token>
#include <string_view>
#include <utility>
#include <vector>

namespace radude::sysml {

enum class ModelLanguage : std::uint8_t { SysML = 0, KerML = 1 };

/// Every field name a builder understands, in the sorted order of the SysML
/// list, followed by the three fields only KerML has.
enum class FieldName : std::uint8_t {
    about, body, body_action, bounds_expression, children, client, cross_feature, declared_name,
    declared_short_name, direction, effect_action, else_action, ends, feature_value, guard_expression, heritage,
    if_argument, imports_all, is_abstract, is_composite, is_constant, is_default, is_derived, is_end,
    is_individual, is_initial, is_initial_node, is_negated, is_nonunique, is_ordered, is_parallel, is_recursive,
    is_reference, is_standard, is_variation, kind, language, locale, loop_variable, messages, multiplicity,
    operator_, payload, payload_feature, portion_kind, prefixes, receiver, referenced_element, referent,
    result_expression, satisfaction_subject, sender, seq, source, succession, supplier, target,
    terminated_occurrence, then_action, trigger_action, type_relationships, until_argument, value, visibility,
    while_argument, is_portion, is_sufficient, is_variable,
};

/// The field names of each language, sorted: 65 for SysML, 43 for KerML.
std::span<const std::string_view> sysml_field_names() noexcept;
std::span<const std::string_view> kerml_field_names() noexcept;

/// The builder's tables of one language, made once per process.
struct BuilderLanguage {
    static const BuilderLanguage& sysml();
    static const BuilderLanguage& kerml();
    static const BuilderLanguage& of(ModelLanguage language);

    ModelLanguage language;
    /// "SysML" or "KerML", as messages name the language.
    std::string_view name;
    /// Grammar, note and error symbols, symbol types (the 175 kind names with
    /// the suffix "Reference") and the field index of every grammar field id.
    LanguageTables tables;
    std::span<const std::string_view> field_names;
    /// The handler of each entry of `field_names`.
    std::vector<FieldName> handlers;
    tree_sitter::Symbol open_paren, close_paren, comma;
    tree_sitter::FieldId is_global, target, source;
};

/// An accepted-kind descriptor: the kinds a check lets through (a class
/// row) and the kinds its message names.
struct KindSet {
    const KindRow* row;
    std::span<const Types> names;
};

/// What a required field held: a new element, or the placeholder of a new
/// reference with its id.
struct FieldTarget {
    Element* element = nullptr;
    std::uint32_t reference_id = 0;
    bool is_reference = false;
};

/// A relationship built from a relationship node, with its target.
struct RelationshipNode {
    Relationship* relationship = nullptr;
    FieldTarget target;
    bool valid = false;
};

/// How a reference is later resolved and applied: references of `target`
/// fields (and members, suppliers, references met directly) or of `source`
/// fields (and clients, annotating sources).
enum class ReferenceRole : std::uint8_t { Source = 0, Target = 1 };

class ModelBuilder : public SourceFileBuilder {
public:
    explicit ModelBuilder(ModelLanguage language,
                          std::pmr::memory_resource* resource = std::pmr::get_default_resource());
    ~ModelBuilder() override;

    /// One build of `document` from its text document: prepare, walk, and
    /// finish (which also runs when the walk throws). The previous model of
    /// the document is not cleared here (see `build_model`). Returns false
    /// when a stop was requested before the walk ended.
    bool build(GeneratedDocument& document, SourceFileBuildOptions options, std::stop_token stop = {});

    /// Parses the document's text with the language's grammar into its parse
    /// result (without building a model).
    static void parse(BasicDocument& document, ModelLanguage language);

    /// The step of one frame: makes (or takes) its element and dispatches
    /// the node's children by field.
    void build_node(BuildFrame& frame);
    /// The element a frame stands for, and whether its children are walked.
    std::pair<Element*, bool> element_for_frame(const BuildFrame& frame);
    /// The node's kind and whether it is a reference; reports an unnamed
    /// symbol always and an unmapped one when `report`.
    std::optional<SymbolType> node_kind(const tree_sitter::Node& node, bool report);

    [[nodiscard]] GeneratedDocument& document() const;
    [[nodiscard]] ModelLanguage language() const noexcept { return language_->language; }
    [[nodiscard]] const BuilderLanguage& builder_language() const noexcept { return *language_; }

protected:
    /// Cleans the text of a note (markers, decoration, blanks) and tags
    /// documentation notes before the base places it.
    std::optional<std::uint64_t> comment_target(AstComment& comment, const CommentCandidates& candidates,
                                                const PendingComment& pending) override;

private:
    /// Lets the builder's tests reach its checks and handlers directly.
    friend struct ModelBuilderTestAccess;

    // Diagnostics.
    template <class... Args>
    void error(const tree_sitter::Node& node, std::string_view code, fmt::format_string<Args...> format,
               Args&&... args) {
        DiagnosticArgs a = diagnostic_args(node, code, DiagnosticSeverity::Error);
        report(std::move(a), format, std::forward<Args>(args)...);
    }
    DiagnosticArgs diagnostic_args(const tree_sitter::Node& node, std::string_view code, DiagnosticSeverity severity);
    bool check_kind_in(const tree_sitter::Node& node, std::uint8_t kind, const KindSet& accepted);
    bool check_node_kind_in(const tree_sitter::Node& node, const KindSet& accepted);
    bool check_node_kind_is(const tree_sitter::Node& node, Types kind);
    void report_expose_visibility(const tree_sitter::Node& node);
    void report_invalid_escape(std::size_t offset, std::string_view rest);
    void report_orphan_node(const tree_sitter::Node& node);
    Element* report_unknown_field(std::string_view field, Types kind, const tree_sitter::Node& node);
    template <class E>
    std::optional<E> parse_enum(const tree_sitter::Node& node);
    struct EscapeReporter;
    StringID decode_name(const tree_sitter::Node& node);
    std::string decode_string(const tree_sitter::Node& node);

    // Frames.
    void push_pending(Element& parent, Element& element, const tree_sitter::Node& node,
                      std::optional<tree_sitter::FieldId> field);
    void queue_fields(Element& parent, Element& element, const tree_sitter::Node& node,
                      std::optional<tree_sitter::FieldId> field);
    Element& make(Types kind);

    // Fields.
    Element* dispatch_field(Element& parent, const BuildChild& child);
    Element* handle_field(FieldName field, std::string_view name, Element& parent, const BuildChild& child);
    Element* build_kind(Element& parent, const BuildChild& child);
    Element* build_value(Element& parent, const BuildChild& child);

    // References and ends.
    std::pair<Element*, std::uint32_t> build_reference(Element* scope, const BuildChild& node, Types expected,
                                                       ReferenceRole role, bool crossed_error);
    void assign_reference_scope(std::uint32_t reference, Element& scope);
    Element* parentless_scope(const tree_sitter::Node& node, bool& crossed_error);
    Element* build_end(Element& relationship, const BuildChild& node, bool target_end);
    void build_dependency_end(Dependency& dependency, const BuildChild& node, bool supplier);

    // Relationships.
    FieldTarget build_mandatory_field(const tree_sitter::Node& node, tree_sitter::FieldId field,
                                      const KindSet& accepted, ReferenceRole role);
    RelationshipNode build_relationship_node(Element& owner, const BuildChild& node, const KindSet& accepted);
    bool append(Element& owner, GenericRelatedElements& list, const RelationshipNode& built,
                const tree_sitter::Node& node);
    Relationship* set_slot(Element& owner, Element*& slot, Types kind, const FieldTarget& target,
                           const tree_sitter::Node& node);
    Element* build_owned(Element& parent, const BuildChild& child, Types kind, const KindSet& member,
                         Element*& slot);
    Element* build_owned_in_list(Element& parent, const BuildChild& child, Types kind, const KindSet& member,
                                 GenericRelatedElements& list);
    Element* build_prefix(Element& parent, const BuildChild& child);
    Element* build_annotation(Element& annotating, const BuildChild& node, GenericRelatedElements& about);
    Element* add_owned_annotation(FieldTarget& source, Relationship& relationship, const BuildChild& node);
    Element* build_owned_related_element(Relationship& relationship, const BuildChild& node);
    Element* build_children(Element& parent, const BuildChild& child);
    Element* build_namespace_child(Element& parent, const BuildChild& child);
    Element* build_orphan_annotation(const BuildChild& node);
    Element* build_orphan_relationship(const BuildChild& node, Types kind);
    void record_for_parent_node(Element& element, const tree_sitter::Node& node);

    // Special members.
    Element* build_result_expression(Element& parent, const BuildChild& child);
    Element* build_transition_source(TransitionUsage& transition, const BuildChild& child);
    Element* build_assignment_referent(AssignmentActionUsage& assignment, const BuildChild& child);

    const BuilderLanguage* language_;
    std::pmr::vector<BuildFrame> pending_;
};

/// Rebuilds the model of `document` from its text. Without a language the
/// document's language id decides ("sysml" or "kerml"); any other id, or a
/// document without a text document, throws `std::invalid_argument` and the
/// document is left as it was.
void build_model(GeneratedDocument& document, std::optional<ModelLanguage> language,
                 SourceFileBuildOptions options = {}, std::stop_token stop = {});

/// A new document built from `text` (empty URL, project tier): a document of
/// one thread (no-op lock) or one that threads share (reader-writer lock).
basic_shared_document_t parse_string(std::string_view text, ModelLanguage language, bool multi_threaded,
                                     SourceFileBuildOptions options = {});
inline basic_shared_document_t parse_string_st(std::string_view text, ModelLanguage language,
                                               SourceFileBuildOptions options = {}) {
    return parse_string(text, language, false, std::move(options));
}
inline basic_shared_document_t parse_string_mt(std::string_view text, ModelLanguage language,
                                               SourceFileBuildOptions options = {}) {
    return parse_string(text, language, true, std::move(options));
}

}  // namespace radude::sysml
