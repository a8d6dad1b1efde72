#pragma once
// The printing document: a reference-counted store of commands that callers
// build bottom-up with its builders and that the printer lays out. Commands
// live in blocks of 512 that never move, slots are recycled per kind through
// free lists, and `CommandRef`s bind handles to their document and verify the
// handle and the kind on every access.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory_resource>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/unordered/unordered_flat_set.hpp>
#include <fmt/format.h>

#include <radude/core/contracts.hpp>
#include <radude/core/intrusive_refcount.hpp>
#include <radude/core/stable_vector.hpp>
#include <radude/core/string_id.hpp>
#include <radude/pprinter/command.hpp>
#include <radude/tree_sitter/node.hpp>

namespace radude::pprinter {

// Options of the group builders: the label under which the printer records
// the chosen mode, the label whose recorded break forces this group to
// break, and 1 to ask for a break.
struct GroupOptions {
  std::optional<StringID> id;
  std::optional<StringID> mode_label;
  std::uint8_t break_request = 0;
};

// One source comment, as the model printer hands it over. Only the rows of
// the nodes, and whether they are null, are read.
struct Comment {
  enum Kind : std::uint8_t { LineComment = 0, BlockComment = 1 };
  enum Placement : std::uint8_t { Leading = 0, Inner = 1, Trailing = 2 };

  tree_sitter::Node previous;
  tree_sitter::Node comment;
  tree_sitter::Node next;
  std::uint8_t kind = LineComment;
  std::uint8_t placement = Leading;
  std::string text;
};

struct BlockCommentStyle;
struct CommentStyle;

// A trailing comment's commands; `suffix` says they end the line.
struct TrailingComment;

// Throws std::runtime_error "Unprinted inner {kind} comment '{text}' at {row}:{column}".
[[noreturn]] void throw_unprinted_comment(const Comment& comment);

namespace detail {
class PrintGuard;
}

class Doc {
public:
  class Data;

  Doc();
  explicit Doc(Ref<Data> data) noexcept : data_(std::move(data)) {}

  Data& data() const noexcept { return *data_; }
  friend bool operator==(const Doc& a, const Doc& b) noexcept { return a.data_.get() == b.data_.get(); }

  // --- storage -------------------------------------------------------------
  bool is_valid(CommandHandle handle) const noexcept;
  Command* find(CommandHandle handle) const noexcept;
  std::size_t size() const noexcept;
  // Puts a runtime command's slot on the free list of its kind.
  void release(CommandHandle handle);
  CommandRef<> copy_command(const CommandRef<>& source);
  // Destroys every runtime command; refused while a print runs.
  void clear();

  void assert_command_ref(const CommandRef<>& command) const;
  void assert_command_ref(std::span<const CommandRef<>> commands) const;
  void assert_command_ref(std::span<const CommandHandle> commands) const;

  // --- wrapping builders -----------------------------------------------------
  CommandRef<> indent(const CommandRef<>& child);
  CommandRef<> dedent(const CommandRef<>& child);
  CommandRef<> align(int spaces, const CommandRef<>& child);
  CommandRef<> align_tabs(int tabs, const CommandRef<>& child);
  CommandRef<> align_prefix(const CommandRef<Text>& prefix, const CommandRef<>& child);
  CommandRef<> align_prefix(const CommandRef<StaticAsciiText>& prefix, const CommandRef<>& child);
  CommandRef<> dedent_to_root(const CommandRef<>& child);
  CommandRef<> mark_root(const CommandRef<>& child);
  CommandRef<> fill(const CommandRef<>& items);
  CommandRef<> if_break(const CommandRef<>& break_contents, const CommandRef<>& flat_contents,
                        std::optional<StringID> group_label = std::nullopt);
  CommandRef<> indent_if_break(const CommandRef<>& child, StringID group_label, bool negate = false);
  CommandRef<> line_suffix(const CommandRef<>& child);
  CommandRef<> label(StringID label, const CommandRef<>& child);
  CommandRef<> group(const CommandRef<>& content, GroupOptions options = {});
  // A group over alternative layouts; the first is the content.
  CommandRef<> group(const CommandRef<CommandSpan>& alternatives, GroupOptions options = {});
  CommandRef<> group(std::span<const CommandRef<>> items, GroupOptions options = {}, bool reverse = false);
  CommandRef<> group(std::initializer_list<CommandRef<>> items, GroupOptions options = {}, bool reverse = false);
  CommandRef<> group_handles(std::span<const CommandHandle> items, GroupOptions options = {}, bool reverse = false);

