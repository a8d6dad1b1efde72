#pragma once
// Semantic versions (major.minor.patch, optional pre-release and build) and
// version requirements (comma-separated comparators `=`, `>`, `>=`, `<`,
// `<=`, `~`, `^`, wildcards; a bare version means `^`).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "radude/package_manager/error.hpp"

namespace pelmar_core {

// The parser's message for a text that is not a semantic version, or nothing.
std::optional<std::string> semver_error(std::string_view text);

struct Version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;
    std::string build;

    // Throws `PmError` "SemVerParse".
    static Version parse(std::string_view text);
    std::string text() const;
    // Semantic-version precedence, then build metadata.
    int compare(const Version& other) const;
    bool operator<(const Version& o) const { return compare(o) < 0; }
    bool operator==(const Version& o) const { return compare(o) == 0; }
};

struct VersionReq {
    struct Comparator {
        enum class Op { Exact, Greater, GreaterEq, Less, LessEq, Tilde, Caret, Wildcard } op;
        std::uint64_t major = 0;
        std::optional<std::uint64_t> minor, patch;
        std::vector<std::string> pre;
    };
    std::vector<Comparator> comparators;

    // Throws `PmError` "VersionReqError".
    static VersionReq parse(std::string_view text);
    bool matches(const Version& version) const;
    std::string text() const;
};

}  // namespace pelmar_core
