#include "radude/sysml.model/detail/contract.hpp"

#include <cstdio>
#include <cstdlib>

namespace radude::sysml::detail {

void contract_failure(std::string_view condition, std::string_view message, std::string_view location,
                      std::source_location where) {
    std::fprintf(stderr, "%.*s\n%.*s\n  at %.*s:%u:%u (%s)\n", static_cast<int>(condition.size()), condition.data(),
                 static_cast<int>(message.size()), message.data(), static_cast<int>(location.size()),
                 location.data(), static_cast<unsigned>(where.line()), static_cast<unsigned>(where.column()),
                 where.function_name());
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace radude::sysml::detail
