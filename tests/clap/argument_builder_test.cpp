#include <radude/clap/argument_builder.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace radude::clap;

namespace {

TEST(ArgumentBuilder, ChainedSettersFillTheRecord) {
  detail::ParserImpl parser;
  detail::Argument arg;
  ArgumentBuilder(parser, arg)
      .short_name("-c")
      .long_name("--colour")
      .alias("--color")
      .value_name("WHEN")
      .help("When to colour the output")
      .num_values(1, 1)
      .required(true)
      .hidden(true);
  EXPECT_EQ(arg.short_name, "-c");
  EXPECT_EQ(arg.long_name, "--colour");
  EXPECT_EQ(arg.value_name, "WHEN");
  EXPECT_EQ(arg.help, "When to colour the output");
  EXPECT_EQ(arg.min_values, 1u);
  EXPECT_EQ(arg.max_values, 1u);
  EXPECT_TRUE(arg.required);
  EXPECT_TRUE(arg.hidden);
  EXPECT_FALSE(arg.positional);  // a dashed alias leaves it an option
  ASSERT_TRUE(parser.names.contains("--color"));
  EXPECT_EQ(std::get<detail::Argument*>(parser.names.at("--color")), &arg);

  ArgumentBuilder(parser, arg).required().num_values(0, 0);
  EXPECT_FALSE(arg.required);
  EXPECT_EQ(arg.max_values, 0u);  // a flag without values
}

TEST(ArgumentBuilder, AliasesWithoutDashMakeArgumentsPositional) {
  for (std::string_view alias : {"", "rule", "x-"}) {
    SCOPED_TRACE(alias);
    detail::ParserImpl parser;
    detail::Argument arg;
    ArgumentBuilder(parser, arg).alias(alias);
    EXPECT_TRUE(arg.positional);
  }
}

TEST(ArgumentBuilder, FormattedTextsOutliveTheScratchBuffer) {
  detail::ParserImpl parser;
  detail::Argument a, b;
  ArgumentBuilder(parser, a).help("Use {} jobs", 4).value_name("{}", "N");
  ArgumentBuilder(parser, b).help("Other {} text that is longer", "help").alias("--{}", "jobs").long_name("{}", "");
  EXPECT_EQ(a.help, "Use 4 jobs");
  EXPECT_EQ(a.value_name, "N");
  EXPECT_EQ(b.help, "Other help text that is longer");
  EXPECT_EQ(b.long_name.size(), 0u);  // a zero-length formatted text is an empty view
  EXPECT_TRUE(parser.names.contains("--jobs"));
  EXPECT_NE(a.help.data(), parser.format_buffer.data());
}

TEST(RegisterName, KeepsTheFirstMappingAndTheFirstDuplicate) {
  detail::ParserImpl parser;
  detail::Command check{"check", ""}, other{"other", ""};
  detail::Argument arg;
  detail::register_name(parser, "c", &check);
  detail::register_name(parser, "c", &other);
  detail::register_name(parser, "c", &arg);
  EXPECT_EQ(std::get<detail::Command*>(parser.names.at("c")), &check);
  ASSERT_TRUE(parser.duplicate_seen);
  ASSERT_TRUE(parser.first_duplicate);
  EXPECT_EQ(parser.first_duplicate->name, "c");
  EXPECT_EQ(std::get<detail::Command*>(parser.first_duplicate->target), &other);
  EXPECT_EQ(std::get<detail::Command*>(parser.first_duplicate->existing), &check);
}

}  // namespace
