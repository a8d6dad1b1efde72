#pragma once
// Contract checks of the model layer. A broken precondition or postcondition
// reports the condition, the message and the source location on standard error
// and ends the process with exit status 1.

#include <fmt/format.h>

#include <source_location>
#include <string_view>

namespace radude::sysml::detail {

[[noreturn]] void contract_failure(std::string_view condition, std::string_view message,
                                   std::string_view location,
                                   std::source_location where = std::source_location::current());

template <class... Args>
[[noreturn]] void contract_violation_with_message(std::string_view condition, std::string_view location,
                                                  fmt::format_string<Args...> format, Args&&... args) {
    contract_failure(condition, fmt::format(format, std::forward<Args>(args)...), location);
}

}  // namespace radude::sysml::detail

#define RADUDE_MODEL_EXPECTS(cond, location, ...)                                                       \
    do {                                                                                                \
        if (!(cond)) [[unlikely]]                                                                       \
            ::radude::sysml::detail::contract_violation_with_message("Precondition failed: " #cond,      \
                                                                    location, __VA_ARGS__);             \
    } while (false)

#define RADUDE_MODEL_ENSURES(cond, location, ...)                                                       \
    do {                                                                                                \
        if (!(cond)) [[unlikely]]                                                                       \
            ::radude::sysml::detail::contract_violation_with_message("Postcondition failed: " #cond,     \
                                                                    location, __VA_ARGS__);             \
    } while (false)
