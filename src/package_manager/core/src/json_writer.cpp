#include "radude/package_manager/json_writer.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace pelmar_core::json {

void write_string(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
            else out += c;
        }
    }
    out += '"';
}

std::string double_text(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, r.ptr);
    auto e = text.find('e');
    if (e != std::string::npos) {
        if (text[e + 1] == '+') text.erase(e + 1, 1);
        std::size_t digit = e + 1 + (text[e + 1] == '-' ? 1 : 0);
        while (digit + 1 < text.size() && text[digit] == '0') text.erase(digit, 1);
    } else if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

namespace {
void write_scalar(std::string& out, const boost::json::value& value) {
    switch (value.kind()) {
    case boost::json::kind::null: out += "null"; break;
    case boost::json::kind::bool_: out += value.get_bool() ? "true" : "false"; break;
    case boost::json::kind::int64: out += std::to_string(value.get_int64()); break;
    case boost::json::kind::uint64: out += std::to_string(value.get_uint64()); break;
    case boost::json::kind::double_: out += double_text(value.get_double()); break;
    case boost::json::kind::string: write_string(out, value.get_string()); break;
    default: break;
    }
}
void indent(std::string& out, int level) { out.append(static_cast<std::size_t>(level) * 2, ' '); }
}  // namespace

void write_pretty(std::string& out, const boost::json::value& value, int level) {
    if (value.is_object()) {
        const auto& object = value.get_object();
        if (object.empty()) { out += "{}"; return; }
        out += '{';
        bool first = true;
        for (const auto& entry : object) {
            out += first ? "\n" : ",\n";
            first = false;
            indent(out, level + 1);
            write_string(out, entry.key());
            out += ": ";
            write_pretty(out, entry.value(), level + 1);
        }
        out += '\n';
        indent(out, level);
        out += '}';
    } else if (value.is_array()) {
        const auto& array = value.get_array();
        if (array.empty()) { out += "[]"; return; }
        out += '[';
        bool first = true;
        for (const auto& element : array) {
            out += first ? "\n" : ",\n";
            first = false;
            indent(out, level + 1);
            write_pretty(out, element, level + 1);
        }
        out += '\n';
        indent(out, level);
        out += ']';
    } else {
        write_scalar(out, value);
    }
}

void write_compact(std::string& out, const boost::json::value& value) {
    if (value.is_object()) {
        out += '{';
        bool first = true;
        for (const auto& entry : value.get_object()) {
            if (!first) out += ',';
            first = false;
            write_string(out, entry.key());
            out += ':';
            write_compact(out, entry.value());
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& element : value.get_array()) {
            if (!first) out += ',';
            first = false;
            write_compact(out, element);
        }
        out += ']';
    } else {
        write_scalar(out, value);
    }
}

}  // namespace pelmar_core::json
