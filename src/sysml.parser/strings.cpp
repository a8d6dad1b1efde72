#include "radude/sysml.parser/strings.hpp"

#include <radude/sysml.model/names.hpp>
#include <radude/core/contracts.hpp>

namespace radude::sysml {
namespace {

InvalidEscapeReport reporter(InvalidEscapeCb on_invalid, std::size_t base) {
    if (on_invalid.function == nullptr) return {};
    return [on_invalid, base](std::size_t position, std::string_view rest) { on_invalid(base + position, rest); };
}

}  // namespace

StringID parse_as_identifier(std::string_view name, InvalidEscapeCb on_invalid, std::size_t offset) {
    if (name.empty()) return StringID();
    if (name.front() != '\'') return StringID(name);
    RADUDE_PRECONDITION(name.ends_with('\''), "Expected balanced quotes but received {}", name);
    std::string decoded;
    decoded.reserve(name.size());
    if (name.size() >= 2) unescape(decoded, name.substr(1, name.size() - 2), reporter(on_invalid, offset + 1));
    return StringID(decoded);
}

void parse_as_string_to(std::back_insert_iterator<std::pmr::string> out, std::string_view str,
                        InvalidEscapeCb on_invalid, std::size_t offset) {
    if (str.starts_with('"')) {
        RADUDE_PRECONDITION(str.ends_with('"'), "Expected balanced quotes but received {}", str);
        str = str.size() >= 2 ? str.substr(1, str.size() - 2) : std::string_view();
        offset += 1;
    }
    std::size_t pos = 0;
    while (auto found = find_unescape(str.substr(pos), reporter(on_invalid, offset + pos))) {
        const auto before = str.substr(pos, found->position);
        std::copy(before.begin(), before.end(), out);
        *out++ = found->character;
        pos += found->position + 2;
    }
    const auto rest = str.substr(std::min(pos, str.size()));
    std::copy(rest.begin(), rest.end(), out);
}

std::string unquote_string_literal(std::string_view text, InvalidEscapeCb on_invalid, std::size_t offset) {
    if (text.starts_with('"')) {
        text.remove_prefix(1);
        offset += 1;
    }
    if (!text.empty() && text.ends_with('"')) text.remove_suffix(1);
    std::string value;
    value.reserve(text.size());
    unescape(value, text, reporter(on_invalid, offset));
    return value;
}

}  // namespace radude::sysml
