#include "radude/core/fs/path.hpp"

#include "radude/core/platform/platform.hpp"
#include "text_units.hpp"

#include <algorithm>
#include <cstring>

namespace radude::fs {
namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char to_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Whether a prefix (the text before a ".." component, ending in "/") holds
// a component that ".." can remove: not the root "/", not a drive root.
bool has_component_to_remove(std::string_view prefix) {
  const std::string_view path = path_from_uri(prefix);
  const auto slashes = std::count(path.begin(), path.end(), '/');
  if (slashes >= 2) return true;
  if (slashes == 0 || path.empty() || path.front() == '/') return false;
  return !(has_drive_letter(path) && path.size() == 3);
}

// The separator step: given the text written so far (length n, which may be
// cut back), decides whether a "/" is to be written after it.
bool separator_step(const char* text, std::size_t& n) {
  const std::string_view written(text, n);
  if (n == 0) return true;
  const char last = written.back();
  if (last != '.' && last != '/') return true;
  if (ends_with(written, "://")) return true;
  if (last == '/') return false;
  if (written == ".") {  // a leading "./" says nothing
    n = 0;
    return false;
  }
  if (ends_with(written, "/.")) {
    n -= 1;
    return false;
  }
  if (ends_with(written, "..")) {
    if (written == ".." || written[n - 3] != '/') return true;
    const std::string_view before = written.substr(0, n - 2);
    if (ends_with(before, "../")) return true;
    if (ends_with(before, ":///") || !has_component_to_remove(before)) {
      n -= 2;
      return false;
    }
    // Remove the component before "..": cut back to just after the
    // preceding "/" (or to the start of a relative path's first component).
    const std::size_t path_start = before.size() - path_from_uri(before).size();
    const std::size_t slash = before.find_last_of('/', before.size() - 2);
    n = (slash == std::string_view::npos || slash < path_start) ? path_start : slash + 1;
    return false;
  }
  return true;
}

void append_hex_escape(fmt::detail::buffer<char>& out, unsigned char byte, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  const char escape[3] = {'%', digits[byte >> 4], digits[byte & 0xF]};
  out.append(escape, escape + 3);
}

bool is_unreserved(char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
         c == '~';
}

}  // namespace

void append_utf8(fmt::detail::buffer<char>& out, std::string_view text) {
  out.append(text.data(), text.data() + text.size());
}

void append_utf8(fmt::detail::buffer<char>& out, const std::filesystem::path& path) {
  append_utf8(out, std::string_view(path.native()));
}

bool has_drive_letter(std::string_view text) {
  return text.size() >= 2 && is_ascii_letter(text[0]) && text[1] == ':';
}

std::string_view normalize_path_text(std::span<char> span) {
  std::string_view text(span.data(), span.size());
  // A drive letter, optionally after one "/", is upper-cased and the "/"
  // dropped: "/c:/x" becomes "C:/x".
  std::size_t read = 0;
  const std::size_t skip = (!text.empty() && text[0] == '/') ? 1 : 0;
  if (has_drive_letter(text.substr(skip))) {
    span[skip] = to_upper(span[skip]);
    read = skip;
  }
  char* const data = span.data();
  std::size_t n = 0;
  // Clusters are read ahead of the write position, which never overtakes
  // the read position, so the rewrite can happen in place.
  detail::for_each_cluster(text.substr(read), [&](std::string_view cluster) {
    if (cluster.size() == 1 && cluster[0] == '\\') {
      data[n++] = '/';
    } else if (cluster.size() == 1 && cluster[0] == '/') {
      if (separator_step(data, n)) data[n++] = '/';
    } else {
      std::memmove(data + n, cluster.data(), cluster.size());
      n += cluster.size();
    }
  });
  return {data, n};
}

std::string normalized_path_text(std::string_view text) {
  std::string copy(text);
  copy.resize(normalize_path_text(copy).size());
  return copy;
}

std::string_view path_from_uri(std::string_view uri) {
  if (uri.size() >= 5 && uri.substr(0, 5) == "file:") uri.remove_prefix(5);
  if (uri.size() >= 2 && uri.substr(0, 2) == "//") uri.remove_prefix(2);
  if (uri.size() >= 3 && uri[0] == '/' && is_ascii_letter(uri[1])) {
    if (uri[2] == ':' || (uri.size() >= 5 && (uri.substr(2, 3) == "%3A" || uri.substr(2, 3) == "%3a"))) {
      uri.remove_prefix(1);
    }
  }
  return uri;
}

std::string_view path_from_uri(boost::urls::url_view uri) {
  return path_from_uri(std::string_view(uri.buffer().data(), uri.buffer().size()));
}

boost::urls::url uri_from_path(std::string_view path, std::uint32_t flags) {
  TextBuffer out;
  append_utf8(out, std::string_view("file:"));
  std::string_view rest = path;
  if (has_drive_letter(path)) {
    const char drive[5] = {'/', '/', '/', to_upper(path[0]), ':'};
    out.append(drive, drive + 5);
    rest.remove_prefix(2);
  } else if (!path.empty() && path[0] == '/') {
    append_utf8(out, std::string_view("///"));
    rest.remove_prefix(1);
  }
  const bool lower = (flags & uri_lower_case_hex) != 0;
  detail::for_each_cluster(rest, [&](std::string_view cluster) {
    if (cluster.size() == 1) {
      const char c = cluster[0];
      if (is_unreserved(c)) {
        out.push_back(c);
        return;
      }
      if (c == '/' || c == '\\') {
        std::size_t n = out.size();
        const bool write = separator_step(out.data(), n);
        out.resize(n);
        if (write) out.push_back('/');
        return;
      }
      if (c == ' ' && (flags & uri_space_as_plus) != 0) {
        out.push_back('+');
        return;
      }
    }
    for (const char byte : cluster) append_hex_escape(out, static_cast<unsigned char>(byte), lower);
  });
  return boost::urls::url(std::string_view(out.data(), out.size()));
}

boost::urls::url uri_from_path(const std::filesystem::path& path, std::uint32_t flags) {
  TextBuffer text;
  append_utf8(text, path);
  return uri_from_path(std::string_view(text.data(), text.size()), flags);
}

std::filesystem::path path_from_utf8(std::string_view text) {
  std::string copy(text);
  if (copy.size() >= 2 && copy[0] >= 'a' && copy[0] <= 'z' && copy[1] == ':') copy[0] = to_upper(copy[0]);
  return std::filesystem::path(std::move(copy));
}

std::pmr::string path_to_utf8(const std::filesystem::path& path, std::pmr::memory_resource* resource) {
  return std::pmr::string(path.native(), resource);
}

std::filesystem::path join_to_current(const std::filesystem::path& path) {
  return std::filesystem::current_path() / path;
}

void append_component(std::string& text, const std::filesystem::path& component) {
  if (!text.empty() && text.back() != '/' && text.back() != '\\') text.push_back('/');
  text.append(component.native());
}

std::string sibling_text(std::string_view base, std::string_view name) {
  std::string result;
  result.reserve(base.size() + name.size() + 1);
  if (!name.empty() && name.front() == '/') {
    result.append(name);
    return result;
  }
  const std::size_t slash = base.find_last_of('/');
  if (slash != std::string_view::npos) result.append(base.substr(0, slash + 1));
  result.append(name);
  return result;
}

}  // namespace radude::fs
