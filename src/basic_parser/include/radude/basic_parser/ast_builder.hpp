#pragma once

// Turns the syntax tree of one source into AST nodes.
//
// The source-file builder parses the text, walks the tree without recursion
// (a stack of frames; the children of a node, pushed in document order, are
// built in document order), classifies children, reports syntax errors,
// converts literals and records references and their name segments in the
// document's syntax tables. What an AST node is made of is decided by the
// language's builder, which derives from it and handles one frame at a time.
// One builder serves one thread.

#include "radude/basic_parser/diagnostic.hpp"
#include "radude/basic_parser/document.hpp"
#include "radude/basic_parser/language_tables.hpp"
#include "radude/basic_parser/literals.hpp"

#include <radude/languageserver.documents/shared_mutex.hpp>
#include <radude/languageserver.documents/text_document.hpp>
#include <radude/tree_sitter/cursor.hpp>
#include <radude/tree_sitter/parser.hpp>

#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

namespace radude {

struct SourceFileBuildOptions {
    /// Receives every diagnostic; prints to standard output when empty.
    DiagnosticReporter reporter;
    bool attach_comments = false;
};

struct BuildFrame {
    BasicAstNode* parent = nullptr;
    /// The node made for `cst`, when already made (or set by the handler).
    BasicAstNode* node = nullptr;
    tree_sitter::Node cst;
    std::optional<tree_sitter::FieldId> field;
};

/// A note comment met while walking children, with its surroundings; the
/// later slots are filled as the walk goes on.
struct PendingComment {
    tree_sitter::Node container;
    BasicAstNode* parent = nullptr;
    tree_sitter::Node comment;
    tree_sitter::Node previous;
    tree_sitter::Node current;
    tree_sitter::Node last_typed;
    tree_sitter::Node next;
    tree_sitter::Node next_non_extra;
    tree_sitter::Node owner;
};

/// The node-index words a comment may be attached to.
struct CommentCandidates {
    std::optional<std::uint64_t> before;
    std::optional<std::uint64_t> enclosing;
    std::optional<std::uint64_t> after;
};

/// A child of a syntax node that needs building, with its field.
struct BuildChild {
    tree_sitter::Node node;
    std::optional<tree_sitter::FieldId> field;
};

/// Thrown when the parser gives no syntax tree (it has no language, or the
/// parse was cancelled); the document's parse result is left as it was. It
/// is an empty-optional error, as callers have always caught it, with a
/// message that says what happened.
class NoSyntaxTree : public std::bad_optional_access {
public:
    [[nodiscard]] const char* what() const noexcept override;
};

class SourceFileBuilder {
public:
    explicit SourceFileBuilder(const LanguageTables& tables);
    virtual ~SourceFileBuilder();
    SourceFileBuilder(const SourceFileBuilder&) = delete;
    SourceFileBuilder& operator=(const SourceFileBuilder&) = delete;

    /// Parses the document's text document again (locking it exclusively)
    /// and refreshes the document's parse result, emptying its tables.
    static void parse(BasicDocument& document, tree_sitter::Parser& parser);

    /// Starts a build of `document` from `text` (whose lock the caller holds)
    /// or, when `text` is null, from the document's own text document, which
    /// the builder then keeps locked exclusively until `finish`. The parse
    /// result is brought up to date (a parse result at the text's version is
    /// kept) and the root frame, carrying the document's root node, pushed.
    void begin(Ref<BasicDocument> document, TextDocument* text, SourceFileBuildOptions options = {});
    /// The next frame to build; ERROR nodes are walked through, never
    /// handed out.
    std::optional<BuildFrame> next_node();
    /// Pushes a frame; a leaf syntax node is not pushed.
    void push(BasicAstNode* parent, const BuildChild& child, BasicAstNode* node = nullptr);
    /// Pushes frames so that they are built in the given order.
    void push_batch(std::span<const BuildFrame> frames);
    /// Indexes the references, marks the document `Parsed`, releases the
    /// text's lock and the document. Safe on an idle builder.
    void finish();

