#pragma once
// Contract checks: a broken invariant ends the process through the one
// process-wide contract handler. Checks are written with RADUDE_PRECONDITION
// and RADUDE_POSTCONDITION; the failure text is fixed at build time.
//
// This is the one convention for our own defects in every module: no module
// has a check macro or a reporting function of its own. The named functions
// below are the macros' back end; code calls them directly only where an
// interface fixes a condition text that differs from the code that checks it.
// Every path, Boost's assertion hooks included, ends in
// `detail::invoke_contract_handler`, which calls the handler. Errors that
// input can cause are exceptions or values of the module, never contract
// failures.

#include <atomic>
#include <cstdint>
#include <source_location>
#include <string_view>
#include <typeinfo>

#include <fmt/format.h>

namespace radude {

// Where a failed check sits, as the handler receives it.
struct ContractLocation {
  const char* function;
  const char* file;
  std::uint32_t line;
  std::uint32_t column;  // 0 when unknown (always for Boost assertions)
};

using ContractHandler = void (*)(std::string_view expression, const ContractLocation& location,
                                 std::string_view message_format, fmt::format_args message_args);

namespace detail {
void default_contract_handler(std::string_view expression, const ContractLocation& location,
                              std::string_view message_format, fmt::format_args message_args);
}

// The process-wide handler; statically initialised to the default handler.
extern std::atomic<ContractHandler> contract_handler;

ContractHandler get_contract_handler() noexcept;
void set_contract_handler(ContractHandler handler) noexcept;

[[noreturn]] void contract_failure(std::string_view expression, const std::source_location& location);
// The message is used as a format string without arguments.
[[noreturn]] void contract_failure_with_message(std::string_view expression,
                                                const std::source_location& location,
                                                std::string_view message);

namespace detail {

[[noreturn]] void invoke_contract_handler(std::string_view expression, ContractLocation location,
                                          std::string_view message_format, fmt::format_args message_args);

[[noreturn]] void report_contract_failure(std::string_view expression, const std::source_location& location,
                                          std::string_view message_format, fmt::format_args message_args);

template <typename... Args>
[[noreturn]] void contract_violation_with_message(std::string_view expression,
                                                  const std::source_location& location,
                                                  fmt::format_string<Args...> message, Args&&... args) {
  report_contract_failure(expression, location, std::string_view(fmt::string_view(message).data(), fmt::string_view(message).size()), fmt::make_format_args(args...));
}

// Failure path of a checked cast of a type-erased value.
[[noreturn]] void check_variant_cast(const std::type_info& held, const std::type_info& requested,
                                     const std::source_location& location);

// Overloads picked by the check macros: no message, a plain message, a
// message with arguments.
[[noreturn]] inline void contract_fail(std::string_view expression, const std::source_location& location) {
  contract_failure(expression, location);
}
[[noreturn]] inline void contract_fail(std::string_view expression, const std::source_location& location,
                                       std::string_view message) {
  contract_failure_with_message(expression, location, message);
}
template <typename Arg, typename... Args>
[[noreturn]] void contract_fail(std::string_view expression, const std::source_location& location,
                                fmt::format_string<Arg, Args...> message, Arg&& arg, Args&&... args) {
  contract_violation_with_message<Arg, Args...>(expression, location, message, std::forward<Arg>(arg),
                                                std::forward<Args>(args)...);
}

// The file name as the default handler prints it: the build-root prefix cut off.
std::string_view shorten_file_name(std::string_view file, std::string_view build_root) noexcept;
std::string_view build_root() noexcept;

}  // namespace detail
}  // namespace radude

#define RADUDE_CONTRACT_CHECK_(prefix, cond, ...)                                                   \
  do {                                                                                               \
    if (!(cond)) [[unlikely]]                                                                        \
      ::radude::detail::contract_fail(prefix #cond, std::source_location::current() __VA_OPT__(, ) \
                                                        __VA_ARGS__);                                \
  } while (false)

// RADUDE_PRECONDITION(condition [, message [, arguments...]])
#define RADUDE_PRECONDITION(cond, ...) RADUDE_CONTRACT_CHECK_("Precondition failed: ", cond, __VA_ARGS__)
// RADUDE_POSTCONDITION(condition [, message [, arguments...]])
#define RADUDE_POSTCONDITION(cond, ...) RADUDE_CONTRACT_CHECK_("Postcondition failed: ", cond, __VA_ARGS__)
