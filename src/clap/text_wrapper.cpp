// Dedenting, paragraph keeping and word wrapping of help texts.
#include <radude/clap/text_wrapper.hpp>

#include <radude/core/text.hpp>

namespace radude::clap {
namespace {

constexpr std::string_view whitespace = " \f\n\r\t\v";

bool wraps(const TextWrapper& wrapper) { return wrapper.width != 0 && wrapper.width != static_cast<std::uint32_t>(-1); }

void pad_to(TextWrapper& wrapper, std::uint32_t column) {
  for (; wrapper.column < column; ++wrapper.column) wrapper.out.push_back(' ');
}

void append(TextWrapper& wrapper, std::string_view text) { wrapper.out.append(text.data(), text.data() + text.size()); }

void newline(TextWrapper& wrapper) {
  wrapper.out.push_back('\n');
  wrapper.column = 0;
}

// A line written as it is: on a line of its own when the column is past the indent.
void write_whole_line(TextWrapper& wrapper, std::string_view line) {
  if (wrapper.column > wrapper.indent) newline(wrapper);
  pad_to(wrapper, wrapper.indent);
  append(wrapper, line);
  wrapper.column += static_cast<std::uint32_t>(line.size());
}

void write_words(TextWrapper& wrapper, std::string_view line) {
  while (!line.empty()) {
    const std::size_t end = line.find(' ');
    const std::string_view word = line.substr(0, end);
    if (!word.empty()) write_word(wrapper, word);
    if (end == std::string_view::npos) break;
    line.remove_prefix(end + 1);
  }
}

}  // namespace

void write_word(TextWrapper& wrapper, std::string_view word, std::uint32_t display_width) {
  if (wraps(wrapper) && std::uint64_t(wrapper.column) + display_width + 1 > wrapper.width) newline(wrapper);
  if (wrapper.column < wrapper.indent) {
    pad_to(wrapper, wrapper.indent);
  } else if (wrapper.column > wrapper.indent) {
    wrapper.out.push_back(' ');
    ++wrapper.column;
  }
  append(wrapper, word);
  wrapper.column += display_width;
}

void write_word(TextWrapper& wrapper, std::string_view word) {
  write_word(wrapper, word, static_cast<std::uint32_t>(text_width(word)));
}

void wrap_text(TextWrapper& wrapper, std::string_view text) {
  text = trim_right(text);
  if (text.empty()) return;
  std::string_view prefix;
  if (text.front() == '\n') {
    text.remove_prefix(1);
    prefix = text.substr(0, text.find_first_not_of(whitespace));
  }
  bool verbatim = false;
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.starts_with(prefix)) line.remove_prefix(prefix.size());
    const bool toggles = line.size() >= 3 && line.starts_with("```");
    if (line.empty()) {
      append(wrapper, "\n\n");
      wrapper.column = 0;
    } else if (verbatim || !wraps(wrapper)) {
      write_whole_line(wrapper, line);
    } else {
      write_words(wrapper, line);
    }
    if (toggles) verbatim = !verbatim;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string_view paragraph_part(std::string_view text, ParagraphPart part) noexcept {
  const std::size_t blank = text.find("\n\n");
  switch (part) {
    case ParagraphPart::all: return text;
    case ParagraphPart::rest: return blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    case ParagraphPart::first: return text.substr(0, blank);
    case ParagraphPart::nothing: return {};
  }
  return {};
}

}  // namespace radude::clap