  // --- leaves ----------------------------------------------------------------
  CommandRef<> text(std::string_view characters);
  // The characters must outlive the document (string literals).
  CommandRef<> static_text(std::string_view characters);
  CommandRef<> ascii(char c) const;
  CommandRef<> empty() const;
  CommandRef<> static_entry(std::uint32_t entry) const;

  CommandRef<> paren_open() const;
  CommandRef<> paren_close() const;
  CommandRef<> bracket_open() const;
  CommandRef<> bracket_close() const;
  CommandRef<> brace_open() const;
  CommandRef<> brace_close() const;
  CommandRef<> angle_open() const;
  CommandRef<> angle_close() const;
  CommandRef<> dot() const;
  CommandRef<> comma() const;
  CommandRef<> colon() const;
  CommandRef<> semicolon() const;
  CommandRef<> tilde() const;
  CommandRef<> space() const;
  CommandRef<> tab() const;
  CommandRef<> line_feed() const;
  CommandRef<> slash() const;
  CommandRef<> keyword_true() const;
  CommandRef<> keyword_false() const;
  CommandRef<> keyword_null() const;
  CommandRef<> colon_colon() const;
  CommandRef<> empty_text() const;
  CommandRef<> crlf() const;
  CommandRef<> two_spaces() const;
  CommandRef<> three_spaces() const;
  CommandRef<> line_comment_open() const;
  CommandRef<> doc_line_comment_open() const;
  CommandRef<> block_comment_open() const;
  CommandRef<> doc_block_comment_open() const;
  CommandRef<> space_star() const;
  CommandRef<> block_comment_close() const;
  CommandRef<> doc_block_comment_close() const;
  CommandRef<> note_block_open() const;
  CommandRef<> note_doc_block_open() const;
  CommandRef<> two_spaces_star() const;
  CommandRef<> line_suffix_boundary() const;
  // The break-parent marker: forces the innermost enclosing group to break.
  CommandRef<> break_parent() const;
  CommandRef<> trim() const;
  CommandRef<> hard_line_no_break() const;
  CommandRef<> literal_line_no_break() const;
  // A space when its group is flat, a line end when broken.
  CommandRef<> line() const;
  // Nothing when its group is flat, a line end when broken.
  CommandRef<> soft_line() const;
  // Always a line end; breaks the enclosing groups.
  CommandRef<> hard_line() const;
  // A line end continuing at the root indentation; breaks the enclosing groups.
  CommandRef<> literal_line() const;
  CommandRef<> conditional_line() const;
  CommandRef<> placeholder() const;

  // --- sequences and transformations ---------------------------------------
  CommandRef<> concat(std::span<const CommandRef<>> items, bool reverse = false);
  CommandRef<> concat(std::initializer_list<CommandRef<>> items, bool reverse = false);
  CommandRef<> concat_handles(std::span<const CommandHandle> items, bool reverse = false);
  // Collects the handles that `generate` appends to the array it is given.
  template <typename Generator>
  CommandRef<> concat_with(Generator&& generate, bool reverse = false);
  CommandRef<> fill(std::span<const CommandRef<>> items, bool reverse = false);
  CommandRef<> fill(std::initializer_list<CommandRef<>> items, bool reverse = false);
  CommandRef<> fill_handles(std::span<const CommandHandle> items, bool reverse = false);
  // Appends to a fill in place where its storage allows; use the result, not
  // the target, afterwards.
  CommandRef<> fill_append(const CommandRef<>& target, std::span<const CommandRef<>> items, bool reverse = false);
  CommandRef<> fill_append_handles(const CommandRef<>& target, std::span<const CommandHandle> items,
                                   bool reverse = false);
  // Puts the separator between the span's items (and after the last one when
  // `trailing`), in place where possible; use the result afterwards.
  CommandRef<> intersperse(const CommandRef<>& span, const CommandRef<>& separator, bool trailing = false);
  // Prints `child` starting from the root indentation plus `columns` columns,
  // made of whole levels of `width` and the rest as alignment. Throws
  // gsl::narrowing_error for a width that is negative or wider than an int.
  CommandRef<> indent_to_column(int columns, std::int64_t width, const CommandRef<>& child);
  // The lines of a text joined by literal lines.
  CommandRef<> text_lines(std::string_view characters);
  // Applies `transform(context, ref)` beneath one level of `Label`.
  template <typename Context, typename Transform>
  CommandRef<> map_through_label(const CommandRef<>& ref, Context&& context, Transform&& transform);
  std::optional<StringID> label_of(const CommandRef<>& ref) const;

