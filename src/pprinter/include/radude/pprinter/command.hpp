#pragma once
// Printing commands: the 19 kinds of node a printing document is made of, the
// 32-bit handles by which they name each other, and the process-wide table of
// static commands (single characters, frequent tokens, every line kind) that
// every document shares.
//
// Commands never point at each other, so a command is a small value that can
// be stored in blocks, copied and recycled. The kind number (the variant
// index) is part of the contract: accessors check it on every access.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <limits>
#include <vector>

#include <radude/core/string_id.hpp>

namespace radude::pprinter {

class Doc;
template <typename T = void>
class CommandRef;

// An index into one document's commands, or (top bit set) into the static
// table. There is no null handle: handle 0 is a document's first command.
struct CommandHandle {
  std::uint32_t index_ : 31 = 0;
  std::uint32_t is_static : 1 = 0;

  constexpr CommandHandle() = default;
  constexpr CommandHandle(std::uint32_t index, bool is_static_) noexcept
      : index_(index & 0x7fffffffu), is_static(is_static_ ? 1u : 0u) {}

  static constexpr CommandHandle of_static(std::uint32_t entry) noexcept { return {entry, true}; }
  static constexpr CommandHandle of_runtime(std::uint32_t index) noexcept { return {index, false}; }

  // The command this handle names in `ctx`; the handle must be valid there.
  CommandRef<void> resolve(const Doc& ctx) const;
  std::optional<CommandRef<void>> try_resolve(const Doc& ctx) const;

  // The 32-bit encoding: the index, with the top bit set for static entries.
  constexpr std::uint32_t raw() const noexcept { return index_ | (std::uint32_t(is_static) << 31); }

  friend constexpr bool operator==(CommandHandle a, CommandHandle b) noexcept { return a.raw() == b.raw(); }
};
static_assert(sizeof(CommandHandle) == 4);

struct Indent {
  CommandHandle child;
};

struct Dedent {
  CommandHandle child;
};

// Changes the indentation of `child`: by columns, by levels, or by a text
// prefix. 0 keeps it, the smallest int returns to the marked root, any other
// negative value undoes one step.
struct Align {
  struct Spaces {
    std::int32_t n;
  };
  struct Tabs {
    std::int32_t n;
  };
  struct Prefix {
    CommandHandle handle;
  };
  using Amount = std::variant<Spaces, Tabs, Prefix>;

  Amount amount;
  CommandHandle child;
};

inline constexpr std::int32_t kAlignToRoot = std::numeric_limits<std::int32_t>::min();

// Printed flat when it fits, else broken; see the layout for alternatives.
struct Group {
  StringID id;
  CommandHandle content;
  CommandHandle alternatives;
  StringID mode_label;
  std::uint8_t break_request = 0;
  bool has_alternatives = false;
};

struct MarkRoot {
  CommandHandle child;
};

struct Fill {
  CommandHandle items;
};

struct IfBreak {
  CommandHandle break_contents;
  CommandHandle flat_contents;
  StringID group_label;
};

struct IndentIfBreak {
  CommandHandle child;
  StringID group_label;
  bool negate = false;
};

struct LineSuffix {
  CommandHandle child;
};

struct LineSuffixBoundary {};
struct Marker {};
struct Trim {};

enum class LineKind : std::uint8_t { Hard = 0, Soft = 1, Normal = 2, Literal = 3 };

struct Line {
  LineKind kind = LineKind::Hard;
  bool break_parent = false;
  bool conditional = false;
};

struct Placeholder {};

struct Label {
  StringID label;
  CommandHandle child;
};

// An owned string with a display-width cache (-1 until first measured,
// filled by one compare-and-swap so concurrent readers agree).
class Text {
public:
  Text(std::string_view text, std::pmr::memory_resource* resource) : text_(text, resource) {}
  // A copy takes the default memory resource and keeps the cached width.
  Text(const Text& other) : width_(other.width_.load(std::memory_order_relaxed)), text_(other.text_) {}
  // A move keeps the source's resource and leaves the source empty.
  Text(Text&& other) noexcept
      : width_(other.width_.exchange(-1, std::memory_order_relaxed)), text_(std::move(other.text_)) {
    other.text_.clear();
  }
  Text& operator=(const Text& other) {
    if (this != &other) {
      text_ = other.text_;
      width_.store(other.width_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    }
    return *this;
  }
  Text& operator=(Text&& other) noexcept {
    if (this != &other) {
      text_ = std::move(other.text_);
      other.text_.clear();
      width_.store(other.width_.exchange(-1, std::memory_order_relaxed), std::memory_order_relaxed);
    }
    return *this;
  }

  std::string_view text() const noexcept { return text_; }
  std::int64_t width() const noexcept;
  std::int64_t cached_width() const noexcept { return width_.load(std::memory_order_relaxed); }
  std::pmr::memory_resource* resource() const noexcept { return text_.get_allocator().resource(); }

  // Exchanges texts and cached widths; each keeps its own memory resource.
  void swap(Text& other);

private:
  mutable std::atomic<std::int64_t> width_{-1};
  std::pmr::string text_;
};

// Characters with static lifetime; the width is the length in bytes.
struct StaticAsciiText {
  std::string_view text;
  std::int64_t width() const noexcept { return static_cast<std::int64_t>(text.size()); }
};

struct LargeSpan {
  std::pmr::vector<CommandHandle> handles;
};

struct SmallSpan {
  static constexpr std::size_t kCapacity = 6;

