#pragma once
// Aligned "name: value" lines of report texts, and section headings among them.

#include <cstdint>
#include <string_view>
#include <variant>

#include <fmt/format.h>

namespace radude {

// A heading line in place of a name-value line.
struct SectionHeading {
  std::string_view title;
};

// A name (at most 19 characters) right-aligned in 19 columns, ": " and the
// value; reals are written without decimals.
struct AlignedField {
  using Value = std::variant<std::string_view, std::int32_t, std::int64_t, const char*, double>;

  AlignedField(SectionHeading heading) noexcept : name(heading.title), value(), heading(true) {}
  template <typename T>
  AlignedField(std::string_view name_, T value_) noexcept : name(name_), value(Value(value_)), heading(false) {}

  std::string_view name;
  Value value;
  bool heading;
};

void write_aligned_field(fmt::detail::buffer<char>& out, const AlignedField& field);

}  // namespace radude

template <>
struct fmt::formatter<radude::AlignedField> {
  constexpr auto parse(format_parse_context& ctx) { return ctx.begin(); }
  auto format(const radude::AlignedField& field, format_context& ctx) const {
    fmt::memory_buffer text;
    radude::write_aligned_field(text, field);
    return std::copy(text.begin(), text.end(), ctx.out());
  }
};
