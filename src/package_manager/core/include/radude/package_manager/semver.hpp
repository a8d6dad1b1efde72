#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build).
#include <optional>
#include <string>
#include <string_view>

namespace pelmar_core {

// The parser's message for a text that is not a semantic version, or nothing.
std::optional<std::string> semver_error(std::string_view text);

}  // namespace pelmar_core
