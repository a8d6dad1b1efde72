#pragma once
// The values an argument can be bound to: how each type parses its text,
// what it reports to help, and what it contributes to a new argument
// (`argument<T>`), plus the actions that bind an argument to a variable.
//
// Failures are error texts (the reason only; the run adds the argument's name).

#include <radude/clap/command_context.hpp>
#include <radude/core/fs/glob.hpp>

#include <fmt/format.h>

#include <charconv>
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace radude::clap {

/// The value names of an enumeration in value order; specialise it for every
/// enumeration an argument is bound to.
template <class E>
inline constexpr std::span<const std::string_view> enum_value_names{};

template <class E>
concept NamedEnum = std::is_enum_v<E> && (enum_value_names<E>.size() > 0);

/// Base in the low 32 bits (2 to 36), `explicit_base` above them; without it
/// the base follows the prefix ("0x", "0b", "0").
using IntegerBase = std::uint64_t;
inline constexpr IntegerBase explicit_base = IntegerBase(1) << 32;
inline constexpr IntegerBase decimal = 10 | explicit_base;

/// Why an integer text was refused: "could not parse `{}` as base `{}`
/// integral: " and the reason; `lower` and `upper` fill the range reasons.
std::string integer_error(std::string_view text, unsigned base, std::errc error, bool is_unsigned, std::int64_t lower,
                          std::uint64_t upper);

/// Strips the prefix the base calls for and returns the base to read with.
unsigned integer_base(std::string_view& text, IntegerBase base) noexcept;

template <std::integral T>
radude::expected<T, std::string> parse_integer(std::string_view text, IntegerBase base = decimal,
                                               std::int64_t lower = std::numeric_limits<T>::min(),
                                               std::uint64_t upper = std::numeric_limits<T>::max()) {
  std::string_view digits = text;
  const unsigned radix = integer_base(digits, base);
  T value{};
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, static_cast<int>(radix));
  std::errc error = ec;
  if (error == std::errc() && end != digits.data() + digits.size()) error = std::errc::argument_out_of_domain;
  if (error != std::errc()) {
    return radude::unexpected(integer_error(text, radix, error, std::is_unsigned_v<T>, lower, upper));
  }
  return value;
}

/// Reads a real number with the standard conversion's format (scientific,
/// fixed, general, hex); the error names the format and the bounds.
radude::expected<double, std::string> parse_floating(std::string_view text, std::chars_format format, double lower,
                                                     double upper);

/// The library's parser of T; specialised below for every supported type.
template <class T>
struct argument;

template <>
struct argument<bool> {
  static constexpr ArgumentInfo info{0, false, "BOOLEAN"};
  /// The token alone stores `preset`; "true" and "false" store themselves;
  /// anything else stores `preset`.
  static detail::ActionResult parse(const detail::ActionInput& input, bool& target, bool preset);
  static void describe(detail::DescribeSink&, const bool&) {}
};

template <>
struct argument<std::optional<bool>> {
  static constexpr ArgumentInfo info{0, false, "BOOLEAN"};
  static detail::ActionResult parse(const detail::ActionInput& input, std::optional<bool>& target, bool preset) {
    target = false;
    return argument<bool>::parse(input, *target, preset);
  }
  static void describe(detail::DescribeSink&, const std::optional<bool>&) {}
};

template <NamedEnum E>
struct argument<E> {
  static constexpr ArgumentInfo info{1, false, "VALUE"};
  static detail::ActionResult parse(const detail::ActionInput& input, E& target) {
    const auto names = enum_value_names<E>;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == input.value) {
        target = static_cast<E>(i);
        return {};
      }
    }
    return radude::unexpected(
        fmt::format("invalid value `{}`, expected one of `{}`", input.value, fmt::join(names, "`, `")));
  }
  static std::string_view name_of(E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < enum_value_names<E>.size() ? enum_value_names<E>[index] : std::string_view("unknown");
  }
  static void describe(detail::DescribeSink& sink, const E& value) {
    sink.default_("{}", name_of(value));
    sink.choices("{}", fmt::join(enum_value_names<E>, ", "));
  }
};

template <NamedEnum E>
struct argument<std::optional<E>> {
  static constexpr ArgumentInfo info{1, false, "VALUE"};
  static detail::ActionResult parse(const detail::ActionInput& input, std::optional<E>& target) {
    return argument<E>::parse(input, target.emplace());
  }
  static void describe(detail::DescribeSink& sink, const std::optional<E>& value) {
    if (value) sink.default_("{}", argument<E>::name_of(*value));
    sink.choices("{}", fmt::join(enum_value_names<E>, ", "));
  }
};

