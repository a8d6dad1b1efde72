#pragma once
// The engine's version and the build it came from, fixed at build time.

#include <array>
#include <cstdint>
#include <string_view>

namespace radude {

using VersionTriple = std::array<std::uint64_t, 3>;

struct BuildDate {
  std::int32_t year;
  std::uint8_t month, day, hour, minute, second;
  friend bool operator==(const BuildDate&, const BuildDate&) = default;
};

VersionTriple version_triple() noexcept;
std::string_view version_tag() noexcept;
// 40 lowercase hexadecimal digits.
std::string_view version_sha() noexcept;
// "major.minor.patch (sha)".
std::string_view version_string() noexcept;
// ISO 8601 UTC, e.g. "2026-01-02T03:04:05Z".
std::string_view build_timestamp() noexcept;
BuildDate build_date() noexcept;

}  // namespace radude
