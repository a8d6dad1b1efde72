#include "radude/basic_parser/diagnostic.hpp"

#include "radude/basic_parser/document.hpp"
#include "radude/basic_parser/document_graph.hpp"

#include <radude/core/contracts.hpp>
#include <radude/core/text.hpp>
#include <radude/core/unicode.hpp>

#include <fmt/color.h>

#include <algorithm>
#include <array>

namespace radude {

std::string_view severity_name(DiagnosticSeverity severity) noexcept {
    constexpr std::array<std::string_view, 4> kNames{"error", "warning", "information", "hint"};
    const auto v = static_cast<unsigned>(severity);
    return v >= 1 && v <= 4 ? kNames[v - 1] : std::string_view("unknown");
}

std::string_view Diagnostic::code_text() const noexcept {
    if (const auto* text = std::get_if<std::string_view>(&code)) return *text;
    if (const auto* id = std::get_if<StringID>(&code)) return id->view();
    return {};
}

bool operator==(const DiagnosticRelatedInformation& a, const DiagnosticRelatedInformation& b) noexcept {
    return a.uri == b.uri && a.segment == b.segment && a.depth == b.depth && a.mutual == b.mutual &&
           a.related_document == b.related_document;
}

bool operator==(const Diagnostic& a, const Diagnostic& b) noexcept {
    return a.segment == b.segment && a.code == b.code && a.message == b.message && a.severity == b.severity &&
           a.source == b.source && a.code_description == b.code_description && a.tags == b.tags &&
           a.related_information == b.related_information;
}

DocumentSegment resolve_segment(const SegmentSource& source) {
    struct Visitor {
        DocumentSegment operator()(const DocumentSegment& s) const { return s; }
        DocumentSegment operator()(const BasicAstNode* n) const { return DocumentSegment::from_node(*n); }
        DocumentSegment operator()(const NodeFieldSegment& f) const {
            return DocumentSegment::from_node_field(*f.node, f.field, f.index);
        }
        DocumentSegment operator()(const NodeSymbolSegment& s) const {
            return DocumentSegment::from_node_symbol(*s.node, s.symbol, s.index);
        }
    };
    return std::visit(Visitor{}, source);
}

Diagnostic make_diagnostic(DiagnosticArgs&& args, fmt::string_view format, fmt::format_args arguments) {
    Diagnostic d;
    d.segment = resolve_segment(args.segment);
    if (auto* text = std::get_if<std::string_view>(&args.code)) {
        d.code = *text;
    } else if (auto* id = std::get_if<StringID>(&args.code)) {
        d.code = std::move(*id);
    }
    d.message = fmt::vformat(format, arguments);
    d.severity = args.severity;
    d.tags.bits = args.tags.bits & 3;
    if (args.code_description) d.code_description = std::move(args.code_description);
    if (args.source) d.source = std::move(args.source);
    d.related_information = std::move(args.related_information);
    args.related_information.clear();
    d.code_description_provider = std::move(args.code_description_provider);
    args.code_description_provider = nullptr;
    return d;
}

DiagnosticReporter collecting_reporter(std::vector<Diagnostic>& out) {
    return [&out](const DiagnosticContext&, DiagnosticArgs&& args, fmt::string_view format, fmt::format_args a) {
        out.push_back(make_diagnostic(std::move(args), format, a));
    };
}

DiagnosticReporter stdout_reporter() {
    return [](const DiagnosticContext& context, DiagnosticArgs&& args, fmt::string_view format, fmt::format_args a) {
        static const DiagnosticFormatOptions options{0, 4, '^', false, TreeDrawing::No, 0};
        auto d = make_diagnostic(std::move(args), format, a);
        fmt::memory_buffer buf;
        format_item(buf, d.segment, d.severity, d.code_text(), d.message, context.source, context.filename, options);
        fmt::print(stdout, "{}\n", std::string_view(buf.data(), buf.size()));
    };
}

bool diagnostics_passed(std::span<const Diagnostic> diagnostics, bool warnings_as_errors) noexcept {
    const auto floor = warnings_as_errors ? 2u : 1u;
    return std::all_of(diagnostics.begin(), diagnostics.end(),
                       [&](const Diagnostic& d) { return static_cast<unsigned>(d.severity) > floor; });
}

bool DiagnosticResults::passed(bool warnings_as_errors) const noexcept {
    return diagnostics_passed(parser, warnings_as_errors) && diagnostics_passed(sema, warnings_as_errors) &&
           diagnostics_passed(validation, warnings_as_errors);
}

// ---------------------------------------------------------------- rendering

namespace {

struct Glyphs {
    std::string_view vertical, horizontal, tee, corner;
};

Glyphs glyphs_of(TreeDrawing drawing) {
    switch (drawing) {
    case TreeDrawing::Ascii: return {"|", "-", "+", "\\"};
    case TreeDrawing::Unicode: return {"\u2502", "\u2500", "\u251c", "\u2514"};
    default: return {" ", " ", " ", " "};
    }
}

fmt::rgb colour_of(std::optional<DiagnosticSeverity> severity) {
    if (!severity) return fmt::rgb(255, 255, 255);
    switch (*severity) {
    case DiagnosticSeverity::Error: return fmt::rgb(220, 80, 80);
    case DiagnosticSeverity::Warning: return fmt::rgb(204, 204, 57);
    case DiagnosticSeverity::Hint: return fmt::rgb(36, 161, 217);
    default: return fmt::rgb(255, 255, 255);
    }
}

class ItemWriter {
public:
    ItemWriter(fmt::memory_buffer& out, const DiagnosticFormatOptions& options)
        : out_(out), options_(options), glyphs_(glyphs_of(options.draw_tree)) {}

