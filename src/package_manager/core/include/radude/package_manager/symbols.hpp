#pragma once
// Symbol extraction: the names a SysML or KerML source file declares at its
// top level, for the symbol index of `.meta.json`. A light scan, not a parse:
// the text is lexed, cut into top-level statements (everything inside braces
// is dropped) and each statement is read with a keyword table that gives
// each reserved word or operator a class 0 to 3 telling the scanner what to
// do with it. Tables are built afresh on every call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/symbol_lexer.hpp"

namespace pelmar_core::symbols {

using SymbolKeywordTable = std::unordered_map<std::string, std::uint8_t>;

SymbolKeywordTable kerml_keyword_table();
SymbolKeywordTable sysml_keyword_table();

enum class Language { KerML, SysML };
// From a file name's extension ("sysml", "kerml", any ASCII case).
std::optional<Language> language_of(std::string_view file_name);

// What a keyword does to the scan of its statement.
enum class KeywordClass : std::uint8_t {
    Skip = 0,                    // ignored
    References = 1,              // followed by a list of references, skipped
    MultiplicityReferences = 2,  // an optional `[...]`, then references, skipped
    EndOfDeclaration = 3,        // the rest of the statement is not read
};

struct SpannedToken {
    std::string text;
    lex::Token kind;
    std::size_t start, end;
};
using Statement = std::vector<SpannedToken>;

// Failures are `PmError`s of kind "SymbolExtractionError::Parse" (fields
// line, byte, context, message), "SymbolExtractionError::Syntax",
// "SymbolExtractionError::MissingBodyDelimiter" or
// "SymbolExtractionError::TokenRange"; they have no cause.

// The top-level statements of a text: split at `;`, `{`, `}` and after
// comments, those inside braces dropped.
std::vector<Statement> split_statements(std::string_view text);
// The short name and name each statement declares, in source order.
std::vector<std::string> top_level_symbols(std::string_view text, std::vector<Statement> statements, const SymbolKeywordTable& table);

std::vector<std::string> extract_kerml_symbols(std::string_view text);
std::vector<std::string> extract_sysml_symbols(std::string_view text);
std::vector<std::string> extract_symbols(Language language, std::string_view text);

// Indexing one project file: the names of `text` read by the language of
// `path`'s extension. Errors: "SymbolIndexError::UnknownFormat" and
// "SymbolIndexError::Extract" ("failed to extract symbol names from `{}`: {}").
std::vector<std::string> index_file_symbols(const std::string& path, std::string_view text,
                                            std::optional<Language> forced = std::nullopt);

}  // namespace pelmar_core::symbols
