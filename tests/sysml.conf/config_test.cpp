#include <radude/sysml.conf/config.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace conf = radude::sysml::conf;
namespace rt = radude::toml;

namespace {

// Reads `text` into `config`; the rendered error, or "" on success.
std::string read_into(conf::Config& config, std::string_view text) {
  const auto root = ::toml::parse(text);
  auto status = conf::read_config(config, root);
  return status ? std::string() : rt::to_string(status.error());
}

std::vector<std::string> entries(const conf::OptionalTextList& list) {
  return list ? std::vector<std::string>(list->begin(), list->end()) : std::vector<std::string>{};
}

TEST(ConfigRead, EmptyFileKeepsEveryDefault) {
  conf::Config config;
  ASSERT_EQ(read_into(config, "[other]\nfoo = 1\n[lsp]\nfoo = 1\n"), "") << "unknown keys and tables are ignored";
  EXPECT_EQ(config.lsp.completion_limit, 256u);
  EXPECT_EQ(config.lsp.edit, conf::Edit::project);
  EXPECT_EQ(config.format.line_width, 100u);
  EXPECT_FALSE(config.std || config.pelmar_dir || config.include || config.exclude);
  EXPECT_FALSE(config.format.tab_width || config.format.tabs || config.format.line_ending);
  EXPECT_FALSE(config.lint.type_error || config.telemetry.crash_reports);
  EXPECT_EQ(config.lsp.inlay_hints.implicit_specializations.redefinitions.toggle, conf::Toggle::on);
  EXPECT_TRUE(config.format.keywords.public_.preserve);
  EXPECT_EQ(config.format.keywords.public_.fallback, conf::AlwaysNever::never);
  EXPECT_EQ(config.format.keywords.redefines.metadata_body.fallback, conf::OptionalKwToken::none);
  EXPECT_EQ(config.format.keywords.from_.dependency.fallback, conf::OptionalKw::always);
}

TEST(ConfigRead, ValuesReachTheirFields) {
  conf::Config config;
  ASSERT_EQ(read_into(config, R"(
std = "lib/sysml.library"
pelmar-dir = ".env"
[lint]
type-error = "off"
multiplicity-range-bound-result-types = "natural"
redefinition-end-conformance = "all"
[lsp]
completion-limit = 0
edit = "external"
[lsp.hover]
path-extensions = ["md", "*"]
[lsp.inlay-hints.implicit-specializations.redefinitions]
end = false
[telemetry]
crash-reports = "ignore"
[format]
line-width = 80
tab-width = 2
tabs = true
line-ending = "native"
[format.keywords.null]
fallback = "brackets"
[format.keywords.ref.attribute]
preserve = false
fallback = "never"
[format.decl]
multiplicity-placement = "last"
[format.parentheses]
if = "always"
[format.parentheses.while-loop]
until = "never"
[format.breaks]
operator = "before"
[format.synth]
literal-real = "exp"
)"),
            "");
  EXPECT_EQ(*config.std, "lib/sysml.library");
  EXPECT_EQ(*config.pelmar_dir, ".env");
  EXPECT_EQ(config.lint.type_error, conf::DiagnosticSeverity::off);
  EXPECT_EQ(config.lint.multiplicity_range_bound_result_types, conf::MultiplicityBoundType::natural);
  EXPECT_EQ(config.lint.redefinition_end_conformance, conf::RedefinitionEndConformance::all);
  EXPECT_FALSE(config.lint.usage_feature_typing);
  EXPECT_EQ(config.lsp.completion_limit, 0u);
  EXPECT_EQ(config.lsp.edit, conf::Edit::external);
  EXPECT_EQ(entries(config.lsp.hover.path_extensions), (std::vector<std::string>{"md", "*"}));
  const auto& implied = config.lsp.inlay_hints.implicit_specializations;
  EXPECT_FALSE(implied.redefinitions.end);
  EXPECT_TRUE(implied.redefinitions.argument && implied.anonymous && implied.standard_library);
  EXPECT_EQ(config.telemetry.crash_reports, conf::CrashTelemAction::ignore);
  EXPECT_EQ(config.format.line_width, 80u);
  EXPECT_EQ(config.format.tab_width, 2u);
  EXPECT_EQ(config.format.tabs, true);
  EXPECT_EQ(config.format.line_ending, conf::LineEnding::native);
  EXPECT_EQ(config.format.keywords.null.fallback, conf::NullFormat::brackets);
  EXPECT_TRUE(config.format.keywords.null.preserve);
  EXPECT_EQ(config.format.keywords.ref.attribute.fallback, conf::AlwaysNever::never);
  EXPECT_FALSE(config.format.keywords.ref.attribute.preserve);
  EXPECT_TRUE(config.format.keywords.ref.port.preserve);
  EXPECT_EQ(config.format.decl.multiplicity_placement, conf::MultiPlacement::last);
  EXPECT_EQ(config.format.parentheses.if_, conf::OptionalToken::always);
  EXPECT_EQ(config.format.parentheses.while_loop.until, conf::OptionalToken::never);
  EXPECT_EQ(config.format.parentheses.while_loop.condition, conf::OptionalToken::on_break);
  EXPECT_EQ(config.format.breaks.operator_, conf::OperatorBreak::before);
  EXPECT_EQ(config.format.synth.literal_real, conf::FloatFormat::exp);
}

TEST(ConfigRead, BadValuesGiveLocatedErrors) {
  struct Case {
    std::string_view text;
    std::string_view error;
  };
  const Case cases[] = {
      {"[lsp]\ncompletion-limit = -1\n",
       "[error] invalid negative integer, expected non-negative value\n --> <source>:2:20"},
      {"[format]\nline-width = -5\n", "[error] invalid negative integer, expected non-negative value\n --> <source>:2:14"},
      {"[format]\nline-width = \"wide\"\n",
       "[error] unexpected type: expected `integer` but got `string`\n --> <source>:2:14"},
      {"[format]\ntab-width = 0\n", "[error] invalid tab width 0, expected a positive value\n --> <source>:2:13"},
      {"[format]\ntab-width = 1.5\n",
       "[error] unexpected type: expected `integer` but got `floating-point`\n --> <source>:2:13"},
      {"[lsp]\nedit = \"Project\"\n",
       "[error] unexpected value: expected one of `all`, `external`, `project`\n --> <source>:2:8"},
      {"[lint]\ntype-error = 1\n", "[error] unexpected type: expected `string` but got `integer`\n --> <source>:2:14"},
      {"[lint]\ntype-error = \"fatal\"\n",
       "[error] unexpected value: expected one of `error`, `warning`, `information`, `hint`, `off`\n --> "
       "<source>:2:14"},
      {"[lsp]\nhover = \"x\"\n", "[error] unexpected type: expected `table` but got `string`\n --> <source>:2:9"},
      {"[lsp.hover]\nforce-root-to-workspace = \"yes\"\n",
       "[error] unexpected type: expected `boolean` but got `string`\n --> <source>:2:27"},
      {"include = [\"a\", 3]\n", "[error] unexpected type: expected `string` but got `integer`\n --> <source>:1:17"},
      {"exclude = \"a\"\n", "[error] unexpected type: expected `array` but got `string`\n --> <source>:1:11"},
      {"std = [1]\n", "[error] unexpected type: expected `string` but got `array`\n --> <source>:1:7"},
      {"lint = 3\n", "[error] unexpected type: expected `table` but got `integer`\n --> <source>:1:8"},
      {"[telemetry]\ncrash-reports = \"send\"\n",
       "[error] unexpected value: expected one of `ignore`, `upload`\n --> <source>:2:17"},
      {"[lsp.inlay-hints.effective-names]\nfeatures = \"short\"\n",
       "[error] unexpected value: expected one of `both`, `prefer-regular`, `prefer-short`, `shortest`, `longest`, "
       "`off`\n --> <source>:2:12"},
      {"[format]\nline-ending = \"LF\"\n",
       "[error] unexpected value: expected one of `lf`, `crlf`, `auto`, `native`\n --> <source>:2:15"},
      {"[format]\ntrailing-comma = \"always\"\n",
       "[error] unexpected type: expected `table` but got `string`\n --> <source>:2:18"},
      {"[format.keywords]\npublic = \"never\"\n",
       "[error] unexpected type: expected `table` but got `string`\n --> <source>:2:10"},
      {"[format.keywords.null]\npreserve = \"yes\"\n",
       "[error] unexpected type: expected `boolean` but got `string`\n --> <source>:2:12"},
      {"[format.decl]\nmultiplicity-placement = \"middle\"\n",
       "[error] unexpected value: expected one of `first`, `first-specialization`, `last`\n --> <source>:2:26"},
      {"[format.parentheses.while-loop]\ncondition = \"sometimes\"\n",
       "[error] unexpected value: expected one of `never`, `always`, `on-break`\n --> <source>:2:13"},
      {"[format.synth]\nliteral-real = \"fixed\"\n",
       "[error] unexpected value: expected one of `none`, `exp`, `prec`\n --> <source>:2:16"},
      // Two errors: the first in reading order ("std" before "format") is the one reported.
      {"std = 1\n[format]\nline-width = \"x\"\n",
       "[error] unexpected type: expected `string` but got `integer`\n --> <source>:1:7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    conf::Config config;
    EXPECT_EQ(read_into(config, c.text), c.error);
  }
}

TEST(ConfigRead, AFailedReadKeepsWhatCameBeforeAndReadsNothingAfter) {
  conf::Config config;
  EXPECT_NE(read_into(config, R"(
std = "s"
exclude = ["x"]
[lint]
type-error = "hint"
[lsp]
completion-limit = -3
[format]
line-width = 42
)"),
            "");
  EXPECT_EQ(*config.std, "s");
  EXPECT_EQ(entries(config.exclude), std::vector<std::string>{"x"});
  EXPECT_EQ(config.lint.type_error, conf::DiagnosticSeverity::hint);
  EXPECT_EQ(config.lsp.completion_limit, 256u);
  EXPECT_EQ(config.format.line_width, 100u) << "keys after the error are not read";
}

TEST(ConfigRead, LaterFilesReplaceIncludeAndExtendExclude) {
  conf::Config config;
  ASSERT_EQ(read_into(config, "include = [\"a\"]\nexclude = [\"a\"]\n[format]\nline-width = 10\n"), "");
  ASSERT_EQ(read_into(config, "include = [\"b\"]\nexclude = [\"b\"]\n"), "");
  EXPECT_EQ(entries(config.include), std::vector<std::string>{"b"});
  EXPECT_EQ(entries(config.exclude), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(config.format.line_width, 10u) << "a key the second file omits keeps the first file's value";

  ASSERT_EQ(read_into(config, "include = []\n"), "");
  ASSERT_TRUE(config.include);
  EXPECT_TRUE(config.include->empty()) << "an empty array leaves an empty but set list";

  ASSERT_EQ(read_into(config, "include = [\"c\"]\n"), "");
  EXPECT_NE(read_into(config, "include = [\"d\", 3]\n"), "");
  EXPECT_EQ(entries(config.include), std::vector<std::string>{"c"}) << "a failed list keeps its earlier entries";

  conf::Config fresh;
  EXPECT_NE(read_into(fresh, "exclude = [3]\n"), "");
  ASSERT_TRUE(fresh.exclude);
  EXPECT_TRUE(fresh.exclude->empty());
}

TEST(ConfigEnums, NamesComeFromTheSpellingTables) {
  EXPECT_EQ(conf::enum_name(conf::NameHintPreference::prefer_regular), "prefer-regular");
  EXPECT_EQ(conf::enum_name(conf::LineEnding::auto_), "auto");
  EXPECT_EQ(conf::enum_name(static_cast<conf::Edit>(7)), "unknown");
}

}  // namespace
