#pragma once
// Contract checks of the model layer, reported through the process-wide
// contract handler of core: the condition, the message and the source
// location, then the process ends.

#include <radude/core/contracts.hpp>

#include <fmt/format.h>

#include <source_location>
#include <string>
#include <string_view>

namespace radude::sysml::detail {

[[noreturn]] inline void contract_failure(std::string_view condition, std::string_view message,
                                          std::source_location where = std::source_location::current()) {
    radude::detail::contract_fail(condition, where, "{}", message);
}

template <class... Args>
[[noreturn]] void contract_violation_with_message(std::string_view condition, std::source_location where,
                                                  fmt::format_string<Args...> format, Args&&... args) {
    contract_failure(condition, fmt::format(format, std::forward<Args>(args)...), where);
}

}  // namespace radude::sysml::detail

#define RADUDE_MODEL_EXPECTS(cond, ...)                                                                    \
    do {                                                                                                   \
        if (!(cond)) [[unlikely]]                                                                          \
            ::radude::sysml::detail::contract_violation_with_message(                                      \
                "Precondition failed: " #cond, std::source_location::current(), __VA_ARGS__);             \
    } while (false)
