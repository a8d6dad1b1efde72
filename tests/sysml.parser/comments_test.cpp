// Comment bodies, string literals of comments and notes: what their text
// keeps of the written decoration.

#include "radude/sysml.parser/comment_lines.hpp"

#include "builder_test_support.hpp"

#include <gtest/gtest.h>

namespace radude::sysml::testing {
namespace {

TEST(CommentBodyTest, DecorationAndCommonIndentationAreRemoved) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/*  word  */", "word"},
        {"/*\n * first\n * second\n */", "first\nsecond"},
        {"/*\n   a\n     b\n   c\n*/", "a\n  b\nc"},
        {"/* first\n     second\n     third */", "first\nsecond\nthird"},
        {"/**/", ""},
        {"/*\n *\n*/", ""},
        {"/*\r\n * a\r\n *\r\n * b\r\n */", "a\n\nb"},
        {"/* a\n\n   b */", "a\n\nb"},
    };
    for (const auto& [text, body] : cases) EXPECT_EQ(comment_body(text), body) << text;
}

TEST(CommentBodyTest, NotesLoseMarkersAndKeepWhatTheirModeKeeps) {
    struct NoteCase {
        std::string_view text;
        bool multi_line;
        bool own_line;
        std::string_view kept;
        bool documentation;
    };
    const NoteCase cases[] = {
        {"//  two spaces", false, true, " two spaces", false},
        {"//  after code  ", false, false, "after code", false},
        {"//* first\n    second */", true, true, "first\nsecond ", false},
        {"//*\n * first\n *    second */", true, true, "\nfirst\n   second", true},
        {"//** doc\n *  lines\n */", true, true, "\ndoc\n lines", true},
        {"//**   one line   */", true, true, "\none line", true},
        {"//* a\n  b  */", true, true, "a\nb  ", false},
    };
    for (const auto& c : cases) {
        const auto note = normalise_note(c.text, c.multi_line, c.own_line);
        EXPECT_EQ(note.text, c.kept) << c.text;
        EXPECT_EQ(note.documentation, c.documentation) << c.text;
    }
}

TEST(CommentBodyTest, BuiltCommentsCarryBodyLocaleAndLanguage) {
    Built built = build(R"(comment c locale "en_\qUS" /* hello
   * world */
rep r language "alf" /* x = 1; */)");
    auto* comment = as<Comment>(member(built.root(), 0));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->body(), "hello\nworld");
    EXPECT_EQ(comment->locale(), std::optional<std::string_view>("en_\\qUS"));
    auto* rep = as<TextualRepresentation>(member(built.root(), 1));
    ASSERT_NE(rep, nullptr);
    EXPECT_EQ(rep->language().view(), "alf");
    EXPECT_EQ(rep->body(), "x = 1;");
    EXPECT_EQ(built.messages(), std::vector<std::string>{"invalid-escape: Invalid escape sequence '\\q'"});
}

TEST(CommentBodyTest, NotesAreAttachedCleanedAndTagged) {
    Built built = build("part p; // trailing  \n//** documented\n * part */\npart q;", ModelLanguage::SysML, true);
    EXPECT_THAT(built.messages(), ::testing::IsEmpty());
    std::vector<std::pair<std::string, std::string>> notes;
    auto collect = [&](const Element& e) {
        for (const auto& c : e.comments()) notes.emplace_back(std::string(c.text), std::string(c.tag.view()));
    };
    built.document().for_each_of_subtype(Types::Element, collect);
    EXPECT_THAT(notes, ::testing::UnorderedElementsAre(std::pair<std::string, std::string>{"trailing", ""},
                                                       std::pair<std::string, std::string>{"\ndocumented\npart", "doc-note"}));
}

}  // namespace
}  // namespace radude::sysml::testing