template <std::unsigned_integral T>
  requires(!std::is_same_v<T, bool>)
struct argument<T> {
  static constexpr ArgumentInfo info{1, false, "INTEGER"};
  static detail::ActionResult parse(const detail::ActionInput& input, T& target) {
    auto value = parse_integer<T>(input.value);
    if (!value) return radude::unexpected(value.error());
    target = *value;
    return {};
  }
  static void describe(detail::DescribeSink& sink, const T& value) {
    if (value != 0) sink.default_("{}", value);
  }
};

template <std::unsigned_integral T>
  requires(!std::is_same_v<T, bool>)
struct argument<std::optional<T>> {
  static constexpr ArgumentInfo info{1, false, "INTEGER"};
  static detail::ActionResult parse(const detail::ActionInput& input, std::optional<T>& target) {
    return argument<T>::parse(input, target.emplace());
  }
  static void describe(detail::DescribeSink& sink, const std::optional<T>& value) {
    if (value && *value != 0) sink.default_("{}", *value);
  }
};

template <>
struct argument<std::optional<std::filesystem::path>> {
  static constexpr ArgumentInfo info{1, true, "PATH"};
  static detail::ActionResult parse(const detail::ActionInput& input, std::optional<std::filesystem::path>& target);
  /// The path keeps the UTF-16 text as given.
  static detail::ActionResult parse_wide(const detail::ActionInput& input,
                                         std::optional<std::filesystem::path>& target);
  static void describe(detail::DescribeSink& sink, const std::optional<std::filesystem::path>& value);
};

/// Paths, or glob patterns when the text holds a glob character.
template <>
struct argument<std::vector<fs::PathPattern>> {
  static constexpr ArgumentInfo info{static_cast<std::uint32_t>(-1), false, "PATTERN"};
  static detail::ActionResult parse(const detail::ActionInput& input, std::vector<fs::PathPattern>& target);
  static void describe(detail::DescribeSink& sink, const std::vector<fs::PathPattern>& value);
};

template <class T>
concept ArgumentType = requires { argument<T>::info; };

namespace detail {

/// Binds an argument to a variable through the library's parser of T.
template <class T>
class ArgAction final : public Action {
public:
  explicit ArgAction(T& target) : target_(&target) {}
  ArgAction(const ArgAction&) = delete;
  ArgAction& operator=(const ArgAction&) = delete;

  void describe(DescribeSink& sink) const override { argument<T>::describe(sink, *target_); }
  ActionResult parse(const ActionInput& input) override {
    if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::optional<bool>>) {
      return argument<T>::parse(input, *target_, true);
    } else {
      return argument<T>::parse(input, *target_);
    }
  }
  ActionResult parse_wide(const ActionInput& input) override {
    if constexpr (requires { argument<T>::parse_wide(input, *target_); }) {
      return argument<T>::parse_wide(input, *target_);
    } else {
      return Action::parse_wide(input);
    }
  }

private:
  T* target_;
};

/// Binds an argument to a variable through a function given at the declaration.
template <class T>
class FunctionAction final : public Action {
public:
  using Parse = std::function<ActionResult(const ActionInput&, T&)>;
  FunctionAction(T& target, Parse parse) : target_(&target), parse_(std::move(parse)) {}
  // A custom parser changes how words are read, not what help reports: the
  // variable's type still shows its default as the library's parser would.
  void describe(DescribeSink& sink) const override {
    if constexpr (requires { argument<T>::describe(sink, *target_); }) argument<T>::describe(sink, *target_);
  }
  ActionResult parse(const ActionInput& input) override { return parse_(input, *target_); }

private:
  T* target_;
  Parse parse_;
};

}  // namespace detail

/// Adds an argument bound to `target` through the library's parser of T.
template <ArgumentType T, class Context>
ArgumentBuilder add_argument(Context& context, T& target) {
  return context.add_argument(std::make_unique<detail::ArgAction<T>>(target), argument<T>::info);
}

/// Adds an argument bound to `target` through `parse`; `info` describes its
/// values (by default one value named "METAVAR").
template <class T, class Context>
ArgumentBuilder add_argument(Context& context, T& target, typename detail::FunctionAction<T>::Parse parse,
                             const ArgumentInfo& info = {}) {
  return context.add_argument(std::make_unique<detail::FunctionAction<T>>(target, std::move(parse)), info);
}

}  // namespace radude::clap
