#pragma once
// Decoding of names and string values: unrestricted names are written
// between single quotes, strings between double quotes, both with backslash
// escapes. An invalid escape stays in the result as written and is reported
// through a callback with the byte offset of its backslash in the document.

#include <radude/core/string_id.hpp>

#include <cstddef>
#include <iterator>
#include <memory_resource>
#include <string>
#include <string_view>

namespace radude::sysml {

/// Called for every invalid escape: the context, the document offset of the
/// backslash, and the text that follows the backslash with its length.
struct InvalidEscapeCb {
    void* context = nullptr;
    void (*function)(void* context, std::size_t offset, const char* rest, std::size_t length) = nullptr;

    void operator()(std::size_t offset, std::string_view rest) const {
        if (function != nullptr) function(context, offset, rest.data(), rest.size());
    }
};

/// The name a name token stands for: a basic name as it is, an unrestricted
/// name without its quotes and with its escapes resolved. `offset` is the
/// document offset of the token's first character. A quoted name that does
/// not close its quote is a contract failure (the grammars never give one).
StringID parse_as_identifier(std::string_view name, InvalidEscapeCb on_invalid, std::size_t offset);

/// Appends the value of a string: without its double quotes when it has
/// them, escapes resolved.
void parse_as_string_to(std::back_insert_iterator<std::pmr::string> out, std::string_view str,
                        InvalidEscapeCb on_invalid, std::size_t offset);

/// The text between the quotes of a string token (a missing opening quote is
/// tolerated, a closing one dropped when present), escapes resolved.
std::string unquote_string_literal(std::string_view text, InvalidEscapeCb on_invalid, std::size_t offset);

}  // namespace radude::sysml
