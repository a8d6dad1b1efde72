#include "radude/sysml.parser/comment_lines.hpp"

#include <radude/core/text.hpp>

namespace radude::sysml {
namespace {

bool is_blank(char c) noexcept {
    return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v';
}

bool all_blank(std::string_view s) noexcept {
    for (char c : s)
        if (!is_blank(c)) return false;
    return true;
}

/// The leading blanks of a line, stopping at its line feed.
std::string_view indentation(std::string_view s) noexcept {
    std::size_t i = 0;
    while (i < s.size() && s[i] != '\n' && is_blank(s[i])) ++i;
    return s.substr(0, i);
}

std::string_view first_line(std::string_view s) noexcept { return s.substr(0, s.find('\n')); }

}  // namespace

CommentLines CommentLines::begin(std::string_view text, Mode mode) {
    CommentLines lines;
    lines.mode_ = mode;
    std::string_view rest = trim(text);
    if (rest.starts_with('/')) {
        rest.remove_prefix(1);
        if (rest.starts_with('/')) rest.remove_prefix(1);
    }
    if (rest.size() >= 2 && rest.ends_with("*/")) {
        rest.remove_suffix(2);
        if (mode == Mode::Block) rest = trim_right(rest);
    }
    if (mode == Mode::Note) {
        lines.prefix_ = Prefix::FirstNoteLine;
    } else {
        lines.prefix_ = Prefix::Compute;
        for (auto lf = rest.find('\n'); lf != std::string_view::npos; lf = rest.find('\n')) {
            const auto line = trim(rest.substr(0, lf));
            if (!line.empty() && line != "*") break;
            rest.remove_prefix(lf + 1);
        }
    }
    if (!rest.empty() && rest.find('\n') == std::string_view::npos) {
        rest = trim(rest);
        if (rest.starts_with('*')) rest = trim_left(rest.substr(1));
    }
    lines.rest_ = rest;
    lines.next_ = 0;
    lines.advance();
    return lines;
}

void CommentLines::compute_prefix() {
    std::optional<std::string_view> common;
    std::string_view scan = rest_;
    while (true) {
        const auto line = first_line(scan);
        if (!all_blank(line)) {
            const auto indent = indentation(line);
            if (mode_ == Mode::Block && line.size() > indent.size() && line[indent.size()] == '*') break;
            if (!common) {
                common = indent;
            } else {
                std::size_t n = 0;
                while (n < common->size() && n < indent.size() && (*common)[n] == indent[n]) ++n;
                common = common->substr(0, n);
            }
        }
        if (line.size() == scan.size()) break;
        scan.remove_prefix(line.size() + 1);
    }
    literal_ = common.value_or(std::string_view());
    prefix_ = Prefix::Literal;
}

void CommentLines::advance() {
    if (!next_ || *next_ >= rest_.size()) {
        rest_ = {};
        next_.reset();
        line_length_ = 0;
        return;
    }
    rest_.remove_prefix(*next_);
    const auto indent = indentation(rest_);
    const bool has_text = rest_.size() > indent.size() && rest_[indent.size()] != '\n';
    const bool star_check = mode_ == Mode::Block || prefix_ == Prefix::FirstNoteLine;
    if (star_check && has_text && rest_[indent.size()] == '*') {
        rest_.remove_prefix(indent.size() + 1);
        if (rest_.starts_with(' ')) rest_.remove_prefix(1);
        prefix_ = Prefix::Compute;
    } else {
        // The first line of a note keeps its indentation; the lines after it
        // share one that is worked out from them.
        if (prefix_ == Prefix::FirstNoteLine) {
            prefix_ = Prefix::Compute;
        } else {
            if (prefix_ == Prefix::Compute) compute_prefix();
            if (rest_.starts_with(literal_)) rest_.remove_prefix(literal_.size());
        }
    }
    const auto lf = rest_.find('\n');
    std::string_view line = rest_.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    next_ = lf == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(lf + 1);
    if (all_blank(line)) {
        if (!next_) {
            rest_ = {};
            line_length_ = 0;
            return;
        }
        line_length_ = 0;
        return;
    }
    line_length_ = line.size();
}

std::string CommentLines::join(std::string_view text, Mode mode) {
    std::string out;
    bool first = true;
    for (auto lines = begin(text, mode); !lines.ended(); lines.advance()) {
        if (!first) out.push_back('\n');
        first = false;
        out.append(lines.line());
    }
    return out;
}

std::string comment_body(std::string_view text) {
    std::string joined = CommentLines::join(text, CommentLines::Mode::Block);
    std::string_view body = trim_right(joined);
    if (body.find('\n') == std::string_view::npos) body = trim_left(body);
    return std::string(body);
}

NormalisedNote normalise_note(std::string_view text, bool multi_line, bool own_line) {
    NormalisedNote note;
    if (multi_line) {
        std::string_view view = text;
        if (text.size() > 2 && text.starts_with("//*")) view = text.substr(3);
        note.documentation = trim_left(view).starts_with('*');
        if (note.documentation) {
            const std::string joined =
                CommentLines::join(text.substr(std::min<std::size_t>(3, text.size())), CommentLines::Mode::Block);
            std::string_view body = trim_right(joined);
            if (body.find('\n') == std::string_view::npos) body = trim_left(body);
            note.text.reserve(body.size() + 1);
            note.text.push_back('\n');
            note.text.append(body.data(), body.size());
        } else {
            note.text = CommentLines::join(text, CommentLines::Mode::Note);
        }
        return note;
    }
    std::string_view view = text;
    if (text.size() > 1 && text.starts_with("//")) view.remove_prefix(2);
    if (own_line) {
        if (view.starts_with(' ')) view.remove_prefix(1);
    } else {
        view = trim(view);
    }
    note.text = std::string(view);
    return note;
}

}  // namespace radude::sysml
