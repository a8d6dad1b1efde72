// Pooled, counted indentation records and the steps that derive one
// indentation from another.
#include <radude/pprinter/print.hpp>

#include <radude/core/contracts.hpp>

namespace radude::pprinter {

namespace {

const Command* space_piece() { return &static_commands()[entry::ascii(' ')]; }
const Command* tab_piece() { return &static_commands()[entry::ascii('\t')]; }

}  // namespace

// --- Indent ----------------------------------------------------------------------

IndentPool::Indent::Indent(const Indent& other) noexcept : data_(other.data_), pool_(other.pool_) {
  if (data_) ++data_->use_count;
}

IndentPool::Indent& IndentPool::Indent::operator=(const Indent& other) noexcept {
  if (this != &other) {
    Indent copy(other);
    *this = std::move(copy);
  }
  return *this;
}

IndentPool::Indent& IndentPool::Indent::operator=(Indent&& other) noexcept {
  if (this != &other) {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    pool_ = std::exchange(other.pool_, nullptr);
  }
  return *this;
}

void IndentPool::Indent::reset() noexcept {
  if (IndentData* data = std::exchange(data_, nullptr)) pool_->release(data);
  pool_ = nullptr;
}

// --- pool ------------------------------------------------------------------------

struct IndentPool::Block {
  alignas(IndentData) std::byte storage[kBlockSize * sizeof(IndentData)];
  std::size_t count = 0;
  IndentData* at(std::size_t i) { return std::launder(reinterpret_cast<IndentData*>(storage)) + i; }
};

IndentPool::IndentPool(std::pmr::memory_resource* resource)
    : resource_(resource), blocks_(resource), free_(resource) {}

IndentPool::~IndentPool() {
  // Counted references inside the records must not reach back into the pool.
  releasing_ = true;
  for (Block* block : blocks_) {
    std::destroy_n(block->at(0), block->count);
    block->~Block();
    resource_->deallocate(block, sizeof(Block), alignof(Block));
  }
}

IndentPool::Indent IndentPool::acquire() {
  IndentData* record = nullptr;
  if (!free_.empty()) {
    record = free_.back();
    free_.pop_back();
  } else {
    if (blocks_.empty() || blocks_.back()->count == kBlockSize) {
      void* raw = resource_->allocate(sizeof(Block), alignof(Block));
      blocks_.push_back(new (raw) Block);
      // A release pushes at most every record onto the free list, so with
      // this capacity it never allocates.
      if (free_.capacity() < kBlockSize * blocks_.capacity()) free_.reserve(kBlockSize * blocks_.capacity());
    }
    Block& block = *blocks_.back();
    record = std::construct_at(block.at(block.count), resource_);
    ++block.count;
  }
  record->use_count = 1;
  return Indent(record, this);
}

void IndentPool::release(IndentData* record) noexcept {
  if (releasing_) return;
  if (--record->use_count != 0) return;
  releasing_ = true;
  // Records whose last use went are walked in turn, so a long chain of steps
  // is released without recursion.
  std::size_t next = free_.size();
  free_.push_back(record);
  auto drop_use = [this](const Indent& ref) {
    if (ref.data_ && --ref.data_->use_count == 0) free_.push_back(ref.data_);
  };
  for (; next < free_.size(); ++next) {
    IndentData& freed = *free_[next];
    for (const Indent& step : freed.steps) drop_use(step);
    if (freed.root) drop_use(*freed.root);
    // Counted already: the references go without touching the counts.
    freed.root.reset();
    freed.steps.clear();
    freed.pieces.clear();
    freed.width = 0;
    freed.last_pieces = 0;
    freed.last_width = 0;
  }
  releasing_ = false;
}

IndentPool::Indent IndentPool::empty_indentation() {
  Indent fresh = acquire();
  fresh->step = Step{};
  return fresh;
}

IndentPool::Indent IndentPool::make_step(Step step) {
  Indent record = acquire();
  record->step = step;
  return record;
}

void IndentPool::add_pieces(IndentData& record, std::uint64_t n, const Command* piece) {
  record.last_pieces += n;
  record.pieces.insert(record.pieces.end(), n, piece);
}

void IndentPool::add_levels(IndentData& record, std::uint64_t n, const PrintCtx& ctx) {
  const std::uint64_t t = ctx.config.tab_width;
  const std::uint64_t w = record.width;
  // The n-th tab stop after w.
  const std::uint64_t stops = w == 0 ? n : (w + n * t) / t;
  record.last_width = stops * t - w;
  if (ctx.config.use_spaces)
    add_pieces(record, record.last_width, space_piece());
  else
    add_pieces(record, n, tab_piece());
}

IndentPool::Indent IndentPool::generate_indent(const Indent& current, Indent step, const PrintCtx& ctx) {
  Indent result = acquire();
  IndentData& r = *result;
  const IndentData& c = *current;
  r.step = step->step;
  if (c.root) r.root = *c.root;
  r.width = c.width;
  r.last_pieces = 0;
  r.last_width = 0;

  if (r.step.kind == StepKind::Level && r.step.dedent) {
    if (c.steps.empty()) {
      r.pieces = c.pieces;
      return result;
    }
    r.steps.assign(c.steps.begin(), c.steps.end() - 1);
    const std::size_t removed = std::min<std::uint64_t>(c.last_pieces, c.pieces.size());
    r.pieces.assign(c.pieces.begin(), c.pieces.end() - static_cast<std::ptrdiff_t>(removed));
    r.width = c.width - c.last_width;
    if (!r.steps.empty()) {
      r.last_pieces = r.steps.back()->last_pieces;
      r.last_width = r.steps.back()->last_width;
    }
    return result;
  }

  r.steps.assign(c.steps.begin(), c.steps.end());
  r.pieces.assign(c.pieces.begin(), c.pieces.end());
  switch (r.step.kind) {
    case StepKind::Level:
      add_levels(r, 1, ctx);
      break;
    case StepKind::Tabs: {
      const Align::Tabs tabs_value{r.step.amount};
      const Align::Tabs* tabs = &tabs_value;
      RADUDE_POSTCONDITION(tabs->n >= 0);
      add_levels(r, static_cast<std::uint64_t>(tabs->n), ctx);
      break;
    }
    case StepKind::Spaces: {
      const Align::Spaces spaces_value{r.step.amount};
      const Align::Spaces* spaces = &spaces_value;
      RADUDE_POSTCONDITION(spaces->n >= 0);
      const auto n = static_cast<std::uint64_t>(spaces->n);
      r.last_width += n;
      if (ctx.config.use_spaces) {
        add_pieces(r, n, space_piece());
      } else {
        const std::uint64_t t = ctx.config.tab_width;
        const std::uint64_t w = r.width;
        if (w % t == 0 || (w + n) / t > w / t) {
          // Tabs up to the last stop (the first completes a partial cell),
          // then spaces.
          add_pieces(r, (w + n) / t - w / t, tab_piece());
          add_pieces(r, (w + n) % t, space_piece());
        } else {
          // No stop is reached: spaces only, so the pieces span exactly n
          // columns as the width says.
          add_pieces(r, n, space_piece());
        }
      }
      break;
    }
    case StepKind::Prefix:
      r.last_width = static_cast<std::uint64_t>(text_width_of(*r.step.prefix));
      r.last_pieces = 1;
      r.pieces.push_back(r.step.prefix);
      break;
  }
  step->last_pieces = r.last_pieces;
  step->last_width = r.last_width;
  r.steps.push_back(std::move(step));
  r.width += r.last_width;
  return result;
}

IndentPool::Indent IndentPool::mark_root(const Indent& current) {
  Indent result = acquire();
  IndentData& r = *result;
  const IndentData& c = *current;
  r.pieces.assign(c.pieces.begin(), c.pieces.end());
  r.steps.assign(c.steps.begin(), c.steps.end());
  r.width = c.width;
  r.step = c.step;
  r.last_pieces = c.last_pieces;
  r.last_width = c.last_width;
  r.root = current;
  return result;
}

IndentPool::Indent IndentPool::level(const Indent& current, bool dedent, const PrintCtx& ctx) {
  return generate_indent(current, make_step(Step{StepKind::Level, 0, nullptr, dedent}), ctx);
}

IndentPool::Indent IndentPool::align(const Indent& current, const Align::Amount& amount, const PrintCtx& ctx) {
  if (const auto* prefix = std::get_if<Align::Prefix>(&amount)) {
    const Command* text = &ctx.doc.data().get(prefix->handle, false);
    return generate_indent(current, make_step(Step{StepKind::Prefix, 0, text, false}), ctx);
  }
  const bool tabs = std::holds_alternative<Align::Tabs>(amount);
  const std::int32_t v = tabs ? std::get<Align::Tabs>(amount).n : std::get<Align::Spaces>(amount).n;
  if (v == 0) return current;
  if (v == kAlignToRoot) return current->root ? *current->root : empty_indentation();
  if (v < 0) return level(current, true, ctx);
  return generate_indent(current, make_step(Step{tabs ? StepKind::Tabs : StepKind::Spaces, v, nullptr, false}),
                         ctx);
}

IndentPool::Indent IndentPool::initial(std::uint16_t levels, const PrintCtx& ctx) {
  Indent result = empty_indentation();
  if (levels != 0) {
    result->step = Step{StepKind::Tabs, levels, nullptr, false};
    add_levels(*result, levels, ctx);
    result->width = std::uint64_t{levels} * ctx.config.tab_width;
  }
  return result;
}

}  // namespace radude::pprinter
