// The printer object, its binding to a printing document, token lookup in
// the syntax tree, and the printer's error raisers.
#include <radude/sysml.printer/model_printer.hpp>
#include <radude/sysml.printer/reference_printer.hpp>

#include <radude/core/contracts.hpp>

#include <fmt/format.h>

#include <stdexcept>

namespace radude::sysml {

namespace {

const KeywordSet& keywords_for(PrintMode mode) { return mode == PrintMode::KerML ? kerml_keywords() : sysml_keywords(); }

}  // namespace

std::string_view mode_name(PrintMode mode) noexcept { return mode == PrintMode::KerML ? "KerML" : "SysML"; }

ModelPrinter::ModelPrinter(PrintMode mode, ModelPrinterConfig config)
    : reserved_words_(&keywords_for(mode)),
      mode_(mode),
      force_formatting_(config.force_formatting),
      reference_printer_(config.reference_printer ? std::move(config.reference_printer)
                                                  : preference_reference_printer(NamePreference::Automatic)),
      format_(std::move(config.format)) {}

ModelPrinter ModelPrinter::kerml(ModelPrinterConfig config) { return ModelPrinter(PrintMode::KerML, std::move(config)); }
ModelPrinter ModelPrinter::sysml(ModelPrinterConfig config) { return ModelPrinter(PrintMode::SysML, std::move(config)); }

void ModelPrinter::set_mode(PrintMode mode) noexcept {
  if (mode == mode_) return;
  mode_ = mode;
  reserved_words_ = &keywords_for(mode);
}

bool ModelPrinter::needs_quotes(std::string_view name) const { return sysml::needs_quotes(name, *reserved_words_); }

tree_sitter::TreeCursor& ModelPrinter::cursor_at(const tree_sitter::Node& node) {
  if (cursor_)
    cursor_->reset(node);
  else
    cursor_.emplace(node);
  return *cursor_;
}

std::optional<TSPoint> ModelPrinter::find_token(const tree_sitter::Node& node, std::string_view token) {
  tree_sitter::TreeCursor& cursor = cursor_at(node);
  if (!cursor.goto_first_child()) return std::nullopt;
  do {
    const tree_sitter::Node child = cursor.current_node();
    if (!child.is_named() && child.type() == token) return child.start_point();
  } while (cursor.goto_next_sibling());
  return std::nullopt;
}

std::optional<TSPoint> ModelPrinter::find_token(const Element& element, std::string_view token) {
  const auto node = element.cst_node();
  if (!node) return std::nullopt;
  return find_token(*node, token);
}

bool ModelPrinter::PrintedCommentMarker::operator()(const AstComment& comment) const {
  if (placement_ && comment.kind != *placement_) return false;
  return printer_->printed_comments_.insert(&comment).second;
}

ModelPrinterContext ModelPrinter::bind(pprinter::Doc doc, std::string_view source) {
  RADUDE_POSTCONDITION(!bound_, "Cannot bind printer to multiple contexts!");
  bound_ = true;
  return ModelPrinterContext(*this, std::move(doc), source);
}

ModelPrinterContext::ModelPrinterContext(ModelPrinter& printer, pprinter::Doc doc, std::string_view source)
    : printer_(&printer),
      doc_(std::move(doc)),
      note_style_{doc_.line_comment_open(),
                  pprinter::BlockCommentStyle{doc_.note_block_open(), doc_.block_comment_close(), doc_.three_spaces(),
                                              2, 1, 2}},
      doc_note_style_{doc_.line_comment_open(),
                      pprinter::BlockCommentStyle{doc_.note_doc_block_open(), doc_.block_comment_close(),
                                                  doc_.two_spaces_star(), 2, 1, 1}},
      source_(source) {}

ModelPrinterContext::ModelPrinterContext(ModelPrinterContext&& other) noexcept
    : printer_(std::exchange(other.printer_, nullptr)),
      doc_(other.doc_),
      note_style_(other.note_style_),
      doc_note_style_(other.doc_note_style_),
      source_(other.source_) {}

ModelPrinterContext::~ModelPrinterContext() {
  if (!printer_) return;  // moved from
  printer_->printed_comments_.clear();
  printer_->bound_ = false;
}

std::string_view ModelPrinterContext::source_of(const tree_sitter::Node& node) const noexcept {
  const std::size_t start = std::min<std::size_t>(node.start_byte(), source_.size());
  const std::size_t end = std::max(start, std::min<std::size_t>(node.end_byte(), source_.size()));
  return source_.substr(start, end - start);
}

const pprinter::CommentStyle& ModelPrinterContext::StyleSelector::operator()(const AstComment& comment) const {
  static const StringID doc_note("doc-note");
  return comment.tag == doc_note ? ctx_->doc_note_style() : ctx_->note_style();
}

void throw_print_error(const std::optional<tree_sitter::Node>& location, std::string_view message) {
  fmt::memory_buffer buffer;
  fmt::format_to(std::back_inserter(buffer), "{}", message);
  if (location && !location->is_null())
    fmt::format_to(std::back_inserter(buffer), ", on line: {}, character: {}", location->start_point().row + 1,
                   location->start_point().column + 1);
  throw std::runtime_error(fmt::to_string(buffer));
}

void throw_cannot_print_directly(const Element& element) {
  throw std::runtime_error(fmt::format("{} cannot be printed directly", kind_name(element.type_id())));
}

void require_mode(const ModelPrinterContext& ctx, const Element& element, PrintMode mode) {
  if (ctx.printer().mode() == mode) return;
  throw std::runtime_error(
      fmt::format("{} can only be printed in {} mode", kind_name(element.type_id()), mode_name(mode)));
}

}  // namespace radude::sysml
