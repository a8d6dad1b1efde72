#pragma once
// Display texts of small enumerations used inside messages.
#include <string_view>

namespace pelmar_core {

// The kinds of access a stored credential was confirmed for.
enum class ValidationScope { Read, Api };
// The part an incomplete project lacks ("incomplete project {}: missing {}").
enum class MissingProjectPart { Info, Meta, CanonicalDigest };

constexpr std::string_view display(ValidationScope scope) { return scope == ValidationScope::Read ? "read" : "api"; }
constexpr std::string_view display(MissingProjectPart part) {
    return part == MissingProjectPart::Info ? "info" : part == MissingProjectPart::Meta ? "meta" : "canonical digest";
}

}  // namespace pelmar_core
