#include "radude/core/fs/glob.hpp"

#include "radude/core/fs/path.hpp"
#include "radude/core/platform/platform.hpp"
#include "text_units.hpp"

#include <boost/container/static_vector.hpp>
#include <boost/container/throw_exception.hpp>
#include <re2/re2.h>

namespace radude::fs {

struct GlobPattern::Impl {
  std::string base_text;
  std::optional<std::filesystem::path> base_path;
  std::optional<re2::RE2> directory_regex;
  std::optional<re2::RE2> regex;
  std::string text;
  bool case_insensitive = false;
  bool recursive = false;
};

namespace {

constexpr std::string_view glob_chars = "\\*?{}[]";
constexpr std::string_view special_chars = "()[]{}?*+|^$\\.&~# \t\n\r\v\f";
constexpr std::size_t max_open_constructs = 64;

// The first glob character, skipping escape pairs.
std::size_t find_glob_char(std::string_view text) {
  std::size_t i = text.find_first_of(glob_chars);
  while (i != std::string_view::npos && text[i] == '\\') {
    if (i + 2 >= text.size()) return i;
    i = text.find_first_of(glob_chars, i + 2);
  }
  return i;
}

void append(TextBuffer& out, std::string_view text) { out.append(text.data(), text.data() + text.size()); }

// Appends the literal base: "./" and "." vanish, "~" becomes the home
// directory, and escaping backslashes are dropped.
void append_base(TextBuffer& out, std::string_view base) {
  if (base.substr(0, 2) == "./") {
    base.remove_prefix(2);
  } else if (base == ".") {
    base = {};
  }
  if (!base.empty() && base[0] == '~') {
    base.remove_prefix(1);
    TextBuffer home;
    append_utf8(home, home_dir());
    append(out, normalize_path_text(std::span<char>(home.data(), home.size())));
  }
  for (const char c : base) {
    if (c != '\\') out.push_back(c);
  }
}

// Position of the character closing the construct opened at `open`, or npos.
std::size_t find_closing(std::string_view part, std::size_t open, char opener, char closer, bool negated) {
  std::size_t j = open + 1 + (negated ? 1 : 0);
  if (j < part.size() && part[j] == closer) ++j;  // first after the opening: literal
  int depth = 1;
  while (j < part.size()) {
    const char c = part[j];
    if (c == '\\') {
      j += 2;
      continue;
    }
    if (c == opener) ++depth;
    if (c == closer && --depth == 0) return j;
    ++j;
  }
  return std::string_view::npos;
}

// Translates the pattern part into an expression; returns whether the
// pattern is recursive.
bool translate(TextBuffer& out, std::string_view part) {
  enum Construct : char { bracket, brace };
  boost::container::static_vector<Construct, max_open_constructs> open;
  auto push = [&](Construct c) {
    if (open.size() == max_open_constructs) boost::container::throw_bad_alloc();
    open.push_back(c);
  };
  bool recursive = false;
  const std::size_t n = part.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = part[i];
    const bool at_start = i == 0;
    switch (c) {
      case '\\':
        if (i + 1 < n) {
          out.push_back('\\');
          out.push_back(part[i + 1]);
        }
        i += 2;
        continue;
      case '*':
        if (i + 1 < n && part[i + 1] == '*') {
          const bool ends = i + 2 == n;
          if (!ends) out.push_back('(');
          if (at_start) append(out, "[^./]");
          append(out, "[^/]");
          if (!ends) {
            append(out, "*(/[^./][^/]*)");
            recursive = true;
          }
          out.push_back('*');
          i += 2;
          if (ends) {
            append(out, "/?");
          } else {
            if (part[i] == '/') {
              ++i;
              append(out, "/?");
            }
            append(out, ")?");
          }
          continue;
        }
        if (at_start) append(out, "[^./]");
        append(out, "[^/]*");
        if (i + 1 == n) append(out, "/?");
        break;
      case '?':
        append(out, "[^/]");
        break;
      case '[': {
        const bool negated = i + 1 < n && (part[i + 1] == '!' || part[i + 1] == '^');
        if (find_closing(part, i, '[', ']', negated) == std::string_view::npos) {
          append(out, "\\[");
          break;
        }
        out.push_back('[');
        if (negated) {
          out.push_back('^');
          ++i;
        }
        if (i + 1 < n && part[i + 1] == ']') {
          append(out, "\\]");
          ++i;
        }
        push(bracket);
        break;
      }
      case ']':
        if (!open.empty() && open.back() == bracket) {
          out.push_back(']');
          open.pop_back();
        } else {
          append(out, "\\]");
        }
        break;
      case '{':
        if (find_closing(part, i, '{', '}', false) == std::string_view::npos) {
          append(out, "\\{");
        } else {
          out.push_back('(');
          push(brace);
        }
        break;
      case '}':
        if (!open.empty() && open.back() == brace) {
          out.push_back(')');
          open.pop_back();
        } else {
          append(out, "\\}");
        }
        break;
      case ',':
        out.push_back(open.empty() ? ',' : '|');
        break;
      case '/':
        out.push_back('/');
        if (i + 1 < n && part[i + 1] == '*') append(out, "[^./]");
        break;
      default:
        if (special_chars.find(c) != std::string_view::npos) out.push_back('\\');
        out.push_back(c);
        break;
    }
    ++i;
  }
  return recursive;
}

// A "/" in a translated expression that separates path components: not the
// slash of a "[^/]" class and not escaped.
bool is_separator(std::string_view r, std::size_t i) {
  if (i + 1 < r.size() && r[i + 1] == ']') return false;
  std::size_t backslashes = 0;
  while (backslashes < i && r[i - 1 - backslashes] == '\\') ++backslashes;
  return backslashes % 2 == 0;
}

// The expression that accepts a directory matching the first k component
// groups of the pattern, for any k.
std::string directory_expression(std::string_view r) {
  std::size_t e = r.size();
  if (r.size() >= 2 && r.substr(r.size() - 2) == "/?") e -= 2;
  if (e == 0) return {};
  std::size_t s = r.rfind('/', e - 1);
  while (s != std::string_view::npos && s > 0 && s + 1 < r.size() && r[s + 1] == ']') {
    s = r.rfind('/', s - 1);
  }
  if (s == std::string_view::npos || s == 0) return {};
  std::size_t l = s;
  if (r.substr(s, 4) == "/?)?") l = s + 4;
  l = std::min(l, e);
  if (l == 0) return {};
  const std::string_view head = r.substr(0, l);
  std::string result;
  std::size_t segment = 0;
  for (std::size_t i = 1; i < head.size(); ++i) {
    if (head[i] == '/' && is_separator(head, i)) {
      result.append("(").append(head.substr(segment, i - segment)).append("|$)");
      segment = i;
    }
  }
  result.append("(").append(head.substr(segment)).append("|$)");
  return result;
}

re2::RE2::Options regex_options(bool case_insensitive) {
  re2::RE2::Options options;
  options.set_max_mem(8 << 20);
  options.set_encoding(re2::RE2::Options::EncodingUTF8);
  options.set_posix_syntax(false);
  options.set_longest_match(false);
  options.set_log_errors(false);
  options.set_literal(false);
  options.set_never_nl(false);
  options.set_dot_nl(true);
  options.set_never_capture(true);
  options.set_case_sensitive(!case_insensitive);
  options.set_perl_classes(false);
  options.set_word_boundary(false);
  options.set_one_line(false);
  return options;
}

bool regex_test(const std::optional<re2::RE2>& regex, std::string_view text, MatchOptions options) {
  if (!regex) return false;
  const auto anchor = options.anchored ? (options.whole ? re2::RE2::ANCHOR_BOTH : re2::RE2::ANCHOR_START)
                                       : re2::RE2::UNANCHORED;
  re2::StringPiece match;
  if (!regex->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), anchor, &match, 1)) {
    return false;
  }
  const std::size_t start = static_cast<std::size_t>(match.data() - text.data());
  const std::size_t end = start + match.size();
  if (start > 0 && text[start - 1] != '/') return false;
  if (end == text.size()) return true;
  if (options.whole) return false;
  if (match.empty() && start == 0) return false;
  return text[end] == '/' || (!match.empty() && match[match.size() - 1] == '/');
}