  std::array<CommandHandle, kCapacity> handles{};
  std::uint8_t count = 0;

  SmallSpan() = default;
  SmallSpan(std::span<const CommandHandle> items) noexcept;
  SmallSpan(const SmallSpan&) = default;
  SmallSpan& operator=(const SmallSpan&) = default;
  SmallSpan(SmallSpan&& other) noexcept : handles(other.handles), count(std::exchange(other.count, 0)) {}
  SmallSpan& operator=(SmallSpan&& other) noexcept {
    handles = other.handles;
    count = std::exchange(other.count, 0);
    return *this;
  }

  std::span<const CommandHandle> view() const noexcept { return {handles.data(), count}; }
};

// Stands for either span kind in casts and accessors.
struct CommandSpan {};

using CommandVariant = std::variant<Indent, Dedent, Align, Group, MarkRoot, Fill, IfBreak, IndentIfBreak, LineSuffix,
                                    LineSuffixBoundary, Marker, Trim, Line, Placeholder, Label, Text, StaticAsciiText,
                                    LargeSpan, SmallSpan>;

class Command : public CommandVariant {
public:
  using CommandVariant::CommandVariant;
  using CommandVariant::index;
};

inline constexpr std::size_t kCommandKinds = std::variant_size_v<CommandVariant>;
static_assert(kCommandKinds == 19);

namespace detail {
template <typename T, typename Variant>
struct KindIndex;
template <typename T, typename... Ts>
struct KindIndex<T, std::variant<Ts...>> {
  static constexpr std::size_t value = [] {
    constexpr bool matches[] = {std::is_same_v<T, Ts>...};
    for (std::size_t i = 0; i < sizeof...(Ts); ++i)
      if (matches[i]) return i;
    return sizeof...(Ts);
  }();
};
}  // namespace detail

// The kind number of a command type.
template <typename T>
inline constexpr std::size_t kind_index_v = detail::KindIndex<T, CommandVariant>::value;

template <typename T>
constexpr bool holds_kind(std::size_t index) noexcept {
  if constexpr (std::is_void_v<T>)
    return true;
  else if constexpr (std::is_same_v<T, CommandSpan>)
    return index == kind_index_v<LargeSpan> || index == kind_index_v<SmallSpan>;
  else
    return index == kind_index_v<T>;
}

// The children a traversal descends into, in order; a group's child is its
// content, or its alternatives when asked for (which equal the content when
// the group has none).
std::size_t child_count(const Command& command) noexcept;
std::optional<CommandHandle> child_at(const Command& command, std::size_t i, bool use_alternatives) noexcept;

// The handles of a span command, empty for every other kind.
std::span<const CommandHandle> span_handles(const Command& command) noexcept;

// Display width of a text command: the cached measure of a `Text`, the length
// of a `StaticAsciiText`, 0 for other kinds.
std::int64_t text_width_of(const Command& command) noexcept;
// The characters of a text command, empty for other kinds.
std::string_view text_of(const Command& command) noexcept;

// Entries of the static table that other code names by number.
namespace entry {
inline constexpr std::uint32_t kFirstToken = 255;
inline constexpr std::uint32_t kParenOpen = 255;
inline constexpr std::uint32_t kParenClose = 256;
inline constexpr std::uint32_t kBracketOpen = 257;
inline constexpr std::uint32_t kBracketClose = 258;
inline constexpr std::uint32_t kBraceOpen = 259;
inline constexpr std::uint32_t kBraceClose = 260;
inline constexpr std::uint32_t kAngleOpen = 261;
inline constexpr std::uint32_t kAngleClose = 262;
inline constexpr std::uint32_t kTrue = 263;
inline constexpr std::uint32_t kFalse = 264;
inline constexpr std::uint32_t kNull = 265;
inline constexpr std::uint32_t kDot = 266;
inline constexpr std::uint32_t kComma = 267;
inline constexpr std::uint32_t kColon = 268;
inline constexpr std::uint32_t kSemicolon = 269;
inline constexpr std::uint32_t kTilde = 270;
inline constexpr std::uint32_t kColonColon = 271;
inline constexpr std::uint32_t kEmptyText = 272;
inline constexpr std::uint32_t kSpaceToken = 273;
inline constexpr std::uint32_t kTabToken = 274;
inline constexpr std::uint32_t kLineFeed = 275;
inline constexpr std::uint32_t kCrLf = 276;
inline constexpr std::uint32_t kTwoSpaces = 277;
inline constexpr std::uint32_t kThreeSpaces = 278;
inline constexpr std::uint32_t kSlash = 279;
inline constexpr std::uint32_t kLineCommentOpen = 280;
inline constexpr std::uint32_t kDocLineCommentOpen = 281;
inline constexpr std::uint32_t kBlockCommentOpen = 282;
inline constexpr std::uint32_t kDocBlockCommentOpen = 283;
inline constexpr std::uint32_t kSpaceStar = 284;
inline constexpr std::uint32_t kBlockCommentClose = 285;
inline constexpr std::uint32_t kNoteBlockOpen = 286;
inline constexpr std::uint32_t kNoteDocBlockOpen = 287;
inline constexpr std::uint32_t kTwoSpacesStar = 288;
inline constexpr std::uint32_t kLineSuffixBoundary = 289;
inline constexpr std::uint32_t kMarker = 290;
inline constexpr std::uint32_t kTrim = 291;
inline constexpr std::uint32_t kHardLineNoBreak = 292;
inline constexpr std::uint32_t kLiteralLineNoBreak = 293;
inline constexpr std::uint32_t kLine = 294;
inline constexpr std::uint32_t kSoftLine = 295;
inline constexpr std::uint32_t kHardLine = 296;
inline constexpr std::uint32_t kLiteralLine = 297;
inline constexpr std::uint32_t kConditionalLine = 298;
inline constexpr std::uint32_t kPlaceholder = 299;
inline constexpr std::uint32_t kEmpty = 300;
inline constexpr std::uint32_t kCount = 301;

// The single-character entry of a byte (taken as signed): 128 + c.
constexpr std::uint32_t ascii(char c) noexcept {
  return static_cast<std::uint32_t>(128 + static_cast<int>(static_cast<signed char>(c)));
}
}  // namespace entry

// The 301 static commands, built once per process on first use.
const std::vector<Command>& static_commands();

}  // namespace radude::pprinter
