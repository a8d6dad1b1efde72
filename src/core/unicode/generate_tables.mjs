// Generates the Unicode tables of core (grapheme-cluster properties, case
// folding and code-point display widths) as two-stage lookups.
//
// usage: node generate_tables.mjs <unicode-15.1.0 package dir> <EastAsianWidth.txt> <output.cpp>
import { readFileSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';

const [unicodeDir, eastAsianWidthFile, output] = process.argv.slice(2);
const BLOCK = 128;
const CODE_POINTS = 0x110000;

async function load(path) {
  return (await import(pathToFileURL(join(unicodeDir, path)).href)).default;
}
async function codePoints(path) {
  return await load(join(path, 'code-points.mjs'));
}
async function ranges(path) {
  return await load(join(path, 'ranges.mjs'));
}

// Splits a per-code-point array into blocks and shares equal blocks.
function twoStage(values, blockCount) {
  const index = new Map();
  const blocks = [];
  const stage1 = [];
  for (let b = 0; b < blockCount; ++b) {
    const block = values.slice(b * BLOCK, (b + 1) * BLOCK);
    const key = block.join(',');
    if (!index.has(key)) {
      index.set(key, blocks.length);
      blocks.push(block);
    }
    stage1.push(index.get(key));
  }
  return { stage1, blocks };
}

function emitArray(type, name, values, perLine = 24) {
  let text = `const ${type} ${name}[${values.length}] = {\n`;
  for (let i = 0; i < values.length; i += perLine) text += '  ' + values.slice(i, i + perLine).join(',') + ',\n';
  return text + '};\n';
}

// Grapheme-cluster break property with Extended_Pictographic folded in (bits
// 0-5) and the Indic conjunct break value (bits 6-7).
const gcbValues = {
  Prepend: 1, CR: 2, LF: 3, Control: 4, Extend: 5, Regional_Indicator: 6, SpacingMark: 7,
  L: 8, V: 9, T: 10, LV: 11, LVT: 12, ZWJ: 13,
};
const grapheme = new Uint8Array(CODE_POINTS);
for (const cp of await codePoints('Binary_Property/Extended_Pictographic')) grapheme[cp] = 14;
for (const [name, value] of Object.entries(gcbValues))
  for (const range of await ranges(`Grapheme_Cluster_Break/${name}`))
    for (let cp = range.begin; cp < range.end; ++cp) grapheme[cp] = value;
const incbValues = { Linker: 1, Consonant: 2, Extend: 3 };
for (const [name, value] of Object.entries(incbValues))
  for (const cp of await codePoints(`Indic_Conjunct_Break/${name}`)) grapheme[cp] |= value << 6;
const graphemeTables = twoStage(Array.from(grapheme), CODE_POINTS / BLOCK);

// Simple case folding (status C and S) over all code points.
const simple = new Uint32Array(CODE_POINTS);
for (const status of ['C', 'S'])
  for (const [from, to] of await codePoints(`Case_Folding/${status}`)) simple[from] = to;
const simpleTables = twoStage(Array.from(simple), CODE_POINTS / BLOCK);

// Full case folding (status F) over the Basic Multilingual Plane; record 0 means none.
const fullRecords = [[0, 0, 0, 0]];
const fullIndex = new Uint8Array(0x10000);
for (const [from, to] of [...(await codePoints('Case_Folding/F'))].sort((a, b) => a[0] - b[0])) {
  if (from >= 0x10000 || to.length > 3 || to.some((cp) => cp >= 0x10000)) throw new Error(`unexpected full folding of ${from}`);
  fullIndex[from] = fullRecords.length;
  fullRecords.push([to.length, to[0] ?? 0, to[1] ?? 0, to[2] ?? 0]);
}
const fullTables = twoStage(Array.from(fullIndex), 0x10000 / BLOCK);

// Display width classes. Later assignments win.
const WIDTH_CLASS = { other: 0, control: 1, zero: 2, wide: 3, ambiguous: 4, private: 5, noncharacter: 6 };
const widthClass = new Uint8Array(CODE_POINTS);
const setRange = (begin, end, value) => { for (let cp = begin; cp <= end; ++cp) widthClass[cp] = value; };
for (const line of readFileSync(eastAsianWidthFile, 'utf8').split('\n')) {
  const m = /^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*(\w+)/.exec(line);
  if (!m) continue;
  const begin = parseInt(m[1], 16), end = parseInt(m[2] ?? m[1], 16);
  if (m[3] === 'W' || m[3] === 'F') setRange(begin, end, WIDTH_CLASS.wide);
  else if (m[3] === 'A') setRange(begin, end, WIDTH_CLASS.ambiguous);
}
setRange(0x20000, 0x2FFFD, WIDTH_CLASS.wide);
setRange(0x30000, 0x3FFFD, WIDTH_CLASS.wide);
// Emoji shown as emoji by default are wide; a lone regional indicator is not
// (a flag is one cluster of two of them and takes the width of one).
for (const cp of await codePoints('Binary_Property/Emoji_Presentation'))
  if (cp < 0x1F1E6 || cp > 0x1F1FF) widthClass[cp] = WIDTH_CLASS.wide;
for (const category of ['Nonspacing_Mark', 'Enclosing_Mark'])
  for (const range of await ranges(`General_Category/${category}`)) setRange(range.begin, range.end - 1, WIDTH_CLASS.zero);
setRange(0xFE00, 0xFE0F, WIDTH_CLASS.zero);
for (const category of ['Control', 'Format', 'Surrogate', 'Line_Separator', 'Paragraph_Separator'])
  for (const range of await ranges(`General_Category/${category}`)) setRange(range.begin, range.end - 1, WIDTH_CLASS.control);
for (const range of await ranges('General_Category/Private_Use')) setRange(range.begin, range.end - 1, WIDTH_CLASS.private);
for (const cp of await codePoints('Binary_Property/Noncharacter_Code_Point')) widthClass[cp] = WIDTH_CLASS.noncharacter;
const widthRanges = [];
for (let cp = 0; cp < CODE_POINTS; ) {
  const value = widthClass[cp];
  let end = cp;
  while (end + 1 < CODE_POINTS && widthClass[end + 1] === value) ++end;
  if (value !== WIDTH_CLASS.other) widthRanges.push([cp, end, value]);
  cp = end + 1;
}

let text = `// Generated by generate_tables.mjs from Unicode 15.1 data; do not edit.
#include "unicode/unicode_tables.hpp"

namespace radude::unicode_tables {

`;
text += emitArray('std::uint16_t', 'grapheme_stage1', graphemeTables.stage1);
text += emitArray('std::uint8_t', 'grapheme_stage2', graphemeTables.blocks.flat(), 32);
text += emitArray('std::uint16_t', 'fold_simple_stage1', simpleTables.stage1);
text += emitArray('std::uint32_t', 'fold_simple_stage2', simpleTables.blocks.flat(), 16);
text += emitArray('std::uint8_t', 'fold_full_stage1', fullTables.stage1);
text += emitArray('std::uint8_t', 'fold_full_stage2', fullTables.blocks.flat(), 32);
text += `const FullFolding fold_full_records[${fullRecords.length}] = {\n`;
for (const r of fullRecords) text += `  {${r.join(', ')}},\n`;
text += '};\n';
text += `const WidthRange width_ranges[${widthRanges.length}] = {\n`;
for (const [b, e, c] of widthRanges) text += `  {0x${b.toString(16)}, 0x${e.toString(16)}, ${c}},\n`;
text += '};\n';
text += `const std::size_t width_range_count = ${widthRanges.length};\n`;
text += '\n}  // namespace radude::unicode_tables\n';
writeFileSync(output, text);