  // --- comments ----------------------------------------------------------------
  CommandRef<> line_comment(std::string_view text, const CommandRef<>& prefix);
  CommandRef<> block_comment(std::string_view text, const BlockCommentStyle& style);
  CommandRef<> comment_body(const Comment& comment, const CommentStyle& style);
  // A leading comment with the separator that follows it.
  CommandRef<> comment(const Comment& comment, const CommentStyle& style);
  TrailingComment trailing_comment(const Comment& comment, const CommentStyle& style,
                                   const TrailingComment* previous);

  // Marks the groups below `root` that must break.
  void propagate_breaks(const CommandRef<>& root);

private:
  template <typename T>
  friend class CommandRef;
  friend class Printer;
  friend class detail::PrintGuard;

  std::pair<CommandHandle, std::pmr::vector<CommandHandle>*> begin_collection();
  CommandRef<> finish_collection(CommandHandle collector, std::pmr::vector<CommandHandle>& array, bool reverse);
  CommandRef<> make_span(std::span<const CommandHandle> items, bool reverse);
  CommandRef<> group_span(const CommandRef<>& span, GroupOptions options);

  Ref<Data> data_;
};

namespace detail {
template <typename T, typename Self>
CommandRef<T> checked_cast(const Self& self) {
  RADUDE_POSTCONDITION(self.template holds<T>());
  return CommandRef<T>(self.ctx_, self.handle_);
}
}  // namespace detail

// A handle bound to its document. Typed references are made only by a
// checked cast or a typed accessor; every access checks validity and kind.
template <typename T>
class CommandRef {
public:
  CommandRef(Doc ctx, CommandHandle handle) noexcept : ctx_(std::move(ctx)), handle_(handle) {}
  template <typename U>
    requires(!std::is_same_v<U, T> && std::is_void_v<T>)
  CommandRef(const CommandRef<U>& other) noexcept : ctx_(other.ctx_), handle_(other.handle_) {}
  template <typename U>
    requires(!std::is_same_v<U, T> && std::is_void_v<T>)
  CommandRef(CommandRef<U>&& other) noexcept : ctx_(std::move(other.ctx_)), handle_(other.handle_) {}
  CommandRef(const CommandRef&) = default;
  CommandRef(CommandRef&&) noexcept = default;
  CommandRef& operator=(const CommandRef&) = default;
  CommandRef& operator=(CommandRef&&) noexcept = default;

  CommandHandle handle() const noexcept { return handle_; }
  Doc doc() const noexcept { return ctx_; }
  bool same_doc(const Doc& doc) const noexcept { return ctx_.data_.get() == doc.data_.get(); }

  // Kind number of the command the handle names now.
  std::size_t index() const { return get().index(); }
  Command& get() const;
  void* alternative_ptr(std::size_t index) const;

  template <typename U>
  bool holds() const {
    return holds_kind<U>(get().index());
  }
  template <typename U>
  CommandRef<U> cast() const {
    return detail::checked_cast<U>(*this);
  }

  // --- typed accessors (one per field) ---
  CommandRef<> child() const
    requires(std::is_same_v<T, Indent> || std::is_same_v<T, Dedent> || std::is_same_v<T, MarkRoot> ||
             std::is_same_v<T, LineSuffix> || std::is_same_v<T, Align> || std::is_same_v<T, IndentIfBreak> ||
             std::is_same_v<T, Label>)
  {
    return resolve_field(payload().child);
  }

  using AlignAmount = std::variant<Align::Spaces, Align::Tabs, CommandRef<Text>, CommandRef<StaticAsciiText>>;
  auto amount() const
    requires std::is_same_v<T, Align>;

