#include "radude/package_manager/symbols.hpp"

#include <fmt/format.h>

#include <cctype>
#include <utility>
#include <vector>

namespace pelmar_core::symbols {

namespace {
SymbolKeywordTable build(const std::vector<std::pair<const char*, std::uint8_t>>& entries) {
    SymbolKeywordTable table;
    table.reserve(entries.size());
    for (auto& [word, cls] : entries) table[word] = cls;  // later entries win
    return table;
}
}  // namespace

SymbolKeywordTable kerml_keyword_table() {
    return build({{"public", 0}, {"protected", 0}, {"private", 0}, {"standard", 0}, {"library", 0}, {"package", 0}});
}

SymbolKeywordTable sysml_keyword_table() {
    std::vector<std::pair<const char*, std::uint8_t>> entries;
    for (const char* word : {"abstract", "public", "protected", "private", "in", "out", "inout", "ref", "readonly", "do", "entry", "exit",
                             "enum", "standard", "nonunique", "ordered", "library", "package", "doc", "attribute", "alias", "def",
                             "metadata", "item", "part", "port", "calc", "occurrence", "event", "requirement", "action", "return", "enum",
                             "constraint", "assert", "flow", "subject", "derived", "view", "viewpoint", "concern", "verification",
                             "objective", "analysis", "allocation", "use", "case", "connection", "state", "rendering", "interface",
                             "succession", "transition", "message", "binding", "result", "require", "defined"})
        entries.emplace_back(word, 0);
    for (const char* word : {":", "by", ":>", "subsets", "specializes", ":>>", "redefines", "end", "accept", "via"}) entries.emplace_back(word, 1);
    for (const char* word : {"connect", "to", "first", "then", "satisfy"}) entries.emplace_back(word, 2);
    for (const char* word : {"import", "for", "default", ":=", "bind", "assign", "then"}) entries.emplace_back(word, 3);
    return build(entries);
}

std::optional<Language> language_of(std::string_view file_name) {
    // The extension of the last path component, when that is a name whose
    // last dot is not its first character.
    if (auto slash = file_name.rfind('/'); slash != std::string_view::npos) file_name = file_name.substr(slash + 1);
    if (file_name.empty() || file_name == "." || file_name == "..") return std::nullopt;
    auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    std::string ext(file_name.substr(dot + 1));
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "sysml") return Language::SysML;
    if (ext == "kerml") return Language::KerML;
    return std::nullopt;
}

std::vector<std::string> extract_kerml_symbols(std::string_view text) {
    auto statements = split_statements(text);
    return top_level_symbols(text, std::move(statements), kerml_keyword_table());
}

std::vector<std::string> extract_sysml_symbols(std::string_view text) {
    auto statements = split_statements(text);
    return top_level_symbols(text, std::move(statements), sysml_keyword_table());
}

std::vector<std::string> extract_symbols(Language language, std::string_view text) {
    return language == Language::SysML ? extract_sysml_symbols(text) : extract_kerml_symbols(text);
}

std::vector<std::string> index_file_symbols(const std::string& path, std::string_view text, std::optional<Language> forced) {
    auto language = forced ? forced : language_of(path);
    if (!language)
        throw PmError("SymbolIndexError::UnknownFormat",
                      fmt::format("unknown file format of `{}`, only SysML v2 (.sysml) and KerML (.kerml) files are supported", path));
    try {
        return extract_symbols(*language, text);
    } catch (const PmError& e) {
        // The extraction error has no cause; its text becomes part of this one.
        throw PmError("SymbolIndexError::Extract", fmt::format("failed to extract symbol names from `{}`: {}", path, e.what()));
    }
}

}  // namespace pelmar_core::symbols
