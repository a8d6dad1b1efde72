#pragma once
// The base protocol's own records: position, range and text edit, and the
// reason of a save.

#include <cstdint>
#include <memory_resource>
#include <string>

namespace radude::protocol {

struct Position {
  uint64_t line = 0;
  uint64_t character = 0;
  friend bool operator==(const Position&, const Position&) = default;
};

struct Range {
  Position start;
  Position end;
  friend bool operator==(const Range&, const Range&) = default;
};

struct TextEdit {
  Range range;
  std::pmr::string newText;
  friend bool operator==(const TextEdit&, const TextEdit&) = default;
};

/// Why a document is saved; the byte is carried unchanged, whatever its value.
enum class TextDocumentSaveReason : uint8_t {
  Manual = 1,
  AfterDelay = 2,
  FocusOut = 3,
};

}  // namespace radude::protocol