  std::optional<StringID> id() const
    requires std::is_same_v<T, Group>
  {
    return optional_label(payload().id);
  }
  CommandRef<> content() const
    requires std::is_same_v<T, Group>
  {
    return resolve_field(payload().content);
  }
  std::optional<CommandRef<CommandSpan>> alternatives() const
    requires std::is_same_v<T, Group>;
  std::optional<StringID> mode_label() const
    requires std::is_same_v<T, Group>
  {
    return optional_label(payload().mode_label);
  }
  std::uint8_t break_request() const
    requires std::is_same_v<T, Group>
  {
    return payload().break_request;
  }

  CommandRef<CommandSpan> items() const
    requires std::is_same_v<T, Fill>;

  CommandRef<> break_contents() const
    requires std::is_same_v<T, IfBreak>
  {
    return resolve_field(payload().break_contents);
  }
  CommandRef<> flat_contents() const
    requires std::is_same_v<T, IfBreak>
  {
    return resolve_field(payload().flat_contents);
  }
  auto group_label() const
    requires(std::is_same_v<T, IfBreak> || std::is_same_v<T, IndentIfBreak>)
  {
    if constexpr (std::is_same_v<T, IfBreak>)
      return optional_label(payload().group_label);
    else
      return StringID(payload().group_label);
  }
  bool negate() const
    requires std::is_same_v<T, IndentIfBreak>
  {
    return payload().negate;
  }

  LineKind kind() const
    requires std::is_same_v<T, Line>
  {
    return payload().kind;
  }
  bool break_parent() const
    requires std::is_same_v<T, Line>
  {
    return payload().break_parent;
  }

  StringID label() const
    requires std::is_same_v<T, Label>
  {
    return payload().label;
  }

  std::string_view text() const
    requires(std::is_same_v<T, Text> || std::is_same_v<T, StaticAsciiText>)
  {
    return payload().text();
  }
  std::int64_t width() const
    requires(std::is_same_v<T, Text> || std::is_same_v<T, StaticAsciiText>)
  {
    return payload().width();
  }

  // --- span accessors ---
  std::span<const CommandHandle> handles() const
    requires std::is_same_v<T, CommandSpan>;
  std::size_t size() const
    requires std::is_same_v<T, CommandSpan>
  {
    return handles().size();
  }
  bool empty() const
    requires std::is_same_v<T, CommandSpan>
  {
    return handles().empty();
  }
  CommandRef<> operator[](std::size_t i) const
    requires std::is_same_v<T, CommandSpan>;
  std::optional<CommandRef<>> get(std::size_t i) const
    requires std::is_same_v<T, CommandSpan>;
  auto refs() const
    requires std::is_same_v<T, CommandSpan>;
  CommandHandle front_handle() const
    requires std::is_same_v<T, CommandSpan>;
  CommandHandle back_handle() const
    requires std::is_same_v<T, CommandSpan>;
  CommandRef<> front() const
    requires std::is_same_v<T, CommandSpan>;
  CommandRef<> back() const
    requires std::is_same_v<T, CommandSpan>;

  Doc ctx_;
  CommandHandle handle_;

private:
  template <typename U>
  friend class CommandRef;

