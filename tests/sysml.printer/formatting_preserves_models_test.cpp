// Formatting rewrites users' files: every real model, printed back at a wide
// and at a narrow line width and under two opposite sets of options, must
// read back without syntax errors into the same model.
#include "printer_test_support.hpp"

#include <radude/sysml.conf/format_options.hpp>
#include <radude/sysml.model/sexpr.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace radude::sysml::testing {
namespace {

namespace fs = std::filesystem;

// Every keyword asked for in its longest form, every optional token and
// break forced, multiplicities last, merges on.
constexpr std::string_view verbose_options = R"toml(strip-unnecessary-quotes = false
markdown = false
package-closing-note = true
[trailing-comma]
sequence-expression = "always"
[decl]
multiplicity-placement = "last"
[decl.merge]
disjoining = true
unioning = true
intersecting = true
differencing = true
feature-chaining = true
type-featuring = true
[parentheses]
if = "always"
transition-guard = "always"
filter = "always"
[parentheses.while-loop]
condition = "always"
until = "always"
[breaks]
language = "always"
about = "always"
operator = "before"
force-bodies = true
[synth]
literal-real = "exp"
[keywords.feature.feature]
fallback = "always"
preserve = false
[keywords.feature.metadata]
fallback = "always"
preserve = false
[keywords.public]
fallback = "always"
preserve = false
[keywords.conjugation]
fallback = "always"
preserve = false
[keywords.disjoining]
fallback = "always"
preserve = false
[keywords.inverting]
fallback = "always"
preserve = false
[keywords.from.dependency]
fallback = "always"
preserve = false
[keywords.from.flow]
fallback = "always"
preserve = false
[keywords.from.succession-flow]
fallback = "always"
preserve = false
[keywords.from.flow-usage]
fallback = "always"
preserve = false
[keywords.from.succession-flow-usage]
fallback = "always"
preserve = false
[keywords.from.connector]
fallback = "always"
preserve = false
[keywords.true]
fallback = "always"
preserve = false
[keywords.metadata]
fallback = "keyword"
preserve = false
[keywords.ref.metadata]
fallback = "always"
preserve = false
[keywords.ref.reference]
fallback = "always"
preserve = false
[keywords.ref.attribute]
fallback = "always"
preserve = false
[keywords.ref.event-occurrence]
fallback = "always"
preserve = false
[keywords.ref.port]
fallback = "always"
preserve = false
[keywords.ref.connection]
fallback = "always"
preserve = false
[keywords.ref.connector]
fallback = "always"
preserve = false
[keywords.ref.exhibit-state]
fallback = "always"
preserve = false
[keywords.ref.include-use-case]
fallback = "always"
preserve = false
[keywords.ref.perform-action]
fallback = "always"
preserve = false
[keywords.of.binding-connector]
fallback = "always"
preserve = false
[keywords.of.type-featuring]
fallback = "always"
preserve = false
[keywords.first.succession]
fallback = "always"
preserve = false
[keywords.first.transition]
fallback = "always"
preserve = false
[keywords.enum]
fallback = "always"
preserve = false
[keywords.occurrence.occurrence]
fallback = "always"
preserve = false
[keywords.occurrence.event-occurrence]
fallback = "always"
preserve = false
[keywords.binding]
fallback = "always"
preserve = false
[keywords.succession]
fallback = "always"
preserve = false
[keywords.constraint]
fallback = "always"
preserve = false
[keywords.state]
fallback = "always"
preserve = false
[keywords.use-case]
fallback = "always"
preserve = false
[keywords.action.perform-action]
fallback = "always"
preserve = false
[keywords.action.action-node]
fallback = "always"
preserve = false
[keywords.requirement]
fallback = "always"
preserve = false
[keywords.assert]
fallback = "always"
preserve = false
[keywords.allocation]
fallback = "always"
preserve = false
[keywords.connection]
fallback = "always"
preserve = false
[keywords.connect]
fallback = "always"
preserve = false
[keywords.transition]
fallback = "always"
preserve = false
[keywords.concern]
fallback = "always"
preserve = false
[keywords.port]
fallback = "always"
preserve = false
[keywords.null]
fallback = "brackets"
preserve = false
[keywords.specializes]
fallback = "keyword"
preserve = false
[keywords.conjugates]
fallback = "keyword"
preserve = false
[keywords.subsets]
fallback = "keyword"
preserve = false
[keywords.redefines.feature]
fallback = "keyword"
preserve = false
[keywords.redefines.metadata-body]
fallback = "keyword"
preserve = false
[keywords.references]
fallback = "keyword"
preserve = false
[keywords.crosses]
fallback = "keyword"
preserve = false
[keywords.typed-by]
fallback = "keyword"
preserve = false
[keywords.defined-by]
fallback = "keyword"
preserve = false
[keywords.equals]
fallback = "always"
preserve = false
)toml";

