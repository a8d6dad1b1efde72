// Key lookup with an expected type and the typed reads of the TOML layer.
#include <radude/sysml.conf/toml.hpp>

#include <algorithm>
#include <limits>

namespace radude::toml {
namespace {

constexpr std::string_view negative_integer = "invalid negative integer, expected non-negative value";

template <class T>
Status read_unsigned(const ::toml::node& node, T& out) {
  const auto* value = node.as_integer();
  if (value == nullptr) return unexpected(type_error(::toml::node_type::integer, node.type(), node));
  const std::int64_t v = value->get();
  if (v < 0) return unexpected(message_error(negative_integer, node));
  out = static_cast<T>(std::min<std::uint64_t>(static_cast<std::uint64_t>(v), std::numeric_limits<T>::max()));
  return {};
}

template <class T>
Status read_signed(const ::toml::node& node, T& out) {
  const auto* value = node.as_integer();
  if (value == nullptr) return unexpected(type_error(::toml::node_type::integer, node.type(), node));
  out = static_cast<T>(std::clamp<std::int64_t>(value->get(), std::numeric_limits<T>::min(),
                                                std::numeric_limits<T>::max()));
  return {};
}

template <class T>
Status read_floating(const ::toml::node& node, T& out) {
  if (const auto* real = node.as_floating_point()) {
    out = static_cast<T>(real->get());
    return {};
  }
  if (const auto* integer = node.as_integer()) {
    out = static_cast<T>(integer->get());
    return {};
  }
  return unexpected(type_error(::toml::node_type::floating_point, node.type(), node));
}

template <class String>
Status read_string(const ::toml::node& node, String& out) {
  const auto* value = node.as_string();
  if (value == nullptr) return unexpected(type_error(::toml::node_type::string, node.type(), node));
  out.assign(value->get().data(), value->get().size());
  return {};
}

}  // namespace

Expected<const ::toml::node*> lookup(const ::toml::table& table, std::string_view key, ::toml::node_type expected) {
  const ::toml::node* node = table.get(key);
  if (node == nullptr) return static_cast<const ::toml::node*>(nullptr);
  if (node->type() != expected) return unexpected(type_error(expected, node->type(), *node));
  return node;
}

Status read(const ::toml::node& node, std::uint8_t& out) { return read_unsigned(node, out); }
Status read(const ::toml::node& node, std::uint16_t& out) { return read_unsigned(node, out); }
Status read(const ::toml::node& node, std::uint32_t& out) { return read_unsigned(node, out); }
Status read(const ::toml::node& node, std::uint64_t& out) { return read_unsigned(node, out); }
Status read(const ::toml::node& node, std::int8_t& out) { return read_signed(node, out); }
Status read(const ::toml::node& node, std::int16_t& out) { return read_signed(node, out); }
Status read(const ::toml::node& node, std::int32_t& out) { return read_signed(node, out); }
Status read(const ::toml::node& node, std::int64_t& out) { return read_signed(node, out); }
Status read(const ::toml::node& node, float& out) { return read_floating(node, out); }
Status read(const ::toml::node& node, double& out) { return read_floating(node, out); }
Status read(const ::toml::node& node, std::string& out) { return read_string(node, out); }
Status read(const ::toml::node& node, std::pmr::string& out) { return read_string(node, out); }

Status read(const ::toml::node& node, bool& out) {
  const auto* value = node.as_boolean();
  if (value == nullptr) return unexpected(type_error(::toml::node_type::boolean, node.type(), node));
  out = value->get();
  return {};
}

Expected<std::size_t> read_enum_index(const ::toml::node& node, std::span<const std::string_view> names) {
  const auto* value = node.as_string();
  if (value == nullptr) return unexpected(type_error(::toml::node_type::string, node.type(), node));
  const std::string_view text = value->get();
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  return unexpected(value_error(names, node));
}

}  // namespace radude::toml