  const auto& payload() const
    requires(!std::is_void_v<T> && !std::is_same_v<T, CommandSpan>)
  {
    return *static_cast<const T*>(alternative_ptr(kind_index_v<T>));
  }
  CommandRef<> resolve_field(CommandHandle handle) const;
  static std::optional<StringID> optional_label(const StringID& label);
};

// --- static token accessors ---
inline CommandRef<> Doc::paren_open() const { return static_entry(entry::ascii('(')); }
inline CommandRef<> Doc::paren_close() const { return static_entry(entry::ascii(')')); }
inline CommandRef<> Doc::bracket_open() const { return static_entry(entry::ascii('[')); }
inline CommandRef<> Doc::bracket_close() const { return static_entry(entry::ascii(']')); }
inline CommandRef<> Doc::brace_open() const { return static_entry(entry::ascii('{')); }
inline CommandRef<> Doc::brace_close() const { return static_entry(entry::ascii('}')); }
inline CommandRef<> Doc::angle_open() const { return static_entry(entry::ascii('<')); }
inline CommandRef<> Doc::angle_close() const { return static_entry(entry::ascii('>')); }
inline CommandRef<> Doc::dot() const { return static_entry(entry::ascii('.')); }
inline CommandRef<> Doc::comma() const { return static_entry(entry::ascii(',')); }
inline CommandRef<> Doc::colon() const { return static_entry(entry::ascii(':')); }
inline CommandRef<> Doc::semicolon() const { return static_entry(entry::ascii(';')); }
inline CommandRef<> Doc::tilde() const { return static_entry(entry::ascii('~')); }
inline CommandRef<> Doc::space() const { return static_entry(entry::ascii(' ')); }
inline CommandRef<> Doc::tab() const { return static_entry(entry::ascii('\t')); }
inline CommandRef<> Doc::line_feed() const { return static_entry(entry::ascii('\n')); }
inline CommandRef<> Doc::slash() const { return static_entry(entry::ascii('/')); }
inline CommandRef<> Doc::keyword_true() const { return static_entry(entry::kTrue); }
inline CommandRef<> Doc::keyword_false() const { return static_entry(entry::kFalse); }
inline CommandRef<> Doc::keyword_null() const { return static_entry(entry::kNull); }
inline CommandRef<> Doc::colon_colon() const { return static_entry(entry::kColonColon); }
inline CommandRef<> Doc::empty_text() const { return static_entry(entry::kEmptyText); }
inline CommandRef<> Doc::crlf() const { return static_entry(entry::kCrLf); }
inline CommandRef<> Doc::two_spaces() const { return static_entry(entry::kTwoSpaces); }
inline CommandRef<> Doc::three_spaces() const { return static_entry(entry::kThreeSpaces); }
inline CommandRef<> Doc::line_comment_open() const { return static_entry(entry::kLineCommentOpen); }
inline CommandRef<> Doc::doc_line_comment_open() const { return static_entry(entry::kDocLineCommentOpen); }
inline CommandRef<> Doc::block_comment_open() const { return static_entry(entry::kBlockCommentOpen); }
inline CommandRef<> Doc::doc_block_comment_open() const { return static_entry(entry::kDocBlockCommentOpen); }
inline CommandRef<> Doc::space_star() const { return static_entry(entry::kSpaceStar); }
inline CommandRef<> Doc::block_comment_close() const { return static_entry(entry::kBlockCommentClose); }
inline CommandRef<> Doc::doc_block_comment_close() const { return static_entry(entry::kBlockCommentClose); }
inline CommandRef<> Doc::note_block_open() const { return static_entry(entry::kNoteBlockOpen); }
inline CommandRef<> Doc::note_doc_block_open() const { return static_entry(entry::kNoteDocBlockOpen); }
inline CommandRef<> Doc::two_spaces_star() const { return static_entry(entry::kTwoSpacesStar); }
inline CommandRef<> Doc::line_suffix_boundary() const { return static_entry(entry::kLineSuffixBoundary); }
inline CommandRef<> Doc::break_parent() const { return static_entry(entry::kMarker); }
inline CommandRef<> Doc::trim() const { return static_entry(entry::kTrim); }
inline CommandRef<> Doc::hard_line_no_break() const { return static_entry(entry::kHardLineNoBreak); }
inline CommandRef<> Doc::literal_line_no_break() const { return static_entry(entry::kLiteralLineNoBreak); }
inline CommandRef<> Doc::line() const { return static_entry(entry::kLine); }
inline CommandRef<> Doc::soft_line() const { return static_entry(entry::kSoftLine); }
inline CommandRef<> Doc::hard_line() const { return static_entry(entry::kHardLine); }
inline CommandRef<> Doc::literal_line() const { return static_entry(entry::kLiteralLine); }
inline CommandRef<> Doc::conditional_line() const { return static_entry(entry::kConditionalLine); }
inline CommandRef<> Doc::placeholder() const { return static_entry(entry::kPlaceholder); }

// The label that stands for "none".
const StringID& empty_label();

// Block comment styles: delimiters, the prefix of body lines after the
// first, and how body lines and the close are laid out.
struct BlockCommentStyle {
  CommandRef<> open;
  CommandRef<> close;
  std::optional<CommandRef<>> inner_prefix;
  // Columns added to the indentation of a close on a line of its own.
  std::uint8_t close_alignment = 0;
  // 1: trailing white space removed; 2: blank lines emptied; 0: unchanged.
  std::uint8_t line_mode = 0;
  // When the close goes on its own line: 1 always, 2 for several lines, 0 never.
  std::uint8_t end_mode = 0;
};

struct CommentStyle {
  CommandRef<> line_prefix;
  BlockCommentStyle block;
};

struct TrailingComment {
  CommandRef<> ref;
  bool block = false;
  bool suffix = false;
};

// The child of an `Indent`, `Dedent` or `Align`, else the ref itself.
CommandRef<> strip_indentation(const CommandRef<>& ref);

class Doc::Data : public AtomicIntrusiveBase {
public:
  struct FreeList {
    std::pmr::vector<CommandHandle> handles;
    std::uint64_t append_count = 0;
  };

