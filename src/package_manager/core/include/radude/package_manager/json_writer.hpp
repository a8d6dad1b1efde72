#pragma once
// JSON text of the project model: pretty (two spaces per level, ": " after
// keys) or compact. Strings escape only the quotation mark, the backslash and
// control characters; non-ASCII text is written as UTF-8.
#include <boost/json/value.hpp>

#include <string>

namespace pelmar_core::json {

void write_string(std::string& out, std::string_view text);
// Pretty text of a value at the given nesting level (no final line feed).
void write_pretty(std::string& out, const boost::json::value& value, int level = 0);
void write_compact(std::string& out, const boost::json::value& value);
// Shortest text of a double that reads back the same, with a decimal point
// or an exponent; non-finite values are "null".
std::string double_text(double value);

}  // namespace pelmar_core::json
