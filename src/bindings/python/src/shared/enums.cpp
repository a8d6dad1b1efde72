#include "shared/enums.hpp"

#include <iterator>
#include <stdexcept>

namespace radude::py {

namespace {
char ascii_upper(char c) noexcept { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string_view enum_member_name(fmt::memory_buffer& buffer, std::string_view keyword) {
    buffer.clear();
    if (keyword == "None" || keyword == "none") {
        buffer.append(std::string_view("none"));
        return {buffer.data(), buffer.size()};
    }
    if (keyword.empty()) throw std::out_of_range("enum_member_name: empty keyword");
    buffer.push_back(ascii_upper(keyword[0]));
    for (std::size_t i = 1; i < keyword.size(); ++i) {
        char c = keyword[i];
        if (c != '-' && c != '_') {
            buffer.push_back(c);
            continue;
        }
        // The separator is dropped, the letter after it raised; a trailing one just goes.
        if (++i < keyword.size()) buffer.push_back(ascii_upper(keyword[i]));
    }
    return {buffer.data(), buffer.size()};
}

}  // namespace radude::py
