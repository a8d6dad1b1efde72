#pragma once

// Diagnostic records, the producer's argument record, and the text form of
// diagnostics: a header (file, line, column, severity, code, message), a
// source excerpt with line numbers and an underline, and related
// information drawn as a tree of notes below each diagnostic.

#include "radude/basic_parser/ast_node.hpp"

#include <radude/core/string_id.hpp>

#include <boost/url/url.hpp>
#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace radude {

class BasicDocument;
class DocumentGraph;

enum class DiagnosticSeverity : std::uint8_t { Error = 1, Warning = 2, Information = 3, Hint = 4 };

/// "error", "warning", "information", "hint"; "unknown" for anything else.
std::string_view severity_name(DiagnosticSeverity severity) noexcept;

struct CodeDescription {
    StringID href;
    friend bool operator==(const CodeDescription&, const CodeDescription&) = default;
};

struct DiagnosticTags {
    std::uint8_t bits = 0;
    [[nodiscard]] bool is_unnecessary() const noexcept { return bits & 1; }
    [[nodiscard]] bool is_deprecated() const noexcept { return bits & 2; }
    friend bool operator==(DiagnosticTags a, DiagnosticTags b) noexcept { return (a.bits & 3) == (b.bits & 3); }
};

struct DiagnosticRelatedInformation {
    boost::urls::url uri;
    DocumentSegment segment;
    std::string message;
    /// Nesting level of the note in the related-information tree.
    std::uint8_t depth = 0;
    /// The document graph records the link both ways.
    std::uint8_t mutual = 0;
    /// The document the information names, or null.
    BasicDocument* related_document = nullptr;

    /// Messages are not compared.
    friend bool operator==(const DiagnosticRelatedInformation& a, const DiagnosticRelatedInformation& b) noexcept;
};

/// A text code with static lifetime, or an interned one.
using DiagnosticCode = std::variant<std::string_view, StringID>;
using CodeDescriptionProvider = std::function<std::optional<StringID>(const StringID&)>;

struct Diagnostic {
    DocumentSegment segment;
    DiagnosticCode code;
    std::string message;
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    DiagnosticTags tags;
    std::optional<CodeDescription> code_description;
    std::optional<StringID> source;
    std::vector<DiagnosticRelatedInformation> related_information;
    CodeDescriptionProvider code_description_provider;

    [[nodiscard]] std::string_view code_text() const noexcept;
    friend bool operator==(const Diagnostic& a, const Diagnostic& b) noexcept;
};

/// Where a diagnostic goes: an explicit segment, a node, or the n-th child of
/// a node under a field or of a grammar symbol.
struct NodeFieldSegment {
    const BasicAstNode* node;
    std::string_view field;
    std::int32_t index;
};
struct NodeSymbolSegment {
    const BasicAstNode* node;
    std::string_view symbol;
    std::int32_t index;
};
using SegmentSource = std::variant<DocumentSegment, const BasicAstNode*, NodeFieldSegment, NodeSymbolSegment>;

struct DiagnosticArgs {
    SegmentSource segment;
    DiagnosticCode code;
    DiagnosticSeverity severity = DiagnosticSeverity::Error;
    DiagnosticTags tags;
    std::optional<CodeDescription> code_description;
    std::optional<StringID> source;
    std::vector<DiagnosticRelatedInformation> related_information;
    CodeDescriptionProvider code_description_provider;
};

/// Renders one related-information note with the source text it comes from.
using RelatedSourceRender = std::function<void(std::string_view source)>;
/// Asked for the source of a related-information note; calls the render
/// callback with it when it has one.
using RelatedSources =
    std::function<void(const DiagnosticRelatedInformation&, std::string_view file_name, const RelatedSourceRender&)>;

struct DiagnosticContext {
    std::string_view source;
    std::string_view filename;
    RelatedSources related_sources;
};

DocumentSegment resolve_segment(const SegmentSource& source);

