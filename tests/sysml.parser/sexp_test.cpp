// The element trees the builder makes, shown as S-expressions, for snippets
// of every node family of both grammars.

#include "builder_test_support.hpp"

#include <radude/sysml.model/sexpr.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace radude::sysml::testing {
namespace {

struct SexpCase {
    ModelLanguage language;
    const char* what;
    const char* source;
    const char* tree;
};

void PrintTo(const SexpCase& c, std::ostream* os) {
    *os << (c.language == ModelLanguage::KerML ? "kerml: " : "sysml: ") << c.what;
}

class SexpTest : public ::testing::TestWithParam<SexpCase> {};

TEST_P(SexpTest, SnippetBuildsItsTree) {
    const SexpCase& c = GetParam();
    Built built = build(c.source, c.language);
    EXPECT_THAT(built.messages(), ::testing::IsEmpty()) << c.source;
    SexpOptions options;
    options.indent = 0;
    const std::string tree = write_sexp(*built.document().root(), options);
    if (std::getenv("RADUDE_PRINT_SEXP")) {
        std::cout << "@@CASE " << c.what << "\n" << tree << "\n";
        for (const auto& m : built.messages()) std::cout << "@@DIAG " << m.substr(0, 120) << "\n";
    }
    EXPECT_EQ(tree, c.tree) << c.source;
}

const SexpCase kCases[] = {
#include "sexp_cases.inc"
};

INSTANTIATE_TEST_SUITE_P(Snippets, SexpTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace radude::sysml::testing
