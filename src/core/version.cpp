// The build passes RADUDE_VERSION_{MAJOR,MINOR,PATCH}, RADUDE_VERSION_TAG,
// RADUDE_VERSION_SHA and RADUDE_BUILD_TIMESTAMP to this file only.
#include <radude/core/version.hpp>

namespace radude {
namespace {

#define RADUDE_STRINGIFY2_(x) #x
#define RADUDE_STRINGIFY_(x) RADUDE_STRINGIFY2_(x)

constexpr std::string_view full_version = RADUDE_STRINGIFY_(RADUDE_VERSION_MAJOR) "." RADUDE_STRINGIFY_(
    RADUDE_VERSION_MINOR) "." RADUDE_STRINGIFY_(RADUDE_VERSION_PATCH) " (" RADUDE_VERSION_SHA ")";
constexpr std::string_view timestamp = RADUDE_BUILD_TIMESTAMP;
static_assert(timestamp.size() == 20 && timestamp[10] == 'T' && timestamp[19] == 'Z');

constexpr int digits(std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (timestamp[i] - '0');
  return value;
}

}  // namespace

VersionTriple version_triple() noexcept {
  return {RADUDE_VERSION_MAJOR, RADUDE_VERSION_MINOR, RADUDE_VERSION_PATCH};
}
std::string_view version_tag() noexcept { return RADUDE_VERSION_TAG; }
std::string_view version_sha() noexcept { return RADUDE_VERSION_SHA; }
std::string_view version_string() noexcept { return full_version; }
std::string_view build_timestamp() noexcept { return timestamp; }

BuildDate build_date() noexcept {
  static constexpr BuildDate date{digits(0, 4),
                                  static_cast<std::uint8_t>(digits(5, 2)),
                                  static_cast<std::uint8_t>(digits(8, 2)),
                                  static_cast<std::uint8_t>(digits(11, 2)),
                                  static_cast<std::uint8_t>(digits(14, 2)),
                                  static_cast<std::uint8_t>(digits(17, 2))};
  return date;
}

}  // namespace radude