bool looks_absolute(std::string_view text) {
  return (!text.empty() && text[0] == '/') || has_drive_letter(text);
}

// Strips `base` from the start (or, unanchored, from after a "/") of text.
std::optional<std::string_view> strip_base(std::string_view text, std::string_view base, bool fold,
                                           bool anchored) {
  const std::size_t prefix = detail::prefix_length(text, base, fold);
  if (prefix != std::string_view::npos) return text.substr(prefix);
  if (anchored || looks_absolute(base)) return std::nullopt;
  std::size_t start = 0, end = 0;
  if (!detail::find_text(text, base, fold, start, end)) return std::nullopt;
  if (start > 0 && text[start - 1] != '/') return std::nullopt;
  return text.substr(end);
}

std::string_view drop_leading_slash(std::string_view text) {
  if (!text.empty() && text[0] == '/') text.remove_prefix(1);
  return text;
}

}  // namespace

bool GlobPattern::is_recursive() const { return impl_->recursive; }
const std::optional<std::filesystem::path>& GlobPattern::base() const { return impl_->base_path; }
std::string_view GlobPattern::base_text() const { return impl_->base_text; }
std::string_view GlobPattern::text() const { return impl_->text; }

std::string_view GlobPattern::regex_text() const {
  return impl_->regex ? std::string_view(impl_->regex->pattern()) : std::string_view();
}

