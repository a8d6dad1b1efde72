#pragma once
// The printer: lays a printing document out within a line width and returns
// the printed pieces. Layout is iterative over an explicit work stack; a
// group is printed flat when a measuring pass says its content fits on the
// rest of the line. Indentations are immutable, shared and pooled.

#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <vector>

#include <boost/unordered/unordered_flat_map.hpp>

#include <radude/pprinter/doc.hpp>

namespace radude::pprinter {

enum class LineEnd : std::uint8_t { LF = 0, CRLF = 1 };

struct PrinterConfig {
  // Display columns the printer tries to fit each line into.
  std::uint32_t line_width = 100;
  // Columns of one indentation level and of one tab stop; must be at least 1.
  std::uint16_t tab_width = 4;
  LineEnd line_end = LineEnd::LF;
  // When false, levels are tabs and alignments use tabs up to the last tab
  // stop, then spaces.
  bool use_spaces = true;
  // End a non-empty output with a line end.
  bool add_final_newline = true;
};

// Where output starts: the column of text the caller already put on the line
// and the indentation levels in force.
struct PrintStart {
  std::uint64_t column = 0;
  std::uint16_t indent_levels = 0;
};

// The document and configuration bound for the duration of one print.
struct PrintCtx {
  Doc doc;
  PrinterConfig config;
};

enum class FormatMode : std::uint8_t { Break = 0, Flat = 1 };

class IndentPool {
public:
  enum class StepKind : std::uint8_t { Level = 0, Prefix = 1, Spaces = 2, Tabs = 3 };
  struct Step {
    StepKind kind = StepKind::Spaces;
    std::int32_t amount = 0;
    const Command* prefix = nullptr;
    bool dedent = false;
  };
  struct IndentData;

  // A counted reference to a pooled indentation record.
  class Indent {
  public:
    Indent() noexcept = default;
    Indent(const Indent& other) noexcept;
    Indent(Indent&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), pool_(std::exchange(other.pool_, nullptr)) {}
    Indent& operator=(const Indent& other) noexcept;
    Indent& operator=(Indent&& other) noexcept;
    ~Indent() { reset(); }

    void reset() noexcept;
    explicit operator bool() const noexcept { return data_ != nullptr; }
    IndentData* get() const noexcept { return data_; }
    IndentData* operator->() const noexcept { return data_; }
    IndentData& operator*() const noexcept { return *data_; }

  private:
    friend class IndentPool;
    Indent(IndentData* data, IndentPool* pool) noexcept : data_(data), pool_(pool) {}

    IndentData* data_ = nullptr;
    IndentPool* pool_ = nullptr;
  };

  struct IndentData {
    explicit IndentData(std::pmr::memory_resource* resource) : pieces(resource), steps(resource) {}

    // Text commands printed after a line end, in order.
    std::pmr::vector<const Command*> pieces;
    // The step records that built this indentation, oldest first.
    std::pmr::vector<Indent> steps;
    std::uint64_t width = 0;
    Step step;
    std::optional<Indent> root;
    std::uint64_t use_count = 0;
    std::uint64_t last_pieces = 0;
    std::uint64_t last_width = 0;
  };

  static constexpr std::size_t kBlockSize = 32;

  explicit IndentPool(std::pmr::memory_resource* resource);
  IndentPool(const IndentPool&) = delete;
  IndentPool& operator=(const IndentPool&) = delete;
  ~IndentPool();

  Indent acquire();
  void release(IndentData* record) noexcept;

  // The indentation after one step; the step record ends up in its steps.
  Indent generate_indent(const Indent& current, Indent step, const PrintCtx& ctx);
  Indent mark_root(const Indent& current);
  Indent align(const Indent& current, const Align::Amount& amount, const PrintCtx& ctx);
  // One level deeper, or (dedent) the most recent step undone.
  Indent level(const Indent& current, bool dedent, const PrintCtx& ctx);
  // The indentation a print starts with: `levels` levels, or none.
  Indent initial(std::uint16_t levels, const PrintCtx& ctx);

  void add_levels(IndentData& record, std::uint64_t n, const PrintCtx& ctx);
  void add_pieces(IndentData& record, std::uint64_t n, const Command* piece);

  std::size_t block_count() const noexcept { return blocks_.size(); }
  std::size_t free_count() const noexcept { return free_.size(); }

private:
  struct Block;

  Indent make_step(Step step);
  Indent empty_indentation();

  std::pmr::memory_resource* resource_;
  std::pmr::vector<Block*> blocks_;
  std::pmr::vector<IndentData*> free_;
  bool releasing_ = false;
};

// One entry of the work stack, the measuring stack and the line suffixes.
struct WorkItem {
  IndentPool::Indent indent;
  const Command* command = nullptr;
  FormatMode mode = FormatMode::Break;
  CommandHandle handle;
};

class Printer {
public:
  static std::unique_ptr<Printer> create();

  // Lays out `root` into new printed pieces.
  static PrintedPieces print(const std::unique_ptr<Printer>& printer, const CommandRef<>& root,
                             PrinterConfig config, PrintStart start = {});
  // Lays out `root` into `output`, reusing its storage.
  static void print(Printer& printer, const CommandRef<>& root, PrinterConfig config, PrintStart start,
                    PrintedPieces& output);

  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  ~Printer();

  // Throws std::invalid_argument for a tab width of 0.
  void run(const CommandRef<>& root, const PrinterConfig& config, const PrintStart& start, PrintedPieces& output);

private:
  struct MeasureState;
  struct MeasureResult {
    bool fits;
    bool stop;
  };
  using LabelTable = boost::unordered_flat_map<StringID, FormatMode, std::hash<StringID>, std::equal_to<StringID>,
                                               std::pmr::polymorphic_allocator<std::pair<const StringID, FormatMode>>>;

  Printer();

  void reset() noexcept;
  void work_loop();
  void flush_suffixes_onto_stack();
  void append_final_newline();

  void print_command(WorkItem item);
  void print_group(WorkItem& item);
  void print_fill(WorkItem& item);
  void print_line(WorkItem& item);
  MeasureResult measure_command(WorkItem item, MeasureState& state);
  MeasureResult measure_line(const WorkItem& item, MeasureState& state);
  bool fits(WorkItem candidate, std::span<const WorkItem> rest, MeasureState& state);
  std::uint64_t trim_trailing(std::pmr::vector<const Command*>& out);

  Doc::Data& data() const { return ctx_->doc.data(); }
  const Command* resolve(CommandHandle handle) const { return &data().get(handle, false); }
  void push(std::pmr::vector<WorkItem>& stack, const IndentPool::Indent& indent, CommandHandle handle,
            FormatMode mode) const {
    stack.push_back(WorkItem{indent, resolve(handle), mode, handle});
  }
  std::optional<FormatMode> recorded(const StringID& label) const;

  std::uint64_t position_ = 0;
  std::pmr::vector<const Command*>* output_ = nullptr;
  bool should_remeasure_ = false;
  std::optional<PrintCtx> ctx_;
  const Command* line_end_text_ = nullptr;
  std::pmr::unsynchronized_pool_resource resource_;
  std::pmr::vector<WorkItem> work_;
  std::pmr::vector<WorkItem> line_suffixes_;
  LabelTable labels_;
  IndentPool indents_;
  std::pmr::vector<WorkItem> measuring_;
  std::pmr::vector<const Command*> scratch_;
};

}  // namespace radude::pprinter
