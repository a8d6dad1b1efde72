// The printer's entry points and the frame of one print: guard, start
// indentation, work loop, final newline and reset.
#include <radude/pprinter/print.hpp>

#include <stdexcept>

namespace radude::pprinter {

Printer::Printer()
    : work_(&resource_),
      line_suffixes_(&resource_),
      labels_(LabelTable::allocator_type(&resource_)),
      indents_(&resource_),
      measuring_(&resource_),
      scratch_(&resource_) {}

Printer::~Printer() = default;

std::unique_ptr<Printer> Printer::create() { return std::unique_ptr<Printer>(new Printer()); }

PrintedPieces Printer::print(const std::unique_ptr<Printer>& printer, const CommandRef<>& root, PrinterConfig config,
                             PrintStart start) {
  RADUDE_PRECONDITION(printer != nullptr);
  PrintedPieces output(root.doc());
  printer->run(root, config, start, output);
  return output;
}

void Printer::print(Printer& printer, const CommandRef<>& root, PrinterConfig config, PrintStart start,
                    PrintedPieces& output) {
  printer.run(root, config, start, output);
}

void Printer::run(const CommandRef<>& root, const PrinterConfig& config, const PrintStart& start,
                  PrintedPieces& output) {
  // A configuration is checked where it is read; a zero that slips through
  // would make every level step divide by zero.
  if (config.tab_width == 0) throw std::invalid_argument("The tab width of a print must be at least 1");

  const Doc& doc = root.ctx_;
  if (!(output.doc_ == doc)) output.doc_ = doc;
  output.pieces_.clear();

  // The reset runs after the guard is released, also when the layout throws.
  struct ResetOnExit {
    Printer& printer;
    ~ResetOnExit() { printer.reset(); }
  } reset_on_exit{*this};
  detail::PrintGuard guard(doc);

  position_ = start.column;
  ctx_.reset();
  ctx_.emplace(PrintCtx{doc, config});
  output_ = &output.pieces_;
  line_end_text_ = &static_commands()[config.line_end == LineEnd::LF ? entry::ascii('\n') : entry::kCrLf];

  const CommandHandle handle = root.handle();
  const Command* root_command = &root.handle().resolve(doc).get();
  work_.push_back(WorkItem{indents_.initial(start.indent_levels, *ctx_), root_command, FormatMode::Break, handle});

  doc.data_->propagate_breaks(handle);
  work_loop();
  if (config.add_final_newline) append_final_newline();
}

void Printer::work_loop() {
  while (true) {
    if (!work_.empty()) {
      WorkItem item = std::move(work_.back());
      work_.pop_back();
      print_command(std::move(item));
    } else if (!line_suffixes_.empty()) {
      flush_suffixes_onto_stack();
    } else {
      break;
    }
  }
}

void Printer::flush_suffixes_onto_stack() {
  // The first suffix met ends up on top.
  for (auto it = line_suffixes_.rbegin(); it != line_suffixes_.rend(); ++it) work_.push_back(std::move(*it));
  line_suffixes_.clear();
}

void Printer::append_final_newline() {
  const std::string_view line_end = text_of(*line_end_text_);
  for (auto it = output_->rbegin(); it != output_->rend(); ++it) {
    const std::string_view text = text_of(**it);
    if (text.empty()) continue;
    if (!text.ends_with(line_end)) output_->push_back(line_end_text_);
    return;
  }
}

void Printer::reset() noexcept {
  work_.clear();
  output_ = nullptr;
  ctx_.reset();
  line_suffixes_.clear();
  measuring_.clear();
  scratch_.clear();
  labels_.clear();
  line_end_text_ = nullptr;
  position_ = 0;
  should_remeasure_ = false;
}

std::optional<FormatMode> Printer::recorded(const StringID& label) const {
  const auto found = labels_.find(label);
  if (found == labels_.end()) return std::nullopt;
  return found->second;
}

}  // namespace radude::pprinter