    void text(std::string_view s) { out_.append(s); }
    void repeat(std::string_view s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) out_.append(s);
    }
    void styled(std::string_view s, fmt::rgb colour) {
        if (options_.colours) {
            fmt::format_to(std::back_inserter(out_), "{}", fmt::styled(s, fmt::fg(colour)));
        } else {
            out_.append(s);
        }
    }

    bool bit(unsigned level) const {
        RADUDE_PRECONDITION(level <= 32, "invalid bitset position");
        return level < 32 && (options_.branch_mask >> level & 1);
    }

    void level_cell(unsigned level) {
        const auto ts = options_.tab_size;
        if (bit(level)) {
            if (ts == 0) return;
            text(glyphs_.vertical);
            repeat(" ", ts >= 2 ? ts - 2 : 0);
            text(" ");
        } else {
            repeat(" ", ts);
        }
    }

    void header_prefix() {
        const unsigned depth = options_.indent;
        if (depth == 0) return;
        for (unsigned i = 0; i + 1 < depth; ++i) level_cell(i);
        const auto tab_size = options_.tab_size;
        if (tab_size == 0) return;
        text(bit(depth - 1) ? glyphs_.tee : glyphs_.corner);
        repeat(glyphs_.horizontal, tab_size >= 2 ? tab_size - 2 : 0);
        text(" ");
    }

    void snippet_prefix() {
        const unsigned depth = options_.indent;
        for (unsigned i = 0; i < depth; ++i) level_cell(i);
        level_cell(depth);
    }

private:
    fmt::memory_buffer& out_;
    const DiagnosticFormatOptions& options_;
    Glyphs glyphs_;
};

bool is_space(char c) noexcept { return c == ' ' || c == '\f' || c == '\n' || c == '\r' || c == '\t' || c == '\v'; }

/// Length in bytes of the UTF-8 character at `p` and its display width.
std::pair<std::size_t, unsigned> next_char(const char* p, const char* end) noexcept {
    const char* it = p;
    const char32_t cp = detail::decode_utf8(it, end);
    const auto len = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - p, 1));
    if (cp == 0x200D || cp == 0xFE0F || cp == 0x1F6E1) return {len, 2};
    if (cp >= 0x20 && cp <= 0x7E) return {len, 1};
    return {len, code_point_width(cp)};
}

std::size_t digits(std::uint64_t v) noexcept {
    std::size_t n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

} // namespace

