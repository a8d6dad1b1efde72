// Rendering of help texts and usage lines.
#include <radude/clap/help.hpp>

#include <radude/clap/text_wrapper.hpp>
#include <radude/core/text.hpp>

#include <algorithm>

namespace radude::clap {
namespace {

using detail::Argument;
using detail::Command;

constexpr auto unbounded = static_cast<std::uint32_t>(-1);

struct Layout {
  const TerminalOutput* output;
  std::string_view separator;
  std::uint32_t width;
  HelpDetail detail;
  std::uint32_t name_indent;
  std::uint32_t long_column;
  std::uint32_t help_column;
};

// Writes text in a style and returns its display width.
std::uint32_t write_styled(fmt::memory_buffer& out, std::string_view text, const fmt::text_style& style) {
  fmt::format_to(fmt::appender(out), "{}", fmt::styled(text, style));
  return static_cast<std::uint32_t>(text_width(text));
}

void write_spaces(fmt::memory_buffer& out, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) out.push_back(' ');
}

// "<NAME>", "[NAME]" or "NAME" by kind, with "..." for several values.
std::uint32_t write_value_name(fmt::memory_buffer& out, const Argument& argument, const fmt::text_style& style) {
  if (argument.value_name.empty()) return 0;
  const bool framed = !argument.positional || !argument.required;
  const std::string_view open = !argument.positional ? "<" : "[";
  const std::string_view close = !argument.positional ? ">" : "]";
  const bool multiple = argument.max_values != 1;
  std::string text;
  if (framed) text += open;
  text += argument.value_name;
  if (framed) text += close;
  if (multiple) text += "...";
  return write_styled(out, text, style);
}

// Writes the annotations of an action through the row's wrapper.
class AnnotationSink final : public detail::DescribeSink {
public:
  explicit AnnotationSink(TextWrapper& wrapper) : wrapper_(wrapper) {}
  bool wrote = false;

protected:
  void write_default(std::string_view text) override {
    write_word(wrapper_, "[default:");
    write_word(wrapper_, fmt::format("{}]", text));
    wrote = true;
  }
  void write_choices(std::string_view text) override {
    wrapper_.out.push_back('\n');
    wrapper_.column = 0;
    write_word(wrapper_, "[choices:");
    const std::string list = fmt::format("{}]", text);
    std::string_view rest = list;
    while (!rest.empty()) {
      const std::size_t end = rest.find(' ');
      if (end != 0) write_word(wrapper_, rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    wrote = true;
  }

private:
  TextWrapper& wrapper_;
};

void write_row(fmt::memory_buffer& out, const Argument& argument, const Layout& layout) {
  const TerminalOutput& styles = *layout.output;
  std::uint32_t column = layout.name_indent;
  write_spaces(out, layout.name_indent);
  if (argument.positional) {
    column += write_value_name(out, argument, styles.placeholder);
  } else {
    if (!argument.short_name.empty()) column += write_styled(out, argument.short_name, styles.literal);
    if (!argument.short_name.empty() && !argument.long_name.empty()) {
      column += write_styled(out, layout.separator, {});
    }
    if (!argument.long_name.empty()) {
      if (column < layout.long_column) {
        write_spaces(out, layout.long_column - column);
        column = layout.long_column;
      }
      column += write_styled(out, argument.long_name, styles.literal);
    }
    if (argument.max_values != 0 && !argument.value_name.empty()) {
      out.push_back(' ');
      column += 1 + write_value_name(out, argument, styles.placeholder);
    }
  }
  if (layout.detail == HelpDetail::none) return;

  TextWrapper wrapper{out, column, styles.fixed_help_column.value_or(std::max(layout.help_column, column + 2)),
                      layout.width};
  bool wrote = false;
  if (layout.detail != HelpDetail::rest) {
    const std::string_view first = paragraph_part(argument.help, ParagraphPart::first);
    if (styles.fixed_help_column && !trim_right(first).empty()) {
      out.push_back('\n');
      wrapper.column = 0;
    }
    const std::size_t before = out.size();
    wrap_text(wrapper, first);
    wrote = out.size() != before;
  }
  if (argument.action) {
    AnnotationSink sink(wrapper);
    argument.action->describe(sink);
    wrote = wrote || sink.wrote;
  }
  if (layout.detail == HelpDetail::brief) return;
  const std::string_view rest = paragraph_part(argument.help, ParagraphPart::rest);
  if (!trim_right(rest).empty() && wrote) {
    out.append(std::string_view("\n\n"));
    wrapper.column = 0;
  }
  wrap_text(wrapper, rest);
}

template <class F>
void for_each_argument(const Command& command, F&& visit) {
  for (const Argument* argument : command.arguments) visit(*argument);
  for (const detail::Group* group : command.groups) {
    for (const Argument* argument : group->arguments) visit(*argument);
  }
}

std::uint32_t value_width(const Argument& argument) {
  if (argument.max_values == 0 || argument.value_name.empty()) return 0;
  return static_cast<std::uint32_t>(argument.value_name.size()) + 2 + (argument.max_values != 1 ? 3 : 0);
}

// The long-name and help columns shared by every row of one help text.
void compute_columns(const Command& command, const TerminalOutput& output, Layout& layout) {
  std::uint32_t longest_short = 0;
  bool any_short = false;
  for_each_argument(command, [&](const Argument& argument) {
    if (argument.hidden || argument.positional || argument.short_name.empty()) return;
    any_short = true;
    longest_short = std::max(longest_short, static_cast<std::uint32_t>(argument.short_name.size()));
  });
  const std::uint32_t short_column = any_short ? longest_short + 2 : 0;
  std::uint32_t widest = 0;
  for_each_argument(command, [&](const Argument& argument) {
    if (argument.hidden) return;
    const std::uint32_t values = value_width(argument);
    std::uint32_t width = 0;
    if (argument.positional) {
      width = static_cast<std::uint32_t>(argument.value_name.size()) + (argument.required ? 0 : 2) +
              (argument.max_values != 1 ? 3 : 0);
    } else if (!argument.long_name.empty()) {
      width = short_column + static_cast<std::uint32_t>(argument.long_name.size()) + (values ? 1 + values : 0);
    } else {
      width = static_cast<std::uint32_t>(argument.short_name.size()) + (values ? 1 + values : 0);
    }
    widest = std::max(widest, width);
  });
  layout.long_column = output.row_indent + short_column;
  layout.help_column = output.fixed_help_column.value_or(output.row_indent + widest + 2);
}

std::uint32_t wrap_width(const TerminalOutput& output) { return static_cast<std::uint32_t>(output.width); }

void write_wrapped(fmt::memory_buffer& out, std::string_view text, std::uint32_t column, std::uint32_t indent,
                   std::uint32_t width) {
  TextWrapper wrapper{out, column, indent, width};
  wrap_text(wrapper, text);
}

}  // namespace

bool has_optional_arguments(const Command& command) {
  bool found = false;
  for_each_argument(command, [&](const Argument& argument) { found = found || (!argument.required && !argument.positional); });
  return found;
}

void write_usage(fmt::memory_buffer& out, const UsageLine& usage, const TerminalOutput& output) {
  write_styled(out, "Usage:", output.heading);
  for (const Command* command : usage.stack) {
    out.push_back(' ');
    write_styled(out, command->name, output.command);
  }
  if (usage.show_options) {
    out.push_back(' ');
    write_styled(out, "[OPTIONS]", output.placeholder);
  }
  if (usage.stack.empty()) return;
  const Layout layout{&output, "/", static_cast<std::uint32_t>(-1), HelpDetail::none, 0, 0, 0};
  for_each_argument(*usage.stack.back(), [&](const Argument& argument) {
    if (!argument.required && !argument.positional) return;
    out.push_back(' ');
    write_row(out, argument, layout);
  });
  if (usage.show_subcommand) {
    out.push_back(' ');
    write_styled(out, usage.subcommand_required ? "<COMMAND>" : "<COMMAND>...", output.placeholder);
  }
}

void write_command_help(fmt::memory_buffer& out, std::span<Command* const> stack, const TerminalOutput& output,
                        HelpDetail detail) {
  const Command& command = *stack.back();
  const std::uint32_t width = wrap_width(output);
  const std::string_view first = paragraph_part(command.help, ParagraphPart::first);
  const std::string_view rest = paragraph_part(command.help, ParagraphPart::rest);

  if (!trim_right(command.help).empty()) {
    write_wrapped(out, first, 0, output.usage_indent, width);
    out.append(std::string_view("\n\n"));
  }
  write_spaces(out, output.usage_indent);
  write_usage(out, UsageLine{stack, true, !command.subcommands.empty(), true}, output);
  out.append(std::string_view("\n\n"));
  if (!trim_right(rest).empty()) {
    write_wrapped(out, rest, 0, output.usage_indent, width);
    out.append(std::string_view("\n\n"));
  }

  bool wrote = false;
  if (!command.subcommands.empty()) {
    write_styled(out, "Subcommands:", output.heading);
    std::uint32_t widest = 0;
    for (const Command* sub : command.subcommands) {
      widest = std::max(widest, static_cast<std::uint32_t>(text_width(sub->name)));
    }
    const std::uint32_t help_column = output.row_indent + widest + 2;
    for (const Command* sub : command.subcommands) {
      out.push_back('\n');
      write_spaces(out, output.row_indent);
      const std::uint32_t name_width = write_styled(out, sub->name, output.command);
      write_spaces(out, widest - name_width + 2);
      write_wrapped(out, paragraph_part(sub->help, ParagraphPart::first), help_column, help_column, width);
    }
    wrote = true;
  }

  Layout layout{&output, ", ", width, detail, output.row_indent, 0, 0};
  compute_columns(command, output, layout);

  bool positional_heading = false;
  for_each_argument(command, [&](const Argument& argument) {
    if (!argument.positional || argument.hidden) return;
    if (!positional_heading) {
      if (wrote) out.append(std::string_view("\n\n"));
      write_styled(out, "Arguments:", output.heading);
      positional_heading = true;
      wrote = true;
    }
    out.push_back('\n');
    write_row(out, argument, layout);
  });

  auto section = [&](std::string_view title, std::string_view description, const std::vector<Argument*>& arguments) {
    bool started = false;
    for (const Argument* argument : arguments) {
      if (argument->positional || argument->hidden) continue;
      if (!started) {
        if (wrote) out.append(std::string_view("\n\n"));
        write_styled(out, fmt::format("{}:", title), output.heading);
        if (!trim_right(description).empty()) {
          out.append(std::string_view("\n\n"));
          write_wrapped(out, description, 0, output.description_indent, width);
          out.push_back('\n');
        }
        started = true;
        wrote = true;
      }
      out.push_back('\n');
      write_row(out, *argument, layout);
    }
  };
  section("Options", {}, command.arguments);
  for (const detail::Group* group : command.groups) section(group->title, group->description, group->arguments);
}

}  // namespace radude::clap
