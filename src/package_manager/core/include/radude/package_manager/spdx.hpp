#pragma once
// A check of SPDX licence expressions: license identifiers (with an optional
// "+"), LicenseRef-/DocumentRef- references, WITH exceptions, AND/OR and
// parentheses. Identifiers are checked for shape, not against a list.
#include <optional>
#include <string>
#include <string_view>

namespace pelmar_core::spdx {

// The parser's message for a malformed expression, or nothing.
std::optional<std::string> expression_error(std::string_view text);

}  // namespace pelmar_core::spdx
