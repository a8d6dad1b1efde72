#pragma once
// Text form and hash of UUIDs. The text is the 36-character 8-4-4-4-12 form
// of the bytes in memory order, lowercase; UUIDs order byte by byte.

#include <cstdint>

#include <boost/uuid/uuid.hpp>
#include <fmt/format.h>

namespace radude {

std::uint64_t uuid_hash(const boost::uuids::uuid& id) noexcept;

namespace detail {
// Writes the 36 characters of the text form.
void write_uuid(char* out, const boost::uuids::uuid& id) noexcept;
}

}  // namespace radude

template <>
struct fmt::formatter<boost::uuids::uuid> : fmt::formatter<fmt::string_view> {
  template <typename FormatContext>
  auto format(const boost::uuids::uuid& id, FormatContext& ctx) const {
    char text[36];
    radude::detail::write_uuid(text, id);
    return fmt::formatter<fmt::string_view>::format(fmt::string_view(text, sizeof text), ctx);
  }
};
