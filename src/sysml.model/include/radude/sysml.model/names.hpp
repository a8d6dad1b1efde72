#pragma once
// How names and string values are written into and read back from the
// textual notation: identifiers, quoting, escapes and unescaping.

#include <radude/core/string_id.hpp>

#include <boost/unordered/unordered_flat_set.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace radude::sysml {

/// A set of reserved words; a name in it must be quoted.
using KeywordSet = boost::unordered_flat_set<std::string_view>;

/// Builds a keyword set from a list of words (the views must outlive the set).
KeywordSet make_keyword_set(std::span<const std::string_view> words);

/// The keywords of the SysML and the KerML grammar, read from each grammar's
/// keyword tokens once per process on first use (thread-safe) and kept
/// until exit.
const KeywordSet& sysml_keywords();
const KeywordSet& kerml_keywords();
/// The keywords of a language by its document language name: "kerml" for
/// KerML, SysML for any other name.
const KeywordSet& keywords_of(std::string_view language);

/// Which characters `write_escaped` escapes.
enum class EscapeMode : std::uint8_t {
    /// Names in single quotes: ' \b \f \t \n \\ \r.
    Name = 0,
    /// String literals in double quotes: " \b \f \t \n \\ \r.
    String = 1,
    /// Double-quoted text keeping its line breaks: " \b \f \t \\.
    KeepLineBreaks = 2,
};

/// A non-empty ASCII run of letters, digits and '_' not starting with a digit.
bool is_identifier(std::string_view text) noexcept;
/// True when the name is empty, is no identifier, or is a keyword.
bool needs_quotes(std::string_view name, const KeywordSet& keywords);
/// The same against the SysML, respectively the KerML keywords.
bool needs_quotes_sysml(std::string_view name);
bool needs_quotes_kerml(std::string_view name);

/// Writes an identifier as it is, any other name in single quotes with the
/// name escapes inside. Keywords are not tested here (see `needs_quotes`).
void write_name(std::string& out, std::string_view name);
/// Writes the name quoted when `needs_quotes` says so.
void write_name(std::string& out, std::string_view name, const KeywordSet& keywords);
/// Copies the text, replacing each character of the mode's set by its escape.
void write_escaped(std::string& out, std::string_view text, EscapeMode mode);

struct EscapeFound {
    std::size_t position;
    std::string_view escape;
    friend bool operator==(const EscapeFound&, const EscapeFound&) = default;
};
/// The first character of the text that the mode escapes, with its escape.
std::optional<EscapeFound> find_escape(std::string_view text, EscapeMode mode) noexcept;

/// Called with the offset of an invalid escape's backslash and the text from
/// the escaped character on.
using InvalidEscapeReport = std::function<void(std::size_t position, std::string_view rest)>;

/// Copies the text with every valid escape replaced by its character; an
/// invalid escape is reported and copied unchanged; a trailing backslash is
/// copied without a report.
void unescape(std::string& out, std::string_view text, const InvalidEscapeReport& report = {});

struct UnescapeFound {
    std::size_t position;
    char character;
    friend bool operator==(const UnescapeFound&, const UnescapeFound&) = default;
};
/// The first valid escape of the text and the character it stands for;
/// invalid escapes met on the way are reported and skipped.
std::optional<UnescapeFound> find_unescape(std::string_view text, const InvalidEscapeReport& report = {});

}  // namespace radude::sysml

