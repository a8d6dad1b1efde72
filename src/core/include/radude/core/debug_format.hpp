#pragma once
// The uniform debug form of plain records: an optional type name, then
// braces around ".field = value" entries, on one line or one field per line.
// Format specs: {} {:#} (type) {:##} (qualified type) {:?} (pretty),
// combinable as {:#?} and {:##?}. Also C-style escaping of text.

#include <cstdint>
#include <string_view>

#include <fmt/format.h>

namespace radude {

// A view of characters fixed at build time.
using static_string_view = std::string_view;

namespace detail {

// The qualified name of T as the compiler spells it, cut out of the
// signature text of get() at build time.
template <typename T>
struct typename_getter {
  static constexpr static_string_view get() noexcept {
    constexpr std::string_view signature = __PRETTY_FUNCTION__;
    // "typename_getter<Name>::get" where the compiler spells the argument in
    // place, else "... [with T = Name; ...]" or "... [with T = Name]".
    constexpr std::string_view open = "typename_getter<";
    constexpr std::string_view close = ">::get";
    constexpr auto start = signature.find(open) + open.size();
    constexpr auto stop = signature.find(close, start);
    constexpr std::string_view spelled = signature.substr(start, stop - start);
    if constexpr (spelled != "T") {
      return spelled;
    } else {
      constexpr std::string_view with = "[with T = ";
      constexpr auto from = signature.find(with) + with.size();
      constexpr auto to = signature.find_first_of(";]", from);
      return signature.substr(from, to - from);
    }
  }
};

struct StructFormatOptions {
  std::uint8_t indent = 0;
  bool pretty = false;
  bool show_type = false;
  bool full_type = false;
};

// Type name without its namespaces: what follows the last ':' before the
// first '<'.
constexpr std::string_view short_type_name(std::string_view name) noexcept {
  const auto angle = name.find('<');
  const auto head = name.substr(0, angle);
  const auto colon = head.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

class StructFormatter {
public:
  StructFormatter(fmt::appender out, StructFormatOptions options) noexcept : out_(out), options_(options) {}

  void begin(std::string_view type_name) {
    if (options_.show_type) {
      write(options_.full_type ? type_name : short_type_name(type_name));
      write(" ");
    }
    write(options_.pretty ? "{" : "{ ");
  }

  template <typename... Args>
  void field(fmt::format_string<Args...> value_format, std::string_view name, Args&&... args) {
    if (options_.pretty) {
      write("\n");
      indent(options_.indent + 1);
    }
    write(".");
    write(name);
    write(" = ");
    out_ = fmt::vformat_to(out_, value_format, fmt::make_format_args(args...));
    write(options_.pretty ? "," : ", ");
  }

  // A field whose value is itself a record, printed one level deeper.
  template <typename T>
  void nested(std::string_view name, const T& value);

  fmt::appender end() {
    if (options_.pretty) {
      write("\n");
      indent(options_.indent);
    }
    write("}");
    return out_;
  }

  const StructFormatOptions& options() const noexcept { return options_; }

private:
  void write(std::string_view text) { out_ = std::copy(text.begin(), text.end(), out_); }
  void indent(unsigned level) {
    for (unsigned i = 0; i < level; ++i) write("  ");
  }

  fmt::appender out_;
  StructFormatOptions options_;
};

// A nested record with the options its parent hands down.
template <typename T>
struct NestedStruct {
  const T* value;
  StructFormatOptions preset;
};

// Base of record formatters: parses the format options. A record's formatter
// derives from it and writes begin(), field() per field and end().
template <typename T>
struct StructFormatterBase {
  StructFormatOptions options;

  constexpr auto parse(fmt::format_parse_context& ctx) {
    auto it = ctx.begin();
    const auto end = ctx.end();
    if (it != end && *it == '#') {
      options.show_type = true;
      ++it;
      if (it != end && *it == '#') {
        options.full_type = true;
        ++it;
      }
    }
    if (it != end && *it == '?') {
      options.pretty = true;
      ++it;
    }
    return it;
  }

  StructFormatter begin(fmt::format_context& ctx) const {
    StructFormatter formatter(ctx.out(), options);
    formatter.begin(typename_getter<T>::get());
    return formatter;
  }
};

template <typename T>
void StructFormatter::nested(std::string_view name, const T& value) {
  const StructFormatOptions child{static_cast<std::uint8_t>(options_.indent + 1), options_.pretty,
                                  options_.show_type, options_.full_type};
  field("{}", name, NestedStruct<T>{&value, child});
}

}  // namespace detail

// Writes text with C-style escapes (the rules of {fmt}'s "?" presentation of
// strings), each escape preceded by `extra_backslashes` more backslashes. No
// quotes are written.
void write_escaped(fmt::detail::buffer<char>& out, std::string_view text, unsigned extra_backslashes = 0);

}  // namespace radude

template <typename T>
struct fmt::formatter<radude::detail::NestedStruct<T>> {
  radude::detail::StructFormatOptions options;

  constexpr auto parse(fmt::format_parse_context& ctx) {
    radude::detail::StructFormatterBase<T> spec;
    auto it = spec.parse(ctx);
    options = spec.options;
    return it;
  }

  auto format(const radude::detail::NestedStruct<T>& nested, fmt::format_context& ctx) const {
    fmt::formatter<T> inner;
    inner.options.indent = static_cast<std::uint8_t>(options.indent + nested.preset.indent);
    inner.options.pretty = options.pretty || nested.preset.pretty;
    inner.options.show_type = options.show_type || nested.preset.show_type;
    inner.options.full_type = options.full_type || nested.preset.full_type;
    return inner.format(*nested.value, ctx);
  }
};
