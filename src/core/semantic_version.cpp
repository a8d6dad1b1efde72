#include <radude/core/semantic_version.hpp>

#include <algorithm>
#include <cstring>
#include <optional>

#include <fmt/format.h>

#include <radude/core/version.hpp>

namespace radude {
namespace {

bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
bool all_digits(std::string_view text) noexcept { return std::all_of(text.begin(), text.end(), is_digit); }

// A non-empty run of digits whose value fits in 64 bits.
std::optional<std::uint64_t> parse_number(std::string_view text) noexcept {
  if (text.empty() || !all_digits(text)) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string_view before(std::string_view text, std::size_t at) noexcept {
  return at == std::string_view::npos ? text : text.substr(0, at);
}

int compare_identifier(std::string_view a, std::string_view b) noexcept {
  const auto na = parse_number(a), nb = parse_number(b);
  if (na && nb) return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
  if (na) return -1;
  if (nb) return 1;
  const std::size_t n = std::min(a.size(), b.size());
  if (const int c = n ? std::memcmp(a.data(), b.data(), n) : 0; c != 0) return c < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::strong_ordering to_ordering(int c) noexcept {
  return c < 0 ? std::strong_ordering::less : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
}

}  // namespace

expected<void, std::string> validate_identifiers(std::string_view text) {
  if (text.empty()) return {};
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view id = before(text.substr(start), dot == std::string_view::npos ? dot : dot - start);
    if (id.empty()) return unexpected(fmt::format("Unexpected empty identifier in {:?}", text));
    if (id.size() > 1 && id[0] == '0' && all_digits(id))
      return unexpected(fmt::format("Unexpected numeric identifier with leading 0: {:?}", text));
    const bool valid = std::all_of(id.begin(), id.end(), [](char c) {
      return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
    if (!valid) return unexpected(fmt::format("Invalid identifier: {:?}", text));
    if (dot == std::string_view::npos) return {};
    start = dot + 1;
  }
}

expected<SemanticVersion, std::string> SemanticVersion::parse(std::string_view text) {
  SemanticVersion version;
  constexpr std::string_view incomplete = "Invalid argument: incomplete semantic version";

  const std::size_t first_dot = text.find('.');
  const std::string_view major = before(text, first_dot);
  const auto major_value = parse_number(major);
  if (!major_value) return unexpected(fmt::format("Invalid major part: {:?}", major));
  if (first_dot == std::string_view::npos) return unexpected(std::string(incomplete));

  const std::string_view rest = text.substr(first_dot + 1);
  const std::size_t second_dot = rest.find('.');
  const std::string_view minor = before(rest, second_dot);
  const auto minor_value = parse_number(minor);
  if (!minor_value) return unexpected(fmt::format("Invalid minor part: {:?}", minor));
  if (second_dot == std::string_view::npos) return unexpected(std::string(incomplete));

  const std::string_view tail = rest.substr(second_dot + 1);
  const std::size_t sign = tail.find_first_of("-+");
  const std::string_view patch = before(tail, sign);
  const auto patch_value = parse_number(patch);
  if (!patch_value) return unexpected(fmt::format("Invalid patch part: {:?}", patch));

  version.major = *major_value;
  version.minor = *minor_value;
  version.patch = *patch_value;
  if (sign == std::string_view::npos) return version;

  std::string_view suffix = tail.substr(sign);
  if (suffix[0] == '-') {
    const std::size_t plus = suffix.find('+');
    auto prerelease = Prerelease::create(before(suffix.substr(1), plus == std::string_view::npos ? plus : plus - 1));
    if (!prerelease) return unexpected(fmt::format("Invalid prerelease: {}", prerelease.error()));
    version.prerelease = std::move(*prerelease);
    if (plus == std::string_view::npos) return version;
    suffix = suffix.substr(plus);
  }
  auto build = BuildMetadata::create(suffix.substr(1));
  if (!build) return unexpected(fmt::format("Invalid build metadata: {}", build.error()));
  version.build = std::move(*build);
  return version;
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) noexcept {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  const std::string_view pa = a.prerelease.view(), pb = b.prerelease.view();
  if (pa.empty() || pb.empty()) return pa.empty() <=> pb.empty();  // no prerelease ranks higher
  std::size_t ia = 0, ib = 0;
  for (;;) {
    const bool a_done = ia > pa.size(), b_done = ib > pb.size();
    if (a_done || b_done) return b_done <=> a_done;
    const std::size_t ea = std::min(pa.find('.', ia), pa.size());
    const std::size_t eb = std::min(pb.find('.', ib), pb.size());
    if (const int c = compare_identifier(pa.substr(ia, ea - ia), pb.substr(ib, eb - ib)); c != 0)
      return to_ordering(c);
    ia = ea + 1;
    ib = eb + 1;
  }
}

const SemanticVersion& engine_version() {
  static const SemanticVersion version = [] {
    const auto [major, minor, patch] = version_triple();
    return SemanticVersion{major, minor, patch, {}, BuildMetadata::create(version_sha()).value()};
  }();
  return version;
}

}  // namespace radude