void format_item(fmt::memory_buffer& out, const DocumentSegment& segment, std::optional<DiagnosticSeverity> severity,
                 std::string_view code, std::string_view message, std::string_view source,
                 std::string_view file_name, const DiagnosticFormatOptions& options) {
    ItemWriter writer(out, options);
    writer.header_prefix();
    fmt::format_to(std::back_inserter(out), "{}:{}:{}: ", file_name.empty() ? "<source>" : file_name,
                   segment.range.start.line + 1, segment.range.start.character + 1);
    writer.styled(severity ? severity_name(*severity) : std::string_view("note"), colour_of(severity));
    if (!code.empty()) fmt::format_to(std::back_inserter(out), " ({})", code);
    fmt::format_to(std::back_inserter(out), ": {}", message);

    const std::size_t source_size = source.size();
    if (source_size == 0) return;
    const std::size_t segment_start = std::min(segment.offset, segment.end);
    const std::size_t segment_end = std::max(segment.offset, segment.end);
    if (segment_start >= source_size || segment_end > source_size) {
        writer.text(" (");
        writer.styled("no source underlining available since segment is out of bounds",
                      colour_of(DiagnosticSeverity::Error));
        writer.text(")");
        return;
    }
    const auto first_line = std::min(segment.range.start.line, segment.range.end.line);
    const auto last_line = std::max(segment.range.start.line, segment.range.end.line);
    const std::size_t width = digits(last_line + 1);

    std::size_t line_start = 0;
    if (auto br = source.substr(0, segment_start).find_last_of("\r\n"); br != std::string_view::npos)
        line_start = br + 1;
    const auto colour = colour_of(severity);
    for (auto line_number = first_line; line_number <= last_line; ++line_number) {
        std::size_t line_end = source.find_first_of("\r\n", line_start);
        if (line_end == std::string_view::npos) line_end = source_size;
        const auto line_text = source.substr(line_start, line_end - line_start);
        std::size_t mark_start = std::max(segment_start, line_start);
        std::size_t mark_end = std::min(segment_end, line_end);
        while (mark_end > mark_start && is_space(source[mark_end - 1])) --mark_end;

        out.push_back('\n');
        writer.snippet_prefix();
        fmt::format_to(std::back_inserter(out), "{:>{}d} |", line_number + 1, width);
        const bool blank = std::all_of(line_text.begin(), line_text.end(), is_space);
        if (!blank) {
            out.push_back(' ');
            writer.text(line_text);
        }
        const bool marked =
            mark_start < mark_end &&
            std::any_of(source.begin() + mark_start, source.begin() + mark_end, [](char c) { return !is_space(c); });
        if (!blank && marked) {
            out.push_back('\n');
            writer.snippet_prefix();
            writer.repeat(" ", width);
            writer.text(" | ");
            // Lead-in: whitespace kept (tabs stay tabs), other characters as
            // wide as they show.
            for (std::size_t p = line_start; p < mark_start && p < line_end;) {
                if (is_space(source[p])) {
                    out.push_back(source[p]);
                    ++p;
                    continue;
                }
                auto [len, cols] = next_char(source.data() + p, source.data() + line_end);
                writer.repeat(" ", cols);
                p += len;
            }
            fmt::memory_buffer marks;
            bool any = false;
            std::string_view mark(&options.underline, 1);
            for (std::size_t p = mark_start; p < mark_end;) {
                const char ch = source[p];
                if (static_cast<unsigned char>(ch) < 0x80) {
                    if (is_space(ch) && !any) {
                        marks.push_back(ch);
                    } else if (ch == '\t') {
                        for (unsigned i = 0; i < options.tab_size; ++i) marks.append(mark);
                    } else {
                        marks.append(mark);
                        any = true;
                    }
                    ++p;
                    continue;
                }
                auto [len, cols] = next_char(source.data() + p, source.data() + mark_end);
                for (unsigned i = 0; i < cols; ++i) marks.append(mark);
                any = any || cols > 0;
                p += len;
            }
            if (!any) marks.append(mark);
            writer.styled(std::string_view(marks.data(), marks.size()), colour);
        }
        if (line_end >= segment_end) break;
        std::size_t next = line_end + 1;
        if (source[line_end] == '\r' && next < source_size && source[next] == '\n') ++next;
        if (next >= source_size) break;
        line_start = next;
    }
}

