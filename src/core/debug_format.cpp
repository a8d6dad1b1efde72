#include <radude/core/debug_format.hpp>

#include <radude/core/unicode.hpp>

namespace radude {
namespace {

bool well_formed_at(const char* it, const char* end, const char*& next, char32_t& cp) {
  const char* p = it;
  cp = detail::decode_utf8(p, end);
  next = p;
  // U+FFFD is also a valid character: it is well formed when its bytes are EF BF BD.
  return cp != 0xFFFD || (p - it == 3 && static_cast<unsigned char>(it[0]) == 0xEF);
}

}  // namespace

void write_escaped(fmt::detail::buffer<char>& out, std::string_view text, unsigned extra_backslashes) {
  auto it_out = fmt::appender(out);
  const auto escape = [&](std::string_view escape_text) {
    for (unsigned i = 0; i < extra_backslashes; ++i) *it_out++ = '\\';
    it_out = std::copy(escape_text.begin(), escape_text.end(), it_out);
  };
  const char* const end = text.data() + text.size();
  for (const char* it = text.data(); it != end;) {
    const char* next;
    char32_t cp;
    if (!well_formed_at(it, end, next, cp)) {
      for (const char* byte = it; byte != next; ++byte)
        escape(fmt::format("\\x{:02x}", static_cast<unsigned char>(*byte)));
      it = next;
      continue;
    }
    switch (cp) {
      case '\n': escape("\\n"); break;
      case '\r': escape("\\r"); break;
      case '\t': escape("\\t"); break;
      case '"': escape("\\\""); break;
      case '\\': escape("\\\\"); break;
      default:
        if (cp < 0x20 || cp == 0x7F || !fmt::detail::is_printable(cp)) {
          if (cp < 0x100)
            escape(fmt::format("\\x{:02x}", static_cast<std::uint32_t>(cp)));
          else if (cp < 0x10000)
            escape(fmt::format("\\u{:04x}", static_cast<std::uint32_t>(cp)));
          else
            escape(fmt::format("\\U{:08x}", static_cast<std::uint32_t>(cp)));
        } else {
          it_out = std::copy(it, next, it_out);
        }
    }
    it = next;
  }
}

}  // namespace radude
