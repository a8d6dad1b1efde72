#pragma once
// The lines of a comment body or note without their decoration: the
// delimiters, a leading "*" on each line and the indentation the lines
// share. The range refers to the text and copies nothing.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace radude::sysml {

class CommentLines {
public:
    /// Block mode serves comment bodies and documentation notes (every line
    /// may carry a "*"); note mode serves plain multi-line notes (only the
    /// first line may).
    enum class Mode : unsigned char { Block, Note };

    static CommentLines begin(std::string_view text, Mode mode);

    [[nodiscard]] bool ended() const noexcept { return rest_.empty() && !next_; }
    [[nodiscard]] std::string_view line() const noexcept { return rest_.substr(0, line_length_); }
    void advance();

    /// Every line, joined with line feeds.
    static std::string join(std::string_view text, Mode mode);

private:
    enum class Prefix : unsigned char { Literal, Compute, FirstNoteLine };

    void compute_prefix();

    std::string_view rest_;
    std::string_view literal_;
    Prefix prefix_ = Prefix::Compute;
    std::optional<std::size_t> next_;
    std::size_t line_length_ = 0;
    Mode mode_ = Mode::Block;
};

/// The text of a comment body (a block comment with its delimiters): its
/// lines joined by line feeds, trailing blanks removed, and leading ones too
/// when it is a single line.
std::string comment_body(std::string_view text);

/// What a note keeps of its text, and whether it is a documentation note
/// (a multi-line note opened with "//**").
struct NormalisedNote {
    std::string text;
    bool documentation = false;
};
/// Multi-line notes lose their markers and decoration; single-line notes
/// their slashes and blanks (one leading blank only when the note stands on
/// a line of its own).
NormalisedNote normalise_note(std::string_view text, bool multi_line, bool own_line);

}  // namespace radude::sysml
