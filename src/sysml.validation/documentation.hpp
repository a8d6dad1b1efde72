#pragma once
// The Markdown text that documents each rule code: what the rule checks, why,
// and a short failing example with its fix.

#include <span>
#include <string_view>

namespace radude::sysml::rules {

struct CodeDocumentation {
    std::string_view code;
    std::string_view text;
};

/// The documentation of `code`; empty for an unknown code.
std::string_view documentation(std::string_view code) noexcept;
/// Every documented code, in a fixed order.
std::span<const CodeDocumentation> all_documentation() noexcept;

}  // namespace radude::sysml::rules