std::string_view GlobPattern::directory_regex_text() const {
  return impl_->directory_regex ? std::string_view(impl_->directory_regex->pattern()) : std::string_view();
}

bool GlobPattern::matches_regex(std::string_view text, MatchOptions options) const {
  return regex_test(impl_->regex, text, options);
}

bool GlobPattern::matches_directory_regex(std::string_view text, MatchOptions options) const {
  return regex_test(impl_->directory_regex, text, options);
}

bool GlobPattern::matches(std::string_view text, MatchOptions options) const {
  const Impl& impl = *impl_;
  if (text.empty() || impl.base_text.empty()) return regex_test(impl.regex, text, options);
  const auto rest = strip_base(text, impl.base_text, impl.case_insensitive, options.anchored);
  if (!rest) return false;
  return regex_test(impl.regex, drop_leading_slash(*rest), {true, options.whole});
}

bool GlobPattern::matches_directory(std::string_view text, MatchOptions options) const {
  const Impl& impl = *impl_;
  if (!text.empty() && !impl.base_text.empty()) {
    // A directory on the way to the base may hold matches. Only whole
    // components count: "sr" is no ancestor of "src/".
    const auto below = strip_base(impl.base_text, text, impl.case_insensitive, options.anchored);
    if (below && (below->empty() || below->front() == '/' || text.back() == '/')) return true;
    const auto rest = strip_base(text, impl.base_text, impl.case_insensitive, options.anchored);
    if (!rest) return false;
    text = drop_leading_slash(*rest);
    options.anchored = true;
  }
  return regex_test(impl.directory_regex, text, options);
}

bool operator==(const GlobPattern& a, const GlobPattern& b) {
  return a.impl_ == b.impl_ || a.impl_->text == b.impl_->text;
}

boost::system::result<PathPattern, std::string> parse_path_pattern(std::string_view text,
                                                                   bool case_insensitive) {
  TextBuffer out;
  const std::size_t first = find_glob_char(text);
  if (first == std::string_view::npos) {
    append_base(out, text);
    return PathPattern(path_from_utf8(std::string_view(out.data(), out.size())));
  }
  const std::size_t slash = text.rfind('/', first);
  const std::size_t split = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view part = text.substr(split);
  append_base(out, text.substr(0, split));

  auto impl = std::make_shared<GlobPattern::Impl>();
  impl->base_text.assign(out.data(), out.size());
  if (!impl->base_text.empty()) impl->base_path = path_from_utf8(impl->base_text);
  impl->text.assign(text);
  impl->case_insensitive = case_insensitive;

  const std::size_t base_length = out.size();
  impl->recursive = translate(out, part);
  const std::string_view translated(out.data() + base_length, out.size() - base_length);
  const auto options = regex_options(case_insensitive);
  if (const std::string directory = directory_expression(translated); !directory.empty()) {
    impl->directory_regex.emplace(directory, options);
  }
  if (!translated.empty()) impl->regex.emplace(re2::StringPiece(translated.data(), translated.size()), options);

  std::string message;
  for (const auto* regex : {&impl->directory_regex, &impl->regex}) {
    if (*regex && !(*regex)->ok()) {
      if (message.empty()) message = fmt::format("Invalid glob pattern {:?}:", part);
      message += fmt::format("\n  {}", (*regex)->error());
    }
  }
  if (!message.empty()) return {boost::system::in_place_error, std::move(message)};
  return PathPattern(GlobPattern(std::move(impl)));
}

}  // namespace radude::fs
