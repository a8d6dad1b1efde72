#pragma once
// Reads the keys of one TOML table into fields, in the order they are named,
// stopping at the first failure. The expected TOML type of a key follows
// from the field: a table for records and source-preserving choices, a
// string for enumerations and texts, a boolean for flags, an integer for
// counts. An absent key leaves its field as it was.

#include <radude/sysml.conf/config.hpp>

#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace radude::sysml::conf::detail {

template <class T>
concept Record = requires(const ::toml::table& table, T& record) {
  { read_fields(table, record) } -> std::same_as<toml::Status>;
};

template <class T>
constexpr ::toml::node_type expected_type() {
  if constexpr (std::is_same_v<T, bool>) return ::toml::node_type::boolean;
  else if constexpr (std::is_integral_v<T>) return ::toml::node_type::integer;
  else if constexpr (SpelledEnum<T> || std::is_same_v<T, Text>) return ::toml::node_type::string;
  else return ::toml::node_type::table;
}

template <SpelledEnum E>
toml::Status read_value(const ::toml::node& node, E& out) {
  return read_enum(node, out);
}

template <class T>
  requires(std::is_same_v<T, bool> || std::is_integral_v<T> || std::is_same_v<T, Text>)
toml::Status read_value(const ::toml::node& node, T& out) {
  return toml::read(node, out);
}

template <Record R>
toml::Status read_value(const ::toml::node& node, R& out) {
  return read_fields(*node.as_table(), out);
}

template <class T>
toml::Status read_value(const ::toml::node& node, FormatPreserved<T>& out) {
  return read_format_preserved(node, out);
}

class TableReader {
public:
  explicit TableReader(const ::toml::table& table) : table_(table) {}

  template <class T>
  TableReader& field(std::string_view key, T& out) {
    if (const ::toml::node* node = find(key, expected_type<T>())) keep(read_value(*node, out));
    return *this;
  }

  /// An optional is set (to 0, false or empty) before its value is read.
  template <class T>
  TableReader& field(std::string_view key, std::optional<T>& out) {
    if (const ::toml::node* node = find(key, expected_type<T>())) keep(read_value(*node, out.emplace()));
    return *this;
  }

  /// A value read by `read`, given the node once the key is found with type `type`.
  template <class F>
  TableReader& custom(std::string_view key, ::toml::node_type type, F&& read) {
    if (const ::toml::node* node = find(key, type)) keep(read(*node));
    return *this;
  }

  TableReader& list(std::string_view key, OptionalTextList& out, ListMode mode) {
    if (const ::toml::node* node = find(key, ::toml::node_type::array)) keep(read_string_list(*node, out, mode));
    return *this;
  }

  toml::Status result() {
    if (error_) return unexpected(std::move(*error_));
    return {};
  }

private:
  const ::toml::node* find(std::string_view key, ::toml::node_type type) {
    if (error_) return nullptr;
    auto node = toml::lookup(table_, key, type);
    if (!node) {
      error_ = node.error();
      return nullptr;
    }
    return *node;
  }
  void keep(toml::Status status) {
    if (!status) error_ = status.error();
  }

  const ::toml::table& table_;
  std::optional<toml::Error> error_;
};

}  // namespace radude::sysml::conf::detail
