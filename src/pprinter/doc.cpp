// Document storage: command slots, free lists, validity and ownership checks,
// the print guard and clearing.
#include <radude/pprinter/doc.hpp>

#include <bit>

namespace radude::pprinter {

namespace {

template <std::size_t... I>
std::array<Doc::Data::FreeList, kCommandKinds> make_free_lists(std::pmr::memory_resource* resource,
                                                                 std::index_sequence<I...>) {
  return {((void)I, Doc::Data::FreeList{std::pmr::vector<CommandHandle>(resource), 0})...};
}

}  // namespace

const StringID& empty_label() {
  static const StringID label;
  return label;
}

Doc::Data::Data()
    : commands(&resource),
      free_lists(make_free_lists(&resource, std::make_index_sequence<kCommandKinds>{})),
      groups_seen(std::pmr::polymorphic_allocator<const Group*>(&resource)),
      group_stack(&resource) {}

Doc::Data::~Data() = default;

Command& Doc::Data::get(CommandHandle handle, bool runtime_only) {
  if (handle.is_static) {
    RADUDE_POSTCONDITION(handle.index_ < static_commands().size() && !runtime_only);
    // Static commands are only ever read; writers ask with runtime_only.
    return const_cast<Command&>(static_commands()[handle.index_]);
  }
  RADUDE_POSTCONDITION(handle.index_ < commands.size());
  return commands[handle.index_];
}

std::pair<Command*, CommandHandle> Doc::Data::place(std::size_t kind, Command&& value) {
  FreeList& free = free_lists[kind];
  if (!free.handles.empty()) {
    const CommandHandle handle = free.handles.back();
    free.handles.pop_back();
    Command* slot = &get(handle, true);
    std::destroy_at(slot);
    std::construct_at(slot, std::move(value));
    return {slot, handle};
  }
  const CommandHandle handle = CommandHandle::of_runtime(static_cast<std::uint32_t>(commands.size()));
  Command* slot = &commands.emplace_back(std::move(value));
  note_append(kind);
  return {slot, handle};
}

void Doc::Data::note_append(std::size_t kind) {
  if (!printing.load(std::memory_order_seq_cst)) return;
  // Keep room in the free list for every command appended during a print, so
  // that handing them back when the print ends does not allocate.
  FreeList& free = free_lists[kind];
  const std::uint64_t previous = free.append_count++;
  const std::size_t wanted = std::size_t{1} << std::bit_width(previous);
  if (free.handles.capacity() < wanted) free.handles.reserve(wanted);
}

CommandRef<> Doc::Data::emplace_command(Command value) {
  const std::size_t kind = value.index();
  auto [command, handle] = place(kind, std::move(value));
  (void)command;
  return CommandRef<>(Doc(Ref<Data>(this)), handle);
}

void Doc::Data::recycle_transient(std::size_t start) {
  const std::size_t end = commands.size();
  for (std::size_t i = start; i < end; ++i) {
    const std::size_t kind = commands[i].index();
    if (kind == kind_index_v<Text> || kind == kind_index_v<StaticAsciiText>) continue;
    free_lists[kind].handles.push_back(CommandHandle::of_runtime(static_cast<std::uint32_t>(i)));
  }
  for (FreeList& free : free_lists) free.append_count = 0;
  printing.store(false, std::memory_order_seq_cst);
}

Doc::Doc() : data_(Ref<Data>::adopt(new Data())) {}

bool Doc::is_valid(CommandHandle handle) const noexcept {
  if (handle.is_static) return handle.index_ < entry::kCount;
  return handle.index_ < data_->commands.size();
}

Command* Doc::find(CommandHandle handle) const noexcept {
  if (!is_valid(handle)) return nullptr;
  return &data_->get(handle, false);
}

std::size_t Doc::size() const noexcept { return data_->commands.size(); }

void Doc::release(CommandHandle handle) {
  if (!is_valid(handle)) return;
  const Command& command = data_->get(handle, true);
  data_->free_lists[command.index()].handles.push_back(handle);
}

CommandRef<> Doc::copy_command(const CommandRef<>& source) {
  assert_command_ref(source);
  return data_->emplace_command(Command(source.get()));
}

void Doc::clear() {
  RADUDE_POSTCONDITION(!data_->printing.load(std::memory_order_relaxed), "Cannot clear Doc while it is being printed");
  data_->commands.clear();
  for (Data::FreeList& free : data_->free_lists) {
    free.handles.clear();
    free.append_count = 0;
  }
}

void Doc::assert_command_ref(const CommandRef<>& command) const {
  RADUDE_POSTCONDITION(command.ctx_.data_ == data_, "Logic error: cannot use references from other contexts!");
}

void Doc::assert_command_ref(std::span<const CommandRef<>> commands) const {
  RADUDE_POSTCONDITION(std::ranges::all_of(commands, [this](auto const &command) { return command.ctx_.data_ == this->data_; }),
                       "Logic error: cannot use references from other contexts!");
}

void Doc::assert_command_ref(std::span<const CommandHandle> commands) const {
  RADUDE_POSTCONDITION(std::ranges::all_of(commands, [this](auto handle) { return this->is_valid(handle); }),
                       "An invalid handle was passed!");
}

CommandRef<> Doc::static_entry(std::uint32_t index) const {
  return CommandRef<>(*this, CommandHandle::of_static(index));
}

CommandRef<> Doc::ascii(char c) const { return static_entry(entry::ascii(c)); }
CommandRef<> Doc::empty() const { return static_entry(entry::kEmpty); }

namespace detail {

PrintGuard::PrintGuard(Doc document) : document_(std::move(document)), start_size(document_.size()) {
  RADUDE_POSTCONDITION(!document_.data_->printing, "Document is already being printed!");
  document_.data_->printing.store(true, std::memory_order_seq_cst);
}

PrintGuard::~PrintGuard() { document_.data_->recycle_transient(start_size); }

void check_kind(std::size_t index, const Command* command) {
  RADUDE_POSTCONDITION(index == command->index(), "Attempting to access invalidated value, {} != {}", index,
                       command->index());
}

std::span<const CommandHandle> checked_span_handles(const Command& command) {
  if (const auto* small = std::get_if<SmallSpan>(&command)) return small->view();
  const auto* large = std::get_if<LargeSpan>(&command);
  RADUDE_POSTCONDITION(large != nullptr);
  return large->handles;
}

void check_span_not_empty(std::span<const CommandHandle> span) { RADUDE_POSTCONDITION(!span.empty()); }

}  // namespace detail

CommandRef<> CommandHandle::resolve(const Doc& ctx) const {
  RADUDE_POSTCONDITION(ctx.is_valid(*this));
  return CommandRef<>(ctx, *this);
}

CommandRef<> resolve(CommandHandle handle, const Doc& ctx) { return handle.resolve(ctx); }

std::optional<CommandRef<>> CommandHandle::try_resolve(const Doc& ctx) const {
  if (!ctx.is_valid(*this)) return std::nullopt;
  return CommandRef<>(ctx, *this);
}

std::optional<CommandRef<>> try_resolve(CommandHandle handle, const Doc& ctx) { return handle.try_resolve(ctx); }

std::string PrintedPieces::str() const { return fmt::format("{}", *this); }

}  // namespace radude::pprinter
