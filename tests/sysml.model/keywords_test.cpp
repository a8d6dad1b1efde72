// Quoting names against the keywords of the two grammars, with no
// caller-made keyword set.

#include "radude/sysml.model/names.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace radude::sysml;

namespace {

TEST(Keywords, EachLanguageQuotesItsOwnKeywords) {
    struct Case {
        std::string_view name;
        bool sysml;
        bool kerml;
    };
    for (auto [name, sysml, kerml] : {Case{"part", true, false}, Case{"classifier", false, true},
                                      Case{"package", true, true}, Case{"about", true, true},
                                      Case{"Vehicle", false, false}, Case{"", true, true},
                                      Case{"my part", true, true}}) {
        EXPECT_EQ(needs_quotes_sysml(name), sysml) << name;
        EXPECT_EQ(needs_quotes_kerml(name), kerml) << name;
    }
    EXPECT_EQ(&keywords_of("kerml"), &kerml_keywords());
    EXPECT_EQ(&keywords_of("sysml"), &sysml_keywords());
    // The sets hold keywords only, no punctuation tokens.
    EXPECT_FALSE(sysml_keywords().contains("::"));
}

TEST(Keywords, WritingANameQuotesKeywords) {
    std::string out;
    write_name(out, "part", sysml_keywords());
    out += ' ';
    write_name(out, "part", kerml_keywords());
    EXPECT_EQ(out, "'part' part");
}

}  // namespace
