#pragma once
// Read-only Unicode 15.1 tables, generated at build time
// (generate_tables.mjs). Every lookup is two array reads.

#include <cstddef>
#include <cstdint>

namespace radude::unicode_tables {

inline constexpr std::uint32_t block_size = 128;

// Grapheme-cluster property byte per code point.
extern const std::uint16_t grapheme_stage1[0x110000 / block_size];
extern const std::uint8_t grapheme_stage2[];

// Simple case folding per code point; 0 means unchanged.
extern const std::uint16_t fold_simple_stage1[0x110000 / block_size];
extern const std::uint32_t fold_simple_stage2[];

// Full case folding of the Basic Multilingual Plane; record 0 means none.
struct FullFolding {
  std::uint16_t count;
  std::uint16_t code_points[3];
};
extern const std::uint8_t fold_full_stage1[0x10000 / block_size];
extern const std::uint8_t fold_full_stage2[];
extern const FullFolding fold_full_records[];

// Display-width ranges, sorted by start; code points in none have width 1.
struct WidthRange {
  std::uint32_t first;
  std::uint32_t last;
  std::uint8_t width_class;
};
extern const WidthRange width_ranges[];
extern const std::size_t width_range_count;

inline std::uint8_t grapheme_property(char32_t cp) noexcept {
  return grapheme_stage2[grapheme_stage1[cp / block_size] * block_size + cp % block_size];
}
inline char32_t simple_fold(char32_t cp) noexcept {
  const std::uint32_t folded = fold_simple_stage2[fold_simple_stage1[cp / block_size] * block_size + cp % block_size];
  return folded ? folded : cp;
}
inline const FullFolding* full_fold(char32_t cp) noexcept {
  if (cp >= 0x10000) return nullptr;
  const std::uint8_t record = fold_full_stage2[fold_full_stage1[cp / block_size] * block_size + cp % block_size];
  return record ? &fold_full_records[record] : nullptr;
}

}  // namespace radude::unicode_tables