// Every keyword left out where it may be, ends written as lists, no
// optional tokens, empty bodies as braces, multiplicities first.
constexpr std::string_view terse_options = R"toml(strip-unnecessary-quotes = true
package-closing-note = false
[trailing-comma]
sequence-expression = "never"
[decl]
multiplicity-placement = "first"
[parentheses]
if = "never"
transition-guard = "never"
filter = "never"
[parentheses.while-loop]
condition = "never"
until = "never"
[binary.allocation]
fallback = "never"
preserve = false
[binary.connector]
fallback = "never"
preserve = false
[binary.succession]
fallback = "never"
preserve = false
[binary.connection]
fallback = "never"
preserve = false
[binary.interface]
fallback = "never"
preserve = false
[empty-brackets]
fallback = "always"
preserve = false
[keywords.feature.feature]
fallback = "as-needed"
preserve = false
[keywords.feature.metadata]
fallback = "never"
preserve = false
[keywords.public]
fallback = "never"
preserve = false
[keywords.conjugation]
fallback = "as-needed"
preserve = false
[keywords.disjoining]
fallback = "as-needed"
preserve = false
[keywords.inverting]
fallback = "as-needed"
preserve = false
[keywords.from.dependency]
fallback = "as-needed"
preserve = false
[keywords.from.flow]
fallback = "as-needed"
preserve = false
[keywords.from.succession-flow]
fallback = "as-needed"
preserve = false
[keywords.from.flow-usage]
fallback = "as-needed"
preserve = false
[keywords.from.succession-flow-usage]
fallback = "as-needed"
preserve = false
[keywords.from.connector]
fallback = "as-needed"
preserve = false
[keywords.true]
fallback = "never"
preserve = false
[keywords.metadata]
fallback = "token"
preserve = false
[keywords.ref.metadata]
fallback = "never"
preserve = false
[keywords.ref.reference]
fallback = "as-needed"
preserve = false
[keywords.ref.attribute]
fallback = "never"
preserve = false
[keywords.ref.event-occurrence]
fallback = "never"
preserve = false
[keywords.ref.port]
fallback = "never"
preserve = false
[keywords.ref.connection]
fallback = "never"
preserve = false
[keywords.ref.connector]
fallback = "never"
preserve = false
[keywords.ref.exhibit-state]
fallback = "never"
preserve = false
[keywords.ref.include-use-case]
fallback = "never"
preserve = false
[keywords.ref.perform-action]
fallback = "never"
preserve = false
[keywords.of.binding-connector]
fallback = "as-needed"
preserve = false
[keywords.of.type-featuring]
fallback = "as-needed"
preserve = false
[keywords.first.succession]
fallback = "as-needed"
preserve = false
[keywords.first.transition]
fallback = "as-needed"
preserve = false
[keywords.enum]
fallback = "never"
preserve = false
[keywords.occurrence.occurrence]
fallback = "as-needed"
preserve = false
[keywords.occurrence.event-occurrence]
fallback = "as-needed"
preserve = false
[keywords.binding]
fallback = "as-needed"
preserve = false
[keywords.succession]
fallback = "as-needed"
preserve = false
[keywords.constraint]
fallback = "as-needed"
preserve = false
[keywords.state]
fallback = "as-needed"
preserve = false
[keywords.use-case]
fallback = "as-needed"
preserve = false
[keywords.action.perform-action]
fallback = "as-needed"
preserve = false
[keywords.action.action-node]
fallback = "as-needed"
preserve = false
[keywords.requirement]
fallback = "as-needed"
preserve = false
[keywords.assert]
fallback = "never"
preserve = false
[keywords.allocation]
fallback = "as-needed"
preserve = false
[keywords.connection]
fallback = "as-needed"
preserve = false
[keywords.connect]
fallback = "as-needed"
preserve = false
[keywords.transition]
fallback = "as-needed"
preserve = false
[keywords.concern]
fallback = "as-needed"
preserve = false
[keywords.port]
fallback = "never"
preserve = false
[keywords.null]
fallback = "null"
preserve = false
[keywords.specializes]
fallback = "token"
preserve = false
[keywords.conjugates]
fallback = "token"
preserve = false
[keywords.subsets]
fallback = "token"
preserve = false
[keywords.redefines.feature]
fallback = "token"
preserve = false
[keywords.redefines.metadata-body]
fallback = "token"
preserve = false
[keywords.references]
fallback = "token"
preserve = false
[keywords.crosses]
fallback = "token"
preserve = false
[keywords.typed-by]
fallback = "token"
preserve = false
[keywords.defined-by]
fallback = "token"
preserve = false
[keywords.equals]
fallback = "as-needed"
preserve = false
)toml";

