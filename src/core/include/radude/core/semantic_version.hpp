#pragma once
// Semantic versions: major.minor.patch with optional prerelease and build
// metadata. Parsing returns the version or an error message; ordering is
// semantic-version precedence (build metadata never takes part).

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include <radude/core/expected.hpp>

namespace radude {

// Checks a dot-separated identifier list; the empty text is valid.
expected<void, std::string> validate_identifiers(std::string_view text);

namespace detail {

// A validated identifier list without its leading "-" or "+"; empty means absent.
template <typename Tag>
class IdentifierList {
public:
  IdentifierList() noexcept = default;
  IdentifierList(IdentifierList&&) noexcept = default;
  IdentifierList(const IdentifierList&) = default;
  IdentifierList& operator=(IdentifierList&&) noexcept = default;
  IdentifierList& operator=(const IdentifierList&) = default;

  static expected<IdentifierList, std::string> create(std::string_view text) {
    return create(std::string(text));
  }
  static expected<IdentifierList, std::string> create(std::string&& text) {
    if (auto valid = validate_identifiers(text); !valid) return unexpected(std::move(valid).error());
    IdentifierList list;
    list.text_ = std::move(text);
    return list;
  }

  std::string_view view() const noexcept { return text_; }
  bool empty() const noexcept { return text_.empty(); }
  friend bool operator==(const IdentifierList&, const IdentifierList&) = default;

private:
  std::string text_;
};

struct PrereleaseTag;
struct BuildMetadataTag;

}  // namespace detail

using Prerelease = detail::IdentifierList<detail::PrereleaseTag>;
using BuildMetadata = detail::IdentifierList<detail::BuildMetadataTag>;

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  Prerelease prerelease;
  BuildMetadata build;

  static expected<SemanticVersion, std::string> parse(std::string_view text);

  friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) noexcept;
  friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) noexcept {
    return (a <=> b) == std::strong_ordering::equal;
  }
};

// The engine's own version: the build's numbers with its sha as build metadata.
const SemanticVersion& engine_version();

}  // namespace radude
