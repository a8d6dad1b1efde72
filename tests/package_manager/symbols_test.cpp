// The symbol lexer's tokens and the top-level symbol scan over SysML and
// KerML texts, with the texts and positions of their failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "radude/package_manager/error.hpp"
#include "radude/package_manager/symbols.hpp"

using namespace pelmar_core;
using symbols::lex::LexItem;

namespace {

// "Kind:text" for every token, "!message" for an error.
std::vector<std::string> lex_all(std::string_view text) {
    std::vector<std::string> out;
    symbols::lex::SymbolLexer lexer(text);
    for (LexItem item = lexer.next(); item.kind != LexItem::Kind::End; item = lexer.next()) {
        auto slice = std::string(text.substr(item.start, item.end - item.start));
        if (item.kind == LexItem::Kind::Error) out.push_back("!" + item.error.message() + "@" + slice);
        else out.push_back(std::string(symbols::lex::token_name(item.token)) + ":" + slice);
    }
    return out;
}

std::string failure_text(std::string_view text, bool sysml = true) {
    try {
        sysml ? symbols::extract_sysml_symbols(text) : symbols::extract_kerml_symbols(text);
    } catch (const PmError& e) {
        return e.kind() + " " + e.what();
    }
    return "no failure";
}

}  // namespace

TEST(SymbolLexer, TokenSequences) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        V tokens;
    };
    const Case cases[] = {
        {"", {}},
        {"part def A { }", {"OtherIdentifier:part", "Space: ", "OtherIdentifier:def", "Space: ", "OtherIdentifier:A", "Space: ",
                            "BraceOpen:{", "Space: ", "BraceClose:}"}},
        {"a::b", {"OtherIdentifier:a", "DoubleColon:::", "OtherIdentifier:b"}},
        {"::: ", {"DoubleColon:::", "OtherSymbol::", "Space: "}},
        {"x := 1.5e3;", {"OtherIdentifier:x", "Space: ", "OtherSymbol::=", "Space: ", "OtherIdentifier:1", "Period:.",
                         "OtherIdentifier:5", "OtherIdentifier:e3", "Semicolon:;"}},
        {"0x1F 1_000 _", {"OtherIdentifier:0", "OtherIdentifier:x1F", "Space: ", "OtherIdentifier:1", "OtherIdentifier:_000", "Space: ",
                          "OtherIdentifier:_"}},
        {"<= :>> ... ", {"LT:<", "Equals:=", "Space: ", "OtherSymbol::>>", "Space: ", "Period:.", "Period:.", "Period:.", "Space: "}},
        {"*(x) +_a +#x -) ", {"OtherSymbol:*(", "OtherIdentifier:x", "CloseParen:)", "Space: ", "OtherSymbol:+_", "OtherIdentifier:a",
                              "Space: ", "OtherSymbol:+#", "OtherIdentifier:x", "Space: ", "OtherSymbol:-)", "Space: "}},
        {"+//c\n~/*c*/", {"OtherSymbol:+", "LineComment://c\n", "OtherSymbol:~", "BlockComment:/*c*/"}},
        {"/**/ //* note */ ///*\n//", {"BlockComment:/**/", "Space: ", "BlockComment://* note */", "Space: ", "LineComment:///*\n",
                                       "LineComment://"}},
        {"/* a \\*/ b */", {"BlockComment:/* a \\*/ b */"}},
        {"\"\" \"a\\\"b\" 'a''b'", {"String:\"\"", "Space: ", "String:\"a\\\"b\"", "Space: ", "Quoted:'a'", "Quoted:'b'"}},
        {"'x\ny'", {"Quoted:'x\ny'"}},
        {"#x##", {"UserKeywordStart:#", "OtherIdentifier:x", "UserKeywordStart:#", "UserKeywordStart:#"}},
        // U+FEFF before a letter, U+00A0 between words, U+200B between words.
        {"\xEF\xBB\xBFp a\xC2\xA0" "b c\xE2\x80\x8B" "d", {"OtherSymbol:\xEF\xBB\xBF", "OtherIdentifier:p", "Space: ", "OtherIdentifier:a",
                                                           "Space:\xC2\xA0", "OtherIdentifier:b", "Space: ", "OtherIdentifier:c",
                                                           "OtherSymbol:\xE2\x80\x8B", "OtherIdentifier:d"}},
        // Greek letters; an Arabic-Indic digit alone, and after a letter.
        {"\xCE\xB1\xCE\xB2 \xD9\xA1 a\xD9\xA1", {"OtherIdentifier:\xCE\xB1\xCE\xB2", "Space: ", "OtherSymbol:\xD9\xA1", "Space: ",
                                                 "OtherIdentifier:a\xD9\xA1"}},
        // Failures: unclosed openers, a symbol with nothing after it.
        {"/*/", {"!unterminated `/*`@/*", "!expected a block of symbols, found none@/"}},
        {"a \"b", {"OtherIdentifier:a", "Space: ", "!unterminated `\"`@\"", "OtherIdentifier:b"}},
        {"a =", {"OtherIdentifier:a", "Space: ", "!expected a block of symbols, found none@="}},
        {"->\n", {"OtherSymbol:->", "Space:\n"}},
    };
    for (auto& c : cases) EXPECT_EQ(lex_all(c.text), c.tokens) << c.text;
    // A byte that begins no UTF-8 character.
    EXPECT_EQ(lex_all("\x80\x80 "), (V{"!unknown parsing error@\x80\x80", "Space: "}));
}

