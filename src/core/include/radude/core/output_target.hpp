#pragma once
// Where command-line and report text goes: a memory buffer, a C stream or a
// caller's callback.

#include <cstdio>
#include <string_view>
#include <variant>

#include <fmt/format.h>

namespace radude {

// A growable {fmt} character buffer (memory_buffer and friends derive from it).
using CharBuffer = fmt::detail::buffer<char>;

// A text and, when `formatted` is set, the arguments it is formatted with.
struct OutputMessage {
  std::string_view text;
  fmt::format_args args{};
  bool formatted = false;
};

// A non-owning callback: the function does the formatting itself.
struct OutputCallback {
  using Function = void (*)(void* context, const char* text, std::size_t length, fmt::format_args args,
                            bool formatted);
  void* context;
  Function function;
};

class OutputTarget {
public:
  OutputTarget(CharBuffer& buffer) noexcept : target_(&buffer) {}
  OutputTarget(std::FILE* stream) noexcept : target_(stream) {}
  OutputTarget(OutputCallback callback) noexcept : target_(callback) {}

  void print(const OutputMessage& message) const;
  void println(const OutputMessage& message) const;

  template <typename... Args>
  void print(fmt::format_string<Args...> format, Args&&... args) const {
    print(OutputMessage{std::string_view(fmt::string_view(format).data(), fmt::string_view(format).size()), fmt::make_format_args(args...), true});
  }
  // A plain text, written as it is.
  void println(std::string_view text) const { println(OutputMessage{text, {}, false}); }
  template <typename Arg, typename... Args>
  void println(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) const {
    println(OutputMessage{std::string_view(fmt::string_view(format).data(), fmt::string_view(format).size()), fmt::make_format_args(arg, args...), true});
  }

  bool is_stream() const noexcept { return std::holds_alternative<std::FILE*>(target_); }
  bool is_buffer() const noexcept { return std::holds_alternative<CharBuffer*>(target_); }
  bool is_callback() const noexcept { return std::holds_alternative<OutputCallback>(target_); }

private:
  std::variant<CharBuffer*, std::FILE*, OutputCallback> target_;
};

}  // namespace radude

// An OutputMessage formats as its text, formatted with its own arguments when
// its flag is set.
template <>
struct fmt::formatter<radude::OutputMessage> : fmt::formatter<fmt::string_view> {
  template <typename FormatContext>
  auto format(const radude::OutputMessage& message, FormatContext& ctx) const {
    if (!message.formatted) return std::copy(message.text.begin(), message.text.end(), ctx.out());
    return fmt::vformat_to(ctx.out(), message.text, message.args);
  }
};