  Data();
  ~Data() override;

  // A runtime command, or a static one unless `runtime_only`.
  Command& get(CommandHandle handle, bool runtime_only);

  template <typename K, typename... Args>
  std::pair<K*, CommandRef<K>> emplace(Args&&... args) {
    // Built aside first, so a throwing constructor leaves the slot intact.
    K value(std::forward<Args>(args)...);
    auto [command, handle] = place(kind_index_v<K>, Command(std::in_place_type<K>, std::move(value)));
    return {std::get_if<K>(command), CommandRef<K>(Doc(Ref<Data>(this)), handle)};
  }
  CommandRef<> emplace_command(Command value);

  // Marks the groups below `root` that must break (no ownership test).
  void propagate_breaks(CommandHandle root);

  // Handles from `start` on are handed back to the free lists (texts kept),
  // the counters are reset and the printing flag is cleared.
  void recycle_transient(std::size_t start);

  std::pmr::unsynchronized_pool_resource resource;
  std::atomic<bool> printing{false};
  StableVector<Command, 512> commands;
  std::array<FreeList, kCommandKinds> free_lists;
  boost::unordered_flat_set<const Group*, std::hash<const Group*>, std::equal_to<const Group*>,
                            std::pmr::polymorphic_allocator<const Group*>>
      groups_seen;
  std::pmr::vector<Group*> group_stack;

private:
  // Stores a command of kind `kind`: in the newest free slot of that kind, or
  // at the end of the store.
  std::pair<Command*, CommandHandle> place(std::size_t kind, Command&& value);
  void note_append(std::size_t kind);
};

namespace detail {

// Marks a document as being printed for its lifetime; the non-text commands
// made meanwhile go back to the free lists when it ends.
class PrintGuard {
public:
  explicit PrintGuard(Doc document);
  PrintGuard(const PrintGuard&) = delete;
  PrintGuard& operator=(const PrintGuard&) = delete;
  ~PrintGuard();

  Doc document_;
  std::size_t start_size;
};

}  // namespace detail

// The output of a print: pointers to text commands (and placeholders) kept
// alive by the document they belong to.
class PrintedPieces {
public:
  PrintedPieces(Doc doc, std::pmr::memory_resource* resource = std::pmr::get_default_resource())
      : doc_(std::move(doc)), resource_(resource), pieces_(resource) {}

  std::span<const Command* const> pieces() const noexcept { return pieces_; }
  const Doc& doc() const noexcept { return doc_; }
  std::string str() const;

private:
  friend class Printer;

