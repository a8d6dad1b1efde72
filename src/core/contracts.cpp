#include <radude/core/contracts.hpp>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include <boost/core/demangle.hpp>
#include <fmt/color.h>

#include <radude/core/crash_reports/crash_reports.hpp>

namespace radude {

constinit std::atomic<ContractHandler> contract_handler{&detail::default_contract_handler};

ContractHandler get_contract_handler() noexcept { return contract_handler.load(std::memory_order_acquire); }

void set_contract_handler(ContractHandler handler) noexcept {
  contract_handler.store(handler, std::memory_order_seq_cst);
}

void contract_failure(std::string_view expression, const std::source_location& location) {
  detail::report_contract_failure(expression, location, {}, {});
}

void contract_failure_with_message(std::string_view expression, const std::source_location& location,
                                   std::string_view message) {
  detail::report_contract_failure(expression, location, message, {});
}

namespace detail {

void report_contract_failure(std::string_view expression, const std::source_location& location,
                             std::string_view message_format, fmt::format_args message_args) {
  invoke_contract_handler(expression,
                          ContractLocation{location.function_name(), location.file_name(), location.line(),
                                           location.column()},
                          message_format, message_args);
}

void invoke_contract_handler(std::string_view expression, ContractLocation location,
                             std::string_view message_format, fmt::format_args message_args) {
  const ContractHandler handler = get_contract_handler();
  handler(expression, location, message_format, message_args);
  std::terminate();
}

void check_variant_cast(const std::type_info& held, const std::type_info& requested,
                        const std::source_location& location) {
  const std::string held_name = boost::core::demangle(held.name());
  const std::string requested_name = boost::core::demangle(requested.name());
  contract_violation_with_message("Precondition failed: holds<T>()", location,
                                  "Invalid cast attempted from {} to {}", held_name, requested_name);
}

std::string_view build_root() noexcept { return RADUDE_BUILD_ROOT; }

std::string_view shorten_file_name(std::string_view file, std::string_view root) noexcept {
  // A compiler cache may rewrite source paths relative to the build directory
  // ("../src/x.cpp"); such a path is already relative to the source tree once
  // its leading parent steps are gone.
  if (!file.starts_with('/')) {
    while (file.starts_with("../") || file.starts_with("./"))
      file.remove_prefix(file.starts_with("./") ? 2 : 3);
    return file;
  }
  if (root.empty() || !file.starts_with(root)) return file;
  file.remove_prefix(root.size());
  if (file.starts_with('/')) file.remove_prefix(1);
  return file;
}

namespace {

struct HeaderState {
  std::string_view file;
  const ContractLocation* location;
  std::string_view expression;
  std::string_view message_format;
  fmt::format_args message_args;
  bool colour;
};

void write_contract_header(void* opaque, CharBuffer& out) {
  const auto& state = *static_cast<const HeaderState*>(opaque);
  auto it = fmt::appender(out);
  fmt::format_to(it, "{}:{}:{}: {}:\n  ", state.file, state.location->line, state.location->column,
                 state.location->function);
  if (state.colour)
    fmt::format_to(it, "{}", fmt::styled(state.expression, fmt::fg(fmt::rgb(0xFF0000))));
  else
    fmt::format_to(it, "{}", state.expression);
  if (!state.message_format.empty()) {
    fmt::format_to(it, ": ");
    // A plain message is used as a format string; one that holds braces
    // after all is printed as written rather than losing the report.
    fmt::memory_buffer message;
    try {
      fmt::vformat_to(fmt::appender(message), state.message_format, state.message_args);
    } catch (const fmt::format_error&) {
      message.clear();
      message.append(state.message_format.data(), state.message_format.data() + state.message_format.size());
    }
    out.append(message.data(), message.data() + message.size());
  }
}

}  // namespace

void default_contract_handler(std::string_view expression, const ContractLocation& location,
                              std::string_view message_format, fmt::format_args message_args) {
  const bool colour = crash_reports::crash_colour_wanted();
  HeaderState header{shorten_file_name(location.file ? location.file : "", build_root()),
                     &location,
                     expression,
                     message_format,
                     message_args,
                     colour};
  {
    fmt::basic_memory_buffer<char, 500> report;
    MaybeExceptionContext context(&write_contract_header, &header);
    crash_reports::CrashContext* source = &context;
    crash_reports::ReportTextOptions options;
    options.colour = colour;
    crash_reports::write_report(report, &crash_reports::next_single_context, &source, options);
    crash_reports::print_crash_message(std::string_view(report.data(), report.size()));
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace detail
}  // namespace radude

// Boost's assertion hooks (BOOST_ENABLE_ASSERT_HANDLER).
namespace boost {

void assertion_failed(char const* expr, char const* function, char const* file, long line) {
  radude::detail::invoke_contract_handler(
      expr, radude::ContractLocation{function, file, static_cast<std::uint32_t>(line), 0}, {}, {});
}

void assertion_failed_msg(char const* expr, char const* msg, char const* function, char const* file, long line) {
  radude::detail::invoke_contract_handler(
      expr, radude::ContractLocation{function, file, static_cast<std::uint32_t>(line), 0}, "{}",
      fmt::make_format_args(msg));
}

}  // namespace boost
