#pragma once
// The keyword tables of symbol extraction: each reserved word or operator of
// KerML and SysML has a class 0 to 3 that tells the top-level symbol scanner
// what to do with it. Built afresh on every call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pelmar_core::symbols {

using SymbolKeywordTable = std::unordered_map<std::string, std::uint8_t>;

SymbolKeywordTable kerml_keyword_table();
SymbolKeywordTable sysml_keyword_table();

enum class Language { KerML, SysML };
// From a file name's extension ("sysml", "kerml", any ASCII case).
std::optional<Language> language_of(std::string_view file_name);

}  // namespace pelmar_core::symbols