conf::FormatOptions read_options(std::string_view text) {
  conf::FormatOptions options;
  const auto table = ::toml::parse(text);
  EXPECT_TRUE(conf::read_format_options(table, options).has_value());
  return options;
}

std::string print_model(const Parsed& parsed, ModelLanguage language, std::uint32_t width,
                        const conf::FormatOptions& options = {}) {
  ModelPrinter printer = language == ModelLanguage::SysML ? ModelPrinter::sysml({false, {}, options})
                                                          : ModelPrinter::kerml({false, {}, options});
  ModelPrinterContext ctx = printer.bind(pprinter::Doc(), parsed.text);
  const auto root = print_element(*parsed.document().root(), ctx);
  return lay_out(root, layout(width));
}

std::string dump(const Parsed& parsed) { return write_sexp(*parsed.document().root(), {2, true, true}); }

std::vector<fs::path> model_files() {
  std::vector<fs::path> out;
  const fs::path shared(RADUDE_SHARED_DIR);
  for (const auto& root : {shared / "stdlib" / "sysml.library", shared / "corpus"}) {
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (entry.is_regular_file() && (extension == ".sysml" || extension == ".kerml")) out.push_back(entry.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FormattingPreservesModels, LibraryAndCorpusReadBackUnchangedUnderEveryLayout) {
  const auto files = model_files();
  if (files.empty()) GTEST_SKIP() << "missing shared inputs";
  const std::vector<std::pair<std::string, conf::FormatOptions>> variants = {
      {"verbose options", read_options(verbose_options)}, {"terse options", read_options(terse_options)}};
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const ModelLanguage language = path.extension() == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Parsed original = parse(text.str(), language);
    ASSERT_TRUE(original.document().syntax_errors().empty());
    const std::string expected = dump(original);
    for (const std::uint32_t width : {100u, 40u}) {
      const std::string printed = print_model(original, language, width);
      const Parsed again = parse(printed, language);
      EXPECT_TRUE(again.document().syntax_errors().empty()) << "width " << width << ":\n" << printed;
      EXPECT_EQ(dump(again), expected) << "width " << width;
    }
    for (const auto& [name, options] : variants) {
      const std::string printed = print_model(original, language, 100, options);
      const Parsed again = parse(printed, language);
      EXPECT_TRUE(again.document().syntax_errors().empty()) << name << ":\n" << printed;
      EXPECT_EQ(dump(again), expected) << name;
    }
  }
}

}  // namespace
}  // namespace radude::sysml::testing
