#include "shared/deprecation.hpp"

#include <fmt/format.h>

#include <iterator>
#include <string>

namespace radude::py {

namespace {
bool is_blank(char c) noexcept { return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v'; }
}  // namespace

const char* deprecated_doc(const Deprecation& record, std::string_view doc) {
    thread_local fmt::basic_memory_buffer<char, 500> buffer;
    buffer.clear();
    auto out = std::back_inserter(buffer);
    if (!doc.empty() && doc.front() == '\n') {
        buffer.push_back('\n');
        doc.remove_prefix(1);
    }
    std::size_t indent_size = 0;
    while (indent_size < doc.size() && is_blank(doc[indent_size])) ++indent_size;
    std::string_view indent = doc.substr(0, indent_size);
    fmt::format_to(out, "{}**Deprecated** ", indent);
    doc.remove_prefix(indent_size);

    // The first paragraph runs to the first empty or blank line, that line included.
    std::size_t end = doc.size();
    for (std::size_t start = 0; start < doc.size();) {
        std::size_t newline = doc.find('\n', start);
        std::size_t line_end = newline == std::string_view::npos ? doc.size() : newline;
        std::string_view line = doc.substr(start, line_end - start);
        bool blank = true;
        for (char c : line) blank = blank && is_blank(c);
        if (blank && start > 0) {
            end = newline == std::string_view::npos ? doc.size() : newline + 1;
            break;
        }
        if (newline == std::string_view::npos) break;
        start = newline + 1;
    }
    buffer.append(doc.substr(0, end));
    fmt::format_to(out, "{}.. deprecated:: {}\n", indent, record.version);
    if (!record.message.empty()) fmt::format_to(out, "{}   {}\n", indent, record.message);
    std::string_view rest = doc.substr(end);
    if (!rest.empty()) {
        buffer.push_back('\n');
        buffer.append(rest);
    }
    buffer.push_back('\0');
    return buffer.data();
}

void warn_deprecated(const Deprecation& record) {
    std::string text = fmt::format("`{}` is deprecated in version {}, and will be removed in a future release",
                                   record.name, record.version);
    if (!record.message.empty()) fmt::format_to(std::back_inserter(text), ", {}", record.message);
    if (PyErr_WarnEx(PyExc_DeprecationWarning, text.c_str(), 1) < 0) throw pybind11::error_already_set();
}

}  // namespace radude::py