TEST(SymbolExtraction, SysmlAndKermlTexts) {
    using V = std::vector<std::string>;
    struct Case {
        bool sysml;
        std::string text;
        V names;
    };
    const Case cases[] = {
        {true, "", {}},
        {true, "  // note\n /* block */ ", {}},
        {true, "part def <P1> Pump :> Device { part x; }", {"P1", "Pump"}},
        {true, "package P { part def A; }", {"P"}},
        {true, "private import Lib::*;", {}},
        {true, "alias Short for Long::Name;", {"Short"}},
        {true, "attribute mass : Real = 5;", {"mass"}},
        {true, "attribute a = x, y;", {"a"}},
        {true, "standard library package 'Domain Library' { }", {"Domain Library"}},
        {true, "connection c connect a.x to [1] b.y;", {"c"}},
        {true, "part a; part a;", {"a", "a"}},
        {true, "part x : A::B;", {"x"}},
        {true, "part def A :> B, C;", {"A"}},
        {true, "import X::*; bind a = b;", {}},
        {true, "#Tag part p : P[1] ordered;", {"p"}},
        {true, "succession first s1 then s2;", {}},
        {true, "doc /* text */ part q;", {"q"}},
        {false, "package P; standard library package 'L';", {"P", "L"}},
    };
    for (auto& c : cases) {
        auto names = c.sysml ? symbols::extract_sysml_symbols(c.text) : symbols::extract_kerml_symbols(c.text);
        EXPECT_EQ(names, c.names) << c.text;
    }
}

TEST(SymbolExtraction, FailureTexts) {
    struct Case {
        bool sysml;
        std::string text, failure;
    };
    const Case cases[] = {
        {true, "part def A { part b;",
         "SymbolExtractionError::MissingBodyDelimiter missing body delimiter:\nbrace `{}` nesting depth is 1 (should be 0) at the end of file"},
        {true, "part a; }", "SymbolExtractionError::MissingBodyDelimiter missing body delimiter:\nbrace `{}` nesting depth is -1 (should be 0) at the end of file"},
        {true, "part a;\npart b c;", "SymbolExtractionError::Parse error at line 2, byte 8:\n`part b c`: unknown name `c`"},
        {true, "part def < P1 > A;",
         "SymbolExtractionError::Parse error at line 1, byte 11:\n`part def < P1 > A`: invalid token of type Space, expected a name component: ` `"},
        {true, "part x;\n  A::B;",
         "SymbolExtractionError::Parse error at line 2, byte 3:\n`A::B`: #warn: got an unexpected reference: [\"A\", \"B\"]"},
        {true, "part def A :> B,;", "SymbolExtractionError::Parse error at line 1, byte 1:\n`part def A :> B,`: empty name"},
        {true, "part p[1;", "SymbolExtractionError::Parse error at line 1, byte 1:\n`part p[1`: unmatched OpenSquare"},
        {true, "part \"s\";", "SymbolExtractionError::Parse error at line 1, byte 6:\n`part \"s\"`: unexpected string"},
        {true, "part a, b;", "SymbolExtractionError::Parse error at line 1, byte 7:\n`part a, b`: unexpected comma (`,`)"},
        {true, "part <a> <b> c;", "SymbolExtractionError::Parse error at line 1, byte 10:\n`part <a> <b> c`: unknown name `b`"},
        {true, "part <a", "SymbolExtractionError::Parse error at line 1, byte 6:\n`part <a`: unclosed short-name `<`"},
        {true, "part ?x;", "SymbolExtractionError::Parse error at line 1, byte 6:\n`part ?x`: unexpected unknown symbol `?`"},
        {true, "part a 'b", "SymbolExtractionError::Syntax syntax error at line 1, byte 8:\nunterminated `'`"},
        // KerML reads `class` as the first name; upper-case keywords are names.
        {false, "class A;", "SymbolExtractionError::Parse error at line 1, byte 7:\n`class A`: unknown name `A`"},
        {true, "Part def X;", "SymbolExtractionError::Parse error at line 1, byte 10:\n`Part def X`: unknown name `X`"},
    };
    for (auto& c : cases) EXPECT_EQ(failure_text(c.text, c.sysml), c.failure) << c.text;
}

TEST(SymbolExtraction, LanguageByExtensionAndIndexErrors) {
    EXPECT_EQ(symbols::index_file_symbols("m/a.SysML", "part def then;"), std::vector<std::string>{});  // `then` ends the statement
    EXPECT_EQ(symbols::index_file_symbols("m/a.kerml", "package then;"), std::vector<std::string>{"then"});
    for (const char* path : {"m/a.txt", "m/README", "m/.sysml", "a.sysml/"}) {
        try {
            symbols::index_file_symbols(path, "");
            ADD_FAILURE() << path;
        } catch (const PmError& e) {
            EXPECT_EQ(e.kind(), "SymbolIndexError::UnknownFormat");
            EXPECT_EQ(std::string(e.what()), std::string("unknown file format of `") + path +
                                                 "`, only SysML v2 (.sysml) and KerML (.kerml) files are supported");
        }
    }
    try {
        symbols::index_file_symbols("a.sysml", "part a b;");
        ADD_FAILURE();
    } catch (const PmError& e) {
        EXPECT_EQ(e.kind(), "SymbolIndexError::Extract");
        EXPECT_EQ(std::string(e.what()), "failed to extract symbol names from `a.sysml`: error at line 1, byte 8:\n`part a b`: unknown name `b`");
        EXPECT_EQ(e.cause(), nullptr);
    }
}