/// Makes the diagnostic, moving the interned and owned parts out of `args`.
Diagnostic make_diagnostic(DiagnosticArgs&& args, fmt::string_view format, fmt::format_args arguments);

/// The reporter shape of the AST builder.
using DiagnosticReporter =
    std::function<void(const DiagnosticContext&, DiagnosticArgs&&, fmt::string_view, fmt::format_args)>;

/// Files diagnostics into a vector.
DiagnosticReporter collecting_reporter(std::vector<Diagnostic>& out);
/// Prints each diagnostic to standard output, without a tree.
DiagnosticReporter stdout_reporter();

// ---------------------------------------------------------------- rendering

enum class TreeDrawing : std::uint8_t { No = 0, Ascii = 1, Unicode = 2 };

struct DiagnosticFormatOptions {
    std::uint8_t indent = 0;
    std::uint8_t tab_size = 4;
    char underline = '^';
    bool colours = false;
    TreeDrawing draw_tree = TreeDrawing::Unicode;
    /// Bit i: tree level i continues below this line.
    std::uint32_t branch_mask = 0;
};

struct DiagnosticResults {
    std::vector<Diagnostic> parser;
    std::vector<Diagnostic> sema;
    std::vector<Diagnostic> validation;

    [[nodiscard]] bool empty() const noexcept { return parser.empty() && sema.empty() && validation.empty(); }
    [[nodiscard]] bool passed(bool warnings_as_errors) const noexcept;
    /// No error among the three lists.
    explicit operator bool() const noexcept { return passed(false); }
};

/// Every diagnostic is above error (above warning with `warnings_as_errors`).
bool diagnostics_passed(std::span<const Diagnostic> diagnostics, bool warnings_as_errors) noexcept;

/// One item: a diagnostic or a note (no severity), without a newline.
void format_item(fmt::memory_buffer& out, const DocumentSegment& segment, std::optional<DiagnosticSeverity> severity,
                 std::string_view code, std::string_view message, std::string_view source,
                 std::string_view file_name, const DiagnosticFormatOptions& options);

/// Every diagnostic and its related information, one item per line.
void format_diagnostics(fmt::memory_buffer& out, std::span<const Diagnostic> diagnostics,
                        const DiagnosticContext& context, const DiagnosticFormatOptions& options);
std::string format_diagnostics(std::span<const Diagnostic> diagnostics, const DiagnosticContext& context,
                               const DiagnosticFormatOptions& options);
void print_diagnostics(std::FILE* out, std::span<const Diagnostic> diagnostics, const DiagnosticContext& context,
                       const DiagnosticFormatOptions& options);

/// The document's diagnostics against its own source: the file name is the
/// path of its URL, the source its text document's text (read under the
/// text's shared lock), or none without one. Nothing is written for an empty
/// list.
void print_document_diagnostics(fmt::memory_buffer& out, const BasicDocument& document,
                                std::span<const Diagnostic> diagnostics, const RelatedSources& related_sources,
                                const DiagnosticFormatOptions& options);
void print_document_diagnostics(std::FILE* out, const BasicDocument& document, std::span<const Diagnostic> diagnostics,
                                const RelatedSources& related_sources, const DiagnosticFormatOptions& options);

/// Records, for each related information that names a document, that the
/// reporting document depends on it.
void add_related_document_links(const DocumentGraph& graph, const BasicDocument& reporting,
                                std::span<const DiagnosticRelatedInformation> related);

} // namespace radude

/// The text form of a diagnostic on its own: no source, no file name.
template <>
struct fmt::formatter<radude::Diagnostic> : fmt::formatter<std::string_view> {
    auto format(const radude::Diagnostic& d, fmt::format_context& ctx) const {
        fmt::memory_buffer buf;
        radude::format_item(buf, d.segment, d.severity, d.code_text(), d.message, {}, {}, {});
        return fmt::format_to(ctx.out(), "{}", std::string_view(buf.data(), buf.size()));
    }
};
