// UTF-16 command-line text to UTF-8.
#include <radude/clap/terminal.hpp>

#include <radude/core/contracts.hpp>

#include <bit>
#include <cstring>
#include <limits>
#include <new>

namespace radude::clap {
namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool is_high(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Writes the UTF-8 form of `text` into `out` (sized 3 bytes per unit up
// front); on an ill-formed unit the strict form returns its index.
std::optional<std::size_t> convert(std::u16string_view text, std::pmr::string& out, bool lossy) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()) / 3) throw std::bad_alloc();
  if (text.empty()) return std::nullopt;
  out.resize(text.size() * 3);
  std::size_t n = 0;
  auto put = [&](char32_t cp) {
    if (cp < 0x80) {
      out[n++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
      out[n++] = static_cast<char>(0xC0 | (cp >> 6));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out[n++] = static_cast<char>(0xE0 | (cp >> 12));
      out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out[n++] = static_cast<char>(0xF0 | (cp >> 18));
      out[n++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out[n++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (!is_high(unit) && !is_low(unit)) {
      put(unit);
    } else if (is_high(unit) && i + 1 < text.size() && is_low(text[i + 1])) {
      put(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (lossy) {
      for (char c : replacement) out[n++] = c;
    } else {
      out.resize(n);
      return i;
    }
  }
  out.resize(n);
  return std::nullopt;
}

}  // namespace

radude::expected<std::pmr::string, std::string> to_utf8_strict(std::u16string_view text,
                                                               std::pmr::memory_resource* resource) {
  std::pmr::string out(resource);
  if (auto bad = convert(text, out, false)) {
    return radude::unexpected(fmt::format("UTF error at pos {}: {}", *bad, "ill-formed UTF-16"));
  }
  return out;
}

std::pmr::string to_utf8_lossy(std::u16string_view text, std::pmr::memory_resource* resource) {
  std::pmr::string out(resource);
  convert(text, out, true);
  return out;
}

void* BufferResource::do_allocate(std::size_t bytes, std::size_t alignment) {
  RADUDE_PRECONDITION(alignment == 1, "not a char alignment!");
  const std::size_t target = std::bit_ceil(base_ + bytes);
  buffer_.resize(target);
  RADUDE_POSTCONDITION(buffer_.size() == target, "Could not resize buffer");
  used_ = true;
  return buffer_.data() + base_;
}

radude::expected<std::string_view, std::string> scratch_utf8_strict(fmt::memory_buffer& buffer,
                                                                    std::u16string_view text) {
  const std::size_t base = buffer.size();
  BufferResource resource(buffer);
  auto converted = to_utf8_strict(text, &resource);
  if (!converted) {
    buffer.resize(base);
    return radude::unexpected(converted.error());
  }
  // A short text stays inside the string object instead of the buffer.
  const std::size_t length = converted->size();
  if (length != 0 && converted->data() != buffer.data() + base) {
    buffer.resize(base + length);
    std::memcpy(buffer.data() + base, converted->data(), length);
  }
  buffer.resize(base + length);
  return std::string_view(buffer.data() + base, length);
}

std::string_view scratch_utf8_lossy(fmt::memory_buffer& buffer, std::u16string_view text) {
  const std::size_t base = buffer.size();
  BufferResource resource(buffer);
  const auto converted = to_utf8_lossy(text, &resource);
  const std::size_t length = converted.size();
  if (length != 0 && converted.data() != buffer.data() + base) {
    buffer.resize(base + length);
    std::memcpy(buffer.data() + base, converted.data(), length);
  }
  buffer.resize(base + length);
  return std::string_view(buffer.data() + base, length);
}

}  // namespace radude::clap