void format_diagnostics(fmt::memory_buffer& out, std::span<const Diagnostic> diagnostics,
                        const DiagnosticContext& context, const DiagnosticFormatOptions& options) {
    for (const auto& diagnostic : diagnostics) {
        DiagnosticFormatOptions item = options;
        const auto own = 1u << options.indent;
        item.branch_mask =
            diagnostic.related_information.empty() ? (item.branch_mask & ~own) : (item.branch_mask | own);
        format_item(out, diagnostic.segment, diagnostic.severity, diagnostic.code_text(), diagnostic.message,
                    context.source, context.filename, item);
        out.push_back('\n');

        const auto& related = diagnostic.related_information;
        for (std::size_t i = 0; i < related.size(); ++i) {
            const auto& entry = related[i];
            const std::string file_name = entry.uri.path();
            const unsigned depth = entry.depth + options.indent + 1u;
            bool sibling = false;
            for (std::size_t j = i + 1; j < related.size(); ++j) {
                if (related[j].depth < entry.depth) break;
                if (related[j].depth == entry.depth) {
                    sibling = true;
                    break;
                }
            }
            const bool children = i + 1 < related.size() && related[i + 1].depth == entry.depth + 1;
            auto set_bit = [&](unsigned level, bool on) {
                if (level >= 32) return;
                item.branch_mask = on ? (item.branch_mask | 1u << level) : (item.branch_mask & ~(1u << level));
            };
            set_bit(depth - 1, sibling);
            set_bit(depth, children);
            DiagnosticFormatOptions note = item;
            note.indent = static_cast<std::uint8_t>(depth);
            bool rendered = false;
            auto render = [&](std::string_view source) {
                rendered = true;
                format_item(out, entry.segment, std::nullopt, {}, entry.message, source, file_name, note);
            };
            if (context.related_sources) context.related_sources(entry, file_name, render);
            if (!rendered) format_item(out, entry.segment, std::nullopt, {}, entry.message, {}, file_name, note);
            out.push_back('\n');
        }
    }
}

std::string format_diagnostics(std::span<const Diagnostic> diagnostics, const DiagnosticContext& context,
                               const DiagnosticFormatOptions& options) {
    fmt::memory_buffer buf;
    format_diagnostics(buf, diagnostics, context, options);
    return fmt::to_string(buf);
}

void print_diagnostics(std::FILE* out, std::span<const Diagnostic> diagnostics, const DiagnosticContext& context,
                       const DiagnosticFormatOptions& options) {
    fmt::memory_buffer buf;
    format_diagnostics(buf, diagnostics, context, options);
    fmt::print(out, "{}", std::string_view(buf.data(), buf.size()));
}

void print_document_diagnostics(fmt::memory_buffer& out, const BasicDocument& document,
                                std::span<const Diagnostic> diagnostics, const RelatedSources& related_sources,
                                const DiagnosticFormatOptions& options) {
    if (diagnostics.empty()) return;
    const std::string file_name = document.url().path();
    const shared_text_document_t text = document.text_document();
    if (!text) {
        format_diagnostics(out, diagnostics, DiagnosticContext{{}, file_name, related_sources}, options);
        return;
    }
    const auto guard = text->lock_shared();
    format_diagnostics(out, diagnostics, DiagnosticContext{guard->text(), file_name, related_sources}, options);
}

void print_document_diagnostics(std::FILE* out, const BasicDocument& document, std::span<const Diagnostic> diagnostics,
                                const RelatedSources& related_sources, const DiagnosticFormatOptions& options) {
    fmt::memory_buffer buf;
    print_document_diagnostics(buf, document, diagnostics, related_sources, options);
    fmt::print(out, "{}", std::string_view(buf.data(), buf.size()));
}

void add_related_document_links(const DocumentGraph& graph, const BasicDocument& reporting,
                                std::span<const DiagnosticRelatedInformation> related) {
    for (const auto& r : related) {
        if (!r.related_document) continue;
        graph.add_link(DocumentHandle(*r.related_document), DocumentHandle(reporting), r.mutual != 0);
    }
}

} // namespace radude