    /// The children of `cst` that need building: named or under a field,
    /// not extras. MISSING and ERROR children are reported on the way and
    /// left out.
    std::vector<BuildChild> children(const tree_sitter::Node& cst, BasicAstNode* parent);

    [[nodiscard]] std::string_view node_text(const tree_sitter::Node& node) const;
    [[nodiscard]] std::optional<SymbolType> symbol_type(const tree_sitter::Node& node) const;
    [[nodiscard]] const LanguageTables& tables() const noexcept { return *tables_; }
    [[nodiscard]] BasicDocument* document() const noexcept { return document_.raw(); }
    /// The text document being built from; null outside a build.
    [[nodiscard]] const TextDocument* text_document() const noexcept { return text_; }

    /// Stores the syntax node in the AST node and indexes it.
    void set_and_index(BasicAstNode& node, const tree_sitter::Node& cst);
    ReferenceID add_reference(BasicAstNode& scope, const BuildChild& syntax, std::uint8_t resolution_flag,
                              ReferenceMetadata detail, bool flag);
    ReferenceSegmentID add_reference_segment(ReferenceID reference, StringID name, const tree_sitter::Node& cst);

    void vreport(DiagnosticArgs&& args, fmt::string_view format, fmt::format_args arguments);
    template <class... Args>
    void report(DiagnosticArgs&& args, fmt::format_string<Args...> format, Args&&... arguments) {
        vreport(std::move(args), fmt::string_view(format), fmt::make_format_args(arguments...));
    }

    // Literal conversions of a token's text, reporting failures.
    std::uint64_t to_uint64(const tree_sitter::Node& node);
    std::int64_t to_int64(const tree_sitter::Node& node);
    double to_double(const tree_sitter::Node& node, std::chars_format format = std::chars_format::general);
    bool to_bool(const tree_sitter::Node& node, BoolCase mode = BoolCase::Lower);

protected:
    /// Chooses where a comment goes (one of the candidates, or none) and sets
    /// its kind.
    virtual std::optional<std::uint64_t> comment_target(AstComment& comment, const CommentCandidates& candidates,
                                                        const PendingComment& pending);
    virtual void report_missing_node(const tree_sitter::Node& missing, BasicAstNode* parent,
                                     const tree_sitter::Node& root);
    virtual void report_error_node(const tree_sitter::Node& error, BasicAstNode* parent, const tree_sitter::Node& root);

private:
    void reverse_batch();
    void report_unexpected(const tree_sitter::Node& node, tree_sitter::StateId state);
    void report_expected(std::string message, const DocumentSegment& segment, tree_sitter::StateId state);
    void syntax_error(const DocumentSegment& segment, std::string message);
    std::optional<std::string_view> closest_keyword(std::string_view text) const;

    void release_text();
    void attach(const PendingComment& pending);

    const LanguageTables* tables_;
    tree_sitter::Parser parser_;
    SourceFileBuildOptions options_;
    TextDocument* text_ = nullptr;
    /// The text document taken from the document, held locked while building.
    shared_text_document_t held_text_;
    std::string file_name_;
    std::vector<BuildFrame> frames_;
    BasicAstNode* batch_parent_ = nullptr;
    std::size_t batch_start_ = 0;
    OptionalRef<BasicDocument> document_;
    std::vector<PendingComment> pending_;
    /// Syntax errors reported since `begin`.
    std::size_t syntax_errors_ = 0;
    /// The whole tree is an ERROR node, to be reported after its children
    /// unless they reported something themselves.
    std::optional<tree_sitter::Node> error_root_;
};

/// A language's builder: `handle(builder, frame)` makes the node for the
/// frame (setting `frame.node`) and pushes its children.
template <class Handler>
bool run_builder(SourceFileBuilder& builder, Handler&& handle, const std::stop_token& stop = {}) {
    std::size_t n = 0;
    while (auto frame = builder.next_node()) {
        handle(builder, *frame);
        if (frame->node) builder.set_and_index(*frame->node, frame->cst);
        if (++n % 10 == 0 && stop.stop_requested()) return false;
    }
    return true;
}

} // namespace radude