  Doc doc_;
  std::pmr::memory_resource* resource_;
  std::pmr::vector<const Command*> pieces_;
};

// --- CommandHandle / CommandRef out-of-line members ---------------------------

CommandRef<> resolve(CommandHandle handle, const Doc& ctx);
std::optional<CommandRef<>> try_resolve(CommandHandle handle, const Doc& ctx);

namespace detail {
void check_kind(std::size_t index, const Command* command);
std::span<const CommandHandle> checked_span_handles(const Command& command);
void check_span_not_empty(std::span<const CommandHandle> span);
}  // namespace detail

template <typename T>
Command& CommandRef<T>::get() const {
  return ctx_.data_->get(handle_, false);
}

template <typename T>
void* CommandRef<T>::alternative_ptr(std::size_t index) const {
  Command* command = &get();
  detail::check_kind(index, command);
  return std::visit([](auto& payload) -> void* { return &payload; }, static_cast<CommandVariant&>(*command));
}

template <typename T>
CommandRef<> CommandRef<T>::resolve_field(CommandHandle handle) const {
  return pprinter::resolve(handle, ctx_);
}

template <typename T>
std::optional<StringID> CommandRef<T>::optional_label(const StringID& label) {
  if (label == empty_label()) return std::nullopt;
  return label;
}

template <typename T>
auto CommandRef<T>::amount() const
  requires std::is_same_v<T, Align>
{
  const Align& align = payload();
  if (const auto* spaces = std::get_if<Align::Spaces>(&align.amount)) return AlignAmount(*spaces);
  if (const auto* tabs = std::get_if<Align::Tabs>(&align.amount)) return AlignAmount(*tabs);
  CommandRef<> prefix = resolve_field(std::get<Align::Prefix>(align.amount).handle);
  if (prefix.template holds<Text>()) return AlignAmount(prefix.template cast<Text>());
  return AlignAmount(prefix.template cast<StaticAsciiText>());
}

template <typename T>
std::optional<CommandRef<CommandSpan>> CommandRef<T>::alternatives() const
  requires std::is_same_v<T, Group>
{
  const Group& group = payload();
  if (!group.has_alternatives) return std::nullopt;
  return resolve_field(group.alternatives).template cast<CommandSpan>();
}

template <typename T>
CommandRef<CommandSpan> CommandRef<T>::items() const
  requires std::is_same_v<T, Fill>
{
  return resolve_field(payload().items).template cast<CommandSpan>();
}

template <typename T>
std::span<const CommandHandle> CommandRef<T>::handles() const
  requires std::is_same_v<T, CommandSpan>
{
  return detail::checked_span_handles(get());
}

template <typename T>
CommandRef<> CommandRef<T>::operator[](std::size_t i) const
  requires std::is_same_v<T, CommandSpan>
{
  RADUDE_POSTCONDITION(i < (*this).size());
  return resolve_field(handles()[i]);
}

template <typename T>
std::optional<CommandRef<>> CommandRef<T>::get(std::size_t i) const
  requires std::is_same_v<T, CommandSpan>
{
  const auto span = handles();
  if (i >= span.size()) return std::nullopt;
  return resolve_field(span[i]);
}

template <typename T>
auto CommandRef<T>::refs() const
  requires std::is_same_v<T, CommandSpan>
{
  return handles() | std::views::transform([doc = ctx_](CommandHandle h) { return pprinter::resolve(h, doc); });
}

template <typename T>
CommandHandle CommandRef<T>::front_handle() const
  requires std::is_same_v<T, CommandSpan>
{
  const auto span = handles();
  detail::check_span_not_empty(span);
  return span.front();
}

template <typename T>
CommandHandle CommandRef<T>::back_handle() const
  requires std::is_same_v<T, CommandSpan>
{
  const auto span = handles();
  detail::check_span_not_empty(span);
  return span.back();
}

template <typename T>
CommandRef<> CommandRef<T>::front() const
  requires std::is_same_v<T, CommandSpan>
{
  return resolve_field(front_handle());
}

template <typename T>
CommandRef<> CommandRef<T>::back() const
  requires std::is_same_v<T, CommandSpan>
{
  return resolve_field(back_handle());
}

template <typename Generator>
CommandRef<> Doc::concat_with(Generator&& generate, bool reverse) {
  auto [collector, array] = begin_collection();
  std::invoke(std::forward<Generator>(generate), *array);
  return finish_collection(collector, *array, reverse);
}

template <typename Context, typename Transform>
CommandRef<> Doc::map_through_label(const CommandRef<>& ref, Context&& context, Transform&& transform) {
  assert_command_ref(ref);
  if (!ref.holds<Label>()) return std::invoke(transform, context, ref);
  const CommandRef<Label> labelled = ref.cast<Label>();
  CommandRef<> mapped = std::invoke(transform, context, labelled.child());
  return label(labelled.label(), mapped);
}

}  // namespace radude::pprinter

template <>
struct fmt::formatter<radude::pprinter::PrintedPieces> : fmt::formatter<fmt::string_view> {
  template <typename FormatContext>
  auto format(const radude::pprinter::PrintedPieces& printed, FormatContext& ctx) const {
    auto out = ctx.out();
    for (const radude::pprinter::Command* piece : printed.pieces()) {
      const std::string_view text = radude::pprinter::text_of(*piece);
      out = std::copy(text.begin(), text.end(), out);
    }
    return out;
  }
};
