#include <radude/core/report_line.hpp>

#include <radude/core/crash_reports/crash_reports.hpp>

namespace radude {

void write_aligned_field(fmt::detail::buffer<char>& out, const AlignedField& field) {
  if (field.heading) {
    crash_reports::write_section_heading(field.name, out);
    return;
  }
  fmt::format_to(fmt::appender(out), "{:>19}: ", field.name);
  std::visit(
      [&](const auto& value) {
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, double>)
          fmt::format_to(fmt::appender(out), "{:.0f}", value);
        else
          fmt::format_to(fmt::appender(out), "{}", value);
      },
      field.value);
}

}  // namespace radude
