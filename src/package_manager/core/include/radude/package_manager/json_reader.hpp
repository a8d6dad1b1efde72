#pragma once
// A small pull reader of JSON text that keeps its position, so that every
// error names the line and column where reading stopped. It reports faults
// with the package manager's fixed messages ("EOF while parsing a list",
// "missing field `name`", "invalid type: null, expected a map", ...), each
// followed by " at line L column C". Values that must be kept whole (the
// object of an unrecognised usage) are read into Boost.JSON values.
#include <boost/json/value.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radude/package_manager/error.hpp"

namespace pelmar_core::json {

// What the next value is, judged by its first character.
enum class Next { Object, Array, String, Number, True, False, Null, Invalid, End };

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Throws a `PmError` of kind "JsonError" with the message and the position.
    [[noreturn]] void fail(std::string_view message) const;

    Next peek();
    // Throws "EOF while parsing a value" at the end and "expected value" for a
    // character that cannot begin a value.
    Next peek_value();

    void begin_object();
    // Reads the next key of the current object; false at its closing brace.
    bool next_key(std::string& key);
    void begin_array();
    // Moves to the next element of the current array; false at its end.
    bool next_element();
    // Elements left in the current array after a positional record: a comma
    // followed by "]" is "trailing comma", anything else "trailing characters".
    void end_positional();

    std::string read_string(std::string_view expected = "a string");
    bool read_bool(std::string_view expected = "a boolean");
    // null: true (consumed), otherwise false.
    bool read_null();
    /// `null` as no value, else a string or a boolean as `read_string` and
    /// `read_bool` read them.
    std::optional<std::string> read_optional_string() {
        if (read_null()) return std::nullopt;
        return read_string();
    }
    std::optional<bool> read_optional_bool() {
        if (read_null()) return std::nullopt;
        return read_bool();
    }
    void skip_value();
    boost::json::value read_value();
    // Fails with "invalid type: <what is next>, expected <expected>".
    [[noreturn]] void invalid_type(std::string_view expected);
    // Only white space may follow the document.
    void expect_end();

private:
    void skip_ws();
    void enter();
    std::string parse_string_body();
    boost::json::value parse_number();
    void parse_ident(std::string_view word);
    std::string describe_next();

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::vector<bool> first_;  // per open container: no element read yet
};

// Tracks which fields of a record were seen, for "duplicate field" checks.
class Fields {
public:
    explicit Fields(std::initializer_list<std::string_view> names) : names_(names), seen_(names.size()) {}
    // Index of the key among the names, or -1. Fails on a repeated key.
    int match(Reader& reader, std::string_view key);
    bool seen(int index) const { return seen_[index]; }
    // Fails with "missing field `name`" for the first unseen required field.
    void require(Reader& reader, std::initializer_list<int> required) const;

private:
    std::vector<std::string_view> names_;
    std::vector<bool> seen_;
};

// "invalid length N, expected struct X with K elements".
[[noreturn]] void invalid_length(Reader& reader, std::size_t found, std::string_view expected);

}  // namespace pelmar_core::json
