#pragma once
// One spelling table per configuration enumeration: its TOML texts in value
// order. The same table reads the TOML value, lists the accepted values in
// the error of a wrong one, and names the value wherever it is shown.

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <type_traits>

namespace radude::sysml::conf {

/// Specialised once per enumeration with `static constexpr std::array names`.
template <class E>
struct EnumSpellings;

template <class E>
concept SpelledEnum = std::is_enum_v<E> && requires { EnumSpellings<E>::names; };

template <SpelledEnum E>
constexpr std::span<const std::string_view> spellings() noexcept {
  return EnumSpellings<E>::names;
}

/// The spelling of a value; "unknown" for a value outside the table.
template <SpelledEnum E>
constexpr std::string_view enum_name(E value) noexcept {
  const auto index = static_cast<std::size_t>(value);
  const auto names = spellings<E>();
  return index < names.size() ? names[index] : std::string_view("unknown");
}

}  // namespace radude::sysml::conf

/// Declares a one-byte enumeration and its spelling table together, so the
/// two cannot drift apart: RADUDE_CONF_ENUM(Name, (a, b), ("a", "b")).
#define RADUDE_CONF_ENUM_UNPACK(...) __VA_ARGS__
#define RADUDE_CONF_ENUM(Name, enumerators, texts)                                                     \
  enum class Name : unsigned char { RADUDE_CONF_ENUM_UNPACK enumerators };                             \
  template <>                                                                                          \
  struct EnumSpellings<Name> {                                                                         \
    static constexpr std::array names = std::to_array<std::string_view>({RADUDE_CONF_ENUM_UNPACK texts}); \
  }
