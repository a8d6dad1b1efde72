#pragma once
// Chainable setters that describe one command-line argument.

#include <radude/clap/detail/parser_impl.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <memory_resource>
#include <string_view>

namespace radude::clap {

/// Formats into `buffer` (cleared first), copies the result into `resource`
/// with alignment 1 and returns a view of the copy (no terminating zero).
std::string_view vformat_to_resource(fmt::memory_buffer& buffer, std::pmr::memory_resource& resource,
                                     fmt::string_view format, fmt::format_args args);

template <class... Args>
std::string_view format_to_resource(fmt::memory_buffer& buffer, std::pmr::memory_resource& resource,
                                    fmt::format_string<Args...> format, Args&&... args) {
  return vformat_to_resource(buffer, resource, fmt::string_view(format), fmt::make_format_args(args...));
}

class ArgumentBuilder {
public:
  ArgumentBuilder(detail::ParserImpl& parser, detail::Argument& argument) : parser_(&parser), argument_(&argument) {}

  detail::Argument& argument() const { return *argument_; }

  // Plain setters store the view: the text must outlive the parser.
  ArgumentBuilder& help(std::string_view text) { return set(argument_->help, text); }
  ArgumentBuilder& short_name(std::string_view text) { return set(argument_->short_name, text); }
  ArgumentBuilder& long_name(std::string_view text) { return set(argument_->long_name, text); }
  ArgumentBuilder& value_name(std::string_view text) { return set(argument_->value_name, text); }
  /// Registers another name of the argument; a name that is empty or does
  /// not begin with "-" makes the argument positional.
  ArgumentBuilder& alias(std::string_view name);

  // Formatted setters store a copy made in the parser's text arena.
  template <class Arg, class... Args>
  ArgumentBuilder& help(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return help(formatted(fmt::string_view(format), arg, args...));
  }
  template <class Arg, class... Args>
  ArgumentBuilder& short_name(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return short_name(formatted(fmt::string_view(format), arg, args...));
  }
  template <class Arg, class... Args>
  ArgumentBuilder& long_name(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return long_name(formatted(fmt::string_view(format), arg, args...));
  }
  template <class Arg, class... Args>
  ArgumentBuilder& value_name(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return value_name(formatted(fmt::string_view(format), arg, args...));
  }
  template <class Arg, class... Args>
  ArgumentBuilder& alias(fmt::format_string<Arg, Args...> format, Arg&& arg, Args&&... args) {
    return alias(formatted(fmt::string_view(format), arg, args...));
  }

  ArgumentBuilder& min_values(uint32_t n) {
    argument_->min_values = n;
    return *this;
  }
  ArgumentBuilder& max_values(uint32_t n) {
    argument_->max_values = n;
    return *this;
  }
  ArgumentBuilder& num_values(uint32_t min, uint32_t max) {
    argument_->min_values = min;
    argument_->max_values = max;
    return *this;
  }
  ArgumentBuilder& required(bool flag) {
    argument_->required = flag;
    return *this;
  }
  /// Clears `required`.
  ArgumentBuilder& required() { return required(false); }
  ArgumentBuilder& optional() { return required(false); }
  ArgumentBuilder& hidden(bool flag) {
    argument_->hidden = flag;
    return *this;
  }

private:
  ArgumentBuilder& set(std::string_view& field, std::string_view text) {
    field = text;
    return *this;
  }
  template <class... Args>
  std::string_view formatted(fmt::string_view format, Args&... args) {
    return vformat_to_resource(parser_->format_buffer, parser_->text_arena, format, fmt::make_format_args(args...));
  }

  detail::ParserImpl* parser_;
  detail::Argument* argument_;
};

}  // namespace radude::clap
