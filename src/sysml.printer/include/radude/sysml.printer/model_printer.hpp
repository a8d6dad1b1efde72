#pragma once
// The model printer: turns KerML and SysML elements back into text through
// the pretty-printing engine. A `ModelPrinter` holds the language mode, the
// format options and the state shared by its prints; `bind` ties it to one
// printing document and the source text of the document being printed, and
// every per-kind printer works through the resulting `ModelPrinterContext`.
//
// Failures: print errors are thrown (std::runtime_error), never reported and
// never caught inside the printer; misuse by our own code (binding a bound
// printer, a null element) ends the process.

#include <radude/basic_parser/syntax_tables.hpp>
#include <radude/pprinter/doc.hpp>
#include <radude/sysml.conf/format_options.hpp>
#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/names.hpp>
#include <radude/tree_sitter/cursor.hpp>

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace radude::sysml {

enum class PrintMode : std::uint8_t { KerML = 0, SysML = 1 };

// "KerML" or "SysML", as messages name a mode.
std::string_view mode_name(PrintMode mode) noexcept;

class ModelPrinterContext;

// Prints a reference that cannot be printed from its source text: called
// with the referenced element, the element that holds the reference and the
// context.
using ReferencePrinter =
    std::function<pprinter::CommandRef<>(const Element& target, const Element& referent, ModelPrinterContext& ctx)>;

struct ModelPrinterConfig {
  // Ignore the format-ignore pragma.
  bool force_formatting = false;
  ReferencePrinter reference_printer;
  conf::FormatOptions format;
};

class ModelPrinter {
public:
  static ModelPrinter kerml(ModelPrinterConfig config);
  static ModelPrinter sysml(ModelPrinterConfig config);

  ModelPrinter(ModelPrinter&&) noexcept = default;
  ModelPrinter& operator=(ModelPrinter&&) noexcept = default;
  ModelPrinter(const ModelPrinter&) = delete;
  ModelPrinter& operator=(const ModelPrinter&) = delete;

  PrintMode mode() const noexcept { return mode_; }
  void set_mode(PrintMode mode) noexcept;
  bool force_formatting() const noexcept { return force_formatting_; }
  void set_force_formatting(bool value) noexcept { force_formatting_ = value; }
  conf::FormatOptions& format() noexcept { return format_; }
  const conf::FormatOptions& format() const noexcept { return format_; }
  const ReferencePrinter* reference_printer() const noexcept {
    return reference_printer_ ? &reference_printer_ : nullptr;
  }
  void set_reference_printer(ReferencePrinter printer) noexcept { reference_printer_ = std::move(printer); }
  bool is_bound() const noexcept { return bound_; }

  // The start of the first direct token child of `node` whose text is
  // `token`; named children are skipped.
  std::optional<TSPoint> find_token(const tree_sitter::Node& node, std::string_view token);
  std::optional<TSPoint> find_token(const Element& element, std::string_view token);

  // Whether a name must be quoted in this printer's language.
  bool needs_quotes(std::string_view name) const;
  const KeywordSet& reserved_words() const noexcept { return *reserved_words_; }

  // Binds the printer to a document for one print; the binding ends when the
  // context is destroyed. Binding a bound printer ends the process.
  ModelPrinterContext bind(pprinter::Doc doc, std::string_view source);

  // Marks a comment printed in this binding; true when it was not before.
  // The placement form answers false, without marking, for other placements.
  class PrintedCommentMarker {
  public:
    explicit PrintedCommentMarker(ModelPrinter& printer, std::optional<CommentKind> placement = std::nullopt)
        : printer_(&printer), placement_(placement) {}
    bool operator()(const AstComment& comment) const;

  private:
    ModelPrinter* printer_;
    std::optional<CommentKind> placement_;
  };

  bool is_printed(const AstComment& comment) const { return printed_comments_.contains(&comment); }

  // The cached cursor, positioned at `node`.
  tree_sitter::TreeCursor& cursor_at(const tree_sitter::Node& node);

private:
  friend class ModelPrinterContext;
  ModelPrinter(PrintMode mode, ModelPrinterConfig config);

  const KeywordSet* reserved_words_;
  PrintMode mode_;
  bool bound_ = false;
  bool force_formatting_ = false;
  ReferencePrinter reference_printer_;
  conf::FormatOptions format_;
  std::optional<tree_sitter::TreeCursor> cursor_;
  boost::unordered_flat_set<const AstComment*> printed_comments_;
};

class ModelPrinterContext {
public:
  ModelPrinterContext(ModelPrinterContext&& other) noexcept;
  ModelPrinterContext& operator=(ModelPrinterContext&&) = delete;
  ModelPrinterContext(const ModelPrinterContext&) = delete;
  ModelPrinterContext& operator=(const ModelPrinterContext&) = delete;
  ~ModelPrinterContext();

  ModelPrinter& printer() const noexcept { return *printer_; }
  pprinter::Doc& doc() noexcept { return doc_; }
  const pprinter::Doc& doc() const noexcept { return doc_; }
  std::string_view source() const noexcept { return source_; }
  // The source between the node's start and end bytes, both limited to the
  // size of the source.
  std::string_view source_of(const tree_sitter::Node& node) const noexcept;
  const pprinter::CommentStyle& note_style() const noexcept { return note_style_; }
  const pprinter::CommentStyle& doc_note_style() const noexcept { return doc_note_style_; }

  // The style of a comment: doc notes ("//**") get the doc-note style.
  class StyleSelector {
  public:
    explicit StyleSelector(const ModelPrinterContext& ctx) : ctx_(&ctx) {}
    const pprinter::CommentStyle& operator()(const AstComment& comment) const;

  private:
    const ModelPrinterContext* ctx_;
  };
  StyleSelector style_selector() const { return StyleSelector(*this); }

private:
  friend class ModelPrinter;
  ModelPrinterContext(ModelPrinter& printer, pprinter::Doc doc, std::string_view source);

  ModelPrinter* printer_;
  pprinter::Doc doc_;
  pprinter::CommentStyle note_style_;
  pprinter::CommentStyle doc_note_style_;
  std::string_view source_;
};

// --- printing entry points -----------------------------------------------------

// The whole element as its kind's printer prints it; comments and pragmas of
// the element itself are left to the caller (`wrap_printed_element`).
pprinter::CommandRef<> print_element(const Element& element, ModelPrinterContext& ctx,
                                     const Element* previous = nullptr);
// The per-kind dispatcher.
pprinter::CommandRef<> print_by_kind(ModelPrinterContext& ctx, const Element* previous, const Element& element);

// The result-expression membership of an expression or function kind.
const Relationship* result_expression_membership_of(const Element& element) noexcept;

// --- errors --------------------------------------------------------------------

// Throws std::runtime_error with the message; with a location, ", on line:
// {}, character: {}" follows (1-based row and byte column of its start).
[[noreturn]] void throw_print_error(const std::optional<tree_sitter::Node>& location, std::string_view message);
[[noreturn]] void throw_cannot_print_directly(const Element& element);
// Throws "{kind} can only be printed in {mode} mode" unless the printer is in `mode`.
void require_mode(const ModelPrinterContext& ctx, const Element& element, PrintMode mode);

}  // namespace radude::sysml
