#include "radude/basic_parser/diagnostic.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>

namespace radude {
namespace {

DocumentSegment segment(std::uint64_t l0, std::uint64_t c0, std::uint64_t l1, std::uint64_t c1, std::uint64_t off,
                        std::uint64_t end) {
    return {{{l0, c0}, {l1, c1}}, off, end};
}

std::string item(const DocumentSegment& seg, std::optional<DiagnosticSeverity> severity, std::string_view code,
                 std::string_view source, std::string_view file = "m.sysml", DiagnosticFormatOptions options = {}) {
    fmt::memory_buffer buf;
    format_item(buf, seg, severity, code, "msg", source, file, options);
    return fmt::to_string(buf);
}

TEST(DiagnosticText, Headers) {
    const auto at = segment(2, 4, 2, 5, 0, 0);
    struct Case {
        std::optional<DiagnosticSeverity> severity;
        std::string_view code, file, expected;
    };
    const Case cases[] = {
        {DiagnosticSeverity::Error, "syntax-error", "m.sysml", "m.sysml:3:5: error (syntax-error): msg"},
        {DiagnosticSeverity::Warning, "", "m.sysml", "m.sysml:3:5: warning: msg"},
        {DiagnosticSeverity::Hint, "", "", "<source>:3:5: hint: msg"},
        {static_cast<DiagnosticSeverity>(0), "", "m.sysml", "m.sysml:3:5: unknown: msg"},
        {std::nullopt, "", "m.sysml", "m.sysml:3:5: note: msg"},
    };
    for (const auto& c : cases) EXPECT_EQ(item(at, c.severity, c.code, "", c.file), c.expected);
}

TEST(DiagnosticText, ExcerptAndUnderline) {
    // The highlight is "1" in "x = 1;"; the text before it becomes spaces.
    EXPECT_EQ(item(segment(0, 4, 0, 5, 4, 5), DiagnosticSeverity::Error, "", "x = 1;\n"),
              "m.sysml:1:5: error: msg\n"
              "    1 | x = 1;\n"
              "      |     ^");
    // Tabs before the highlight stay tabs; a multi-byte character is as wide
    // as it shows; trailing whitespace of the highlight is not marked.
    EXPECT_EQ(item(segment(0, 3, 0, 9, 3, 9), DiagnosticSeverity::Warning, "", "\t\xc3\xa9 ab  \n"),
              "m.sysml:1:4: warning: msg\n"
              "    1 | \t\xc3\xa9 ab  \n"
              "      | \t  ^^");
}

TEST(DiagnosticText, MultiLineSegments) {
    const std::string_view source = "a {\n\n  b;\n}\n";
    EXPECT_EQ(item(segment(0, 2, 2, 4, 2, 9), DiagnosticSeverity::Error, "", source),
              "m.sysml:1:3: error: msg\n"
              "    1 | a {\n"
              "      |   ^\n"
              "    2 |\n"
              "    3 |   b;\n"
              "      |   ^^");
    // A highlight of whitespace only writes the line but no underline.
    EXPECT_EQ(item(segment(0, 1, 0, 2, 1, 2), DiagnosticSeverity::Error, "", "a b"),
              "m.sysml:1:2: error: msg\n"
              "    1 | a b");
}

TEST(DiagnosticText, OutOfBoundsAndWideGutter) {
    EXPECT_EQ(item(segment(0, 3, 0, 3, 3, 3), DiagnosticSeverity::Error, "", "abc"),
              "m.sysml:1:4: error: msg (no source underlining available since segment is out of bounds)");
    std::string source(9999, '\n');
    source += "xyz";
    EXPECT_EQ(item(segment(9999, 0, 9999, 3, 9999, 10002), DiagnosticSeverity::Error, "", source),
              "m.sysml:10000:1: error: msg\n"
              "    10000 | xyz\n"
              "          | ^^^");
}

TEST(DiagnosticText, ColoursWrapSeverityAndMarks) {
    DiagnosticFormatOptions options;
    options.colours = true;
    const auto text = item(segment(0, 0, 0, 1, 0, 1), DiagnosticSeverity::Error, "", "x", "m", options);
    EXPECT_NE(text.find("\x1b[38;2;220;080;080merror\x1b[0m"), std::string::npos) << text;
    EXPECT_NE(text.find("\x1b[38;2;220;080;080m^\x1b[0m"), std::string::npos) << text;
}

TEST(DiagnosticText, RelatedInformationTree) {
    Diagnostic d;
    d.segment = segment(0, 0, 0, 1, 0, 1);
    d.code = std::string_view("code");
    d.message = "top";
    auto note = [](std::string_view message, std::uint8_t depth) {
        DiagnosticRelatedInformation r;
        r.uri = boost::urls::url("file:///lib/other.sysml");
        r.segment = segment(1, 0, 1, 1, 2, 3);
        r.message = message;
        r.depth = depth;
        return r;
    };
    d.related_information = {note("first", 0), note("nested", 1), note("last", 0)};
    DiagnosticContext context{"x;\ny;", "m.sysml", [](const auto& r, std::string_view, const auto& render) {
                                  if (r.message == "nested") render("a\nb;");
                              }};
    DiagnosticFormatOptions options;
    options.draw_tree = TreeDrawing::Ascii;
    EXPECT_EQ(format_diagnostics(std::span(&d, 1), context, options),
              "m.sysml:1:1: error (code): top\n"
              "|   1 | x;\n"
              "|     | ^\n"
              "+-- /lib/other.sysml:2:1: note: first\n"
              "|   \\-- /lib/other.sysml:2:1: note: nested\n"
              "|           2 | b;\n"
              "|             | ^\n"
              "\\-- /lib/other.sysml:2:1: note: last\n");
}

TEST(DiagnosticText, DocumentDiagnosticsUseTheDocumentsPathAndText) {
    auto doc = testing::make_test_document("file:///models/a%20b.sysml");
    Diagnostic d;
    d.segment = segment(0, 4, 0, 5, 4, 5);
    d.severity = DiagnosticSeverity::Error;
    d.message = "msg";
    const auto print = [&](std::span<const Diagnostic> list) {
        fmt::memory_buffer buf;
        print_document_diagnostics(buf, *doc, list, {}, {});
        return fmt::to_string(buf);
    };
    EXPECT_EQ(print(std::span(&d, 1)), "/models/a b.sysml:1:5: error: msg\n") << "no text document: header only";
    doc->set_text_document(TextDocument::create_st(
        TextDocumentData{boost::urls::url("file:///models/a%20b.sysml"), StringID("test"), 1, "x = 1;\n"}));
    EXPECT_EQ(print(std::span(&d, 1)),
              "/models/a b.sysml:1:5: error: msg\n"
              "    1 | x = 1;\n"
              "      |     ^\n");
    EXPECT_EQ(print({}), "");
}

TEST(DiagnosticRecords, MakeDiagnosticMovesTheProducersParts) {
    auto doc = testing::make_test_document("file:///a.sysml");
    auto& root = testing::as_test(doc).add_node();
    auto& child = testing::as_test(doc).add_node();
    child.set_parent(&root);

    DiagnosticArgs args;
    args.segment = static_cast<const BasicAstNode*>(&child);
    args.code = StringID("interned-code");
    args.severity = DiagnosticSeverity::Warning;
    args.tags.bits = 0xff;
    args.source = StringID("radude");
    args.code_description = CodeDescription{StringID("https://example.invalid/code")};
    args.related_information.push_back({});
    args.code_description_provider = [](const StringID&) { return std::optional<StringID>(); };

    auto d = make_diagnostic(std::move(args), "{} of {}", fmt::make_format_args(3, "x"));
    EXPECT_EQ(d.message, "3 of x");
    EXPECT_EQ(d.segment, DocumentSegment{}) << "no syntax node anywhere up the parents";
    EXPECT_EQ(d.code_text(), "interned-code");
    EXPECT_TRUE(d.tags.is_unnecessary());
    EXPECT_TRUE(d.tags.is_deprecated());
    EXPECT_EQ(d.tags.bits, 3);
    EXPECT_EQ(d.source, StringID("radude"));
    EXPECT_TRUE(args.related_information.empty());
    EXPECT_FALSE(args.code_description_provider);
    EXPECT_TRUE(d.code_description_provider);

    // A text code stays the same view.
    static constexpr std::string_view kCode = "syntax-error";
    DiagnosticArgs text_args;
    text_args.code = kCode;
    auto t = make_diagnostic(std::move(text_args), "m", {});
    EXPECT_EQ(std::get<std::string_view>(t.code).data(), kCode.data());
}

TEST(DiagnosticRecords, EqualityAndPassing) {
    DiagnosticRelatedInformation a, b;
    a.message = "one";
    b.message = "two";
    EXPECT_EQ(a, b) << "messages are not compared";
    b.depth = 1;
    EXPECT_NE(a, b);

    Diagnostic warning;
    warning.severity = DiagnosticSeverity::Warning;
    std::vector<Diagnostic> list{warning};
    EXPECT_TRUE(diagnostics_passed(list, false));
    EXPECT_FALSE(diagnostics_passed(list, true));
    DiagnosticResults results;
    EXPECT_TRUE(results.empty());
    results.sema.push_back(Diagnostic{});
    EXPECT_FALSE(results.passed(false));
    EXPECT_FALSE(static_cast<bool>(results));
}

} // namespace
} // namespace radude
