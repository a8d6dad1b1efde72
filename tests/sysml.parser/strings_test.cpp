// Names, strings and escapes: decoding of unrestricted names and string
// values, and where invalid escapes are reported.

#include "radude/sysml.parser/strings.hpp"

#include "builder_test_support.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace radude::sysml::testing {
namespace {

struct Escapes {
    std::vector<std::pair<std::size_t, std::string>> found;

    InvalidEscapeCb callback() {
        return {this, [](void* self, std::size_t offset, const char* rest, std::size_t length) {
                    static_cast<Escapes*>(self)->found.emplace_back(offset, std::string(rest, length));
                }};
    }
};

struct NameCase {
    const char* text;
    std::string_view decoded;
    std::vector<std::size_t> invalid_at;
};

TEST(NamesTest, NamesDecodeWithTheirEscapes) {
    const NameCase cases[] = {
        {R"('a\'b')", "a'b", {}},
        {R"('a\qb')", "a\\qb", {12}},  // reported at the backslash: the name's offset (10) plus 2
        {R"('ab\')", "ab\\", {}},      // a final lone backslash is kept and not reported
        {"'", "", {}},
        {"''", "", {}},
        {R"(a\b)", "a\\b", {}},        // basic names are taken as written
        {R"('\"\\\b\f\n\r\t')", "\"\\\b\f\n\r\t", {}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        Escapes escapes;
        EXPECT_EQ(parse_as_identifier(c.text, escapes.callback(), 10).view(), c.decoded) << c.text;
        std::vector<std::size_t> offsets;
        for (const auto& [offset, rest] : escapes.found) offsets.push_back(offset);
        EXPECT_EQ(offsets, c.invalid_at) << c.text;
    }
}

TEST(NamesTest, StringsAppendTheirValue) {
    std::pmr::string out = "<";
    Escapes escapes;
    parse_as_string_to(std::back_inserter(out), R"("a\nb\qc")", escapes.callback(), 100);
    EXPECT_EQ(out, "<a\nb\\qc");
    ASSERT_EQ(escapes.found.size(), 1u);
    EXPECT_EQ(escapes.found[0].first, 105u);  // quote, a, backslash, n, b, then the backslash of \q
    EXPECT_EQ(escapes.found[0].second, "qc");
}

TEST(NamesTest, BuiltNamesReportInvalidEscapesAtTheirPosition) {
    Built built = build("part 'a\\qb';\npart 'x\\\xC3\xA9';");
    EXPECT_EQ(member(built.root(), 0)->name()->view(), "a\\qb");
    ASSERT_EQ(built.diagnostics.size(), 2u);
    const auto& first = built.diagnostics[0];
    EXPECT_EQ(first.message, "Invalid escape sequence '\\q'");
    EXPECT_EQ(first.code_text(), "invalid-escape");
    EXPECT_EQ(first.severity, DiagnosticSeverity::Warning);
    EXPECT_EQ(first.source->view(), "radude");
    EXPECT_EQ(first.segment.offset, 7u);
    EXPECT_EQ(first.segment.end, 9u);
    EXPECT_EQ(first.segment.range.start.character, 7u);
    EXPECT_EQ(first.segment.range.end.character, 9u);
    // A multi-byte character after the backslash: one byte of it is shown,
    // and the range still spans two bytes.
    const auto& second = built.diagnostics[1];
    EXPECT_EQ(second.message, std::string("Invalid escape sequence '\\\xC3'"));
    EXPECT_EQ(second.segment.range.start.line, 1u);
    EXPECT_EQ(second.segment.end - second.segment.offset, 2u);
}

TEST(NamesTest, StringLiteralsAndReferenceSegmentsDecode) {
    Built built = build(R"(attribute a = "x\ty"; attribute b = "x\qy"; part p : 'T\q'::'U\'';)");
    auto& a = static_cast<Feature&>(*member(built.root(), 0));
    auto* literal = as<LiteralString>(related_as<Expression>(a.feature_value_member_accessor().slot()));
    ASSERT_NE(literal, nullptr);
    EXPECT_EQ(literal->value(), "x\ty");
    // The string's warning only: segments keep invalid escapes silently.
    ASSERT_EQ(built.messages(), std::vector<std::string>{"invalid-escape: Invalid escape sequence '\\q'"});
    EXPECT_EQ(built.diagnostics[0].segment.offset, 38u);
    const auto* tables = built.document().parse_result();
    ASSERT_EQ(tables->segments.size(), 2u);
    EXPECT_EQ(tables->segments[0].name.view(), "T\\q");
    EXPECT_EQ(tables->segments[1].name.view(), "U'");
}

}  // namespace
}  // namespace radude::sysml::testing
