// Nested elements: notes placed once each, the format-ignore pragma, kept
// empty lines and identifications. Members are printed here by a stand-in
// that writes the member's name, so only the placement around it is tested.
#include "printer_test_support.hpp"

#include <gtest/gtest.h>

namespace radude::sysml::testing {
namespace {

using pprinter::CommandRef;
using pprinter::Doc;

// A membership prints its member through print_child_with, the member
// prints as "<name>;".
CommandRef<> stand_in(const Element& element, ModelPrinterContext& ctx) {
  if (const auto* membership = as<Membership>(&element); membership && membership->member_element())
    return print_child_with(*membership->member_element(), ctx, nullptr, stand_in);
  return ctx.doc().text(element.declared_name().value_or(StringID("?")).str() + ";");
}

// The members of the first package, each printed by the stand-in through
// print_child_with, one per line.
std::string print_package_members(const Parsed& parsed, bool force_formatting = false) {
  ModelPrinter printer = ModelPrinter::sysml({force_formatting, {}, {}});
  ModelPrinterContext ctx = printer.bind(Doc(), parsed.text);
  const auto* package = static_cast<const Namespace*>(parsed.find(Types::Package));
  const auto& relationships = package->owned_relationship_list();
  const CommandRef<> members = print_members(
      relationships.relationships(), ctx, {},
      [](const Element& e, ModelPrinterContext& c, const Element* previous) {
        return print_child_with(e, c, previous, stand_in);
      });
  return lay_out(ctx.doc().intersperse(members, ctx.doc().hard_line()));
}

TEST(ElementPrinting, NotesAroundMembersArePrintedOnce) {
  const Parsed parsed = parse(
      "package P {\n"
      "    // leading note\n"
      "    part a; // trailing note\n"
      "    //* block note */\n"
      "    part b;\n"
      "}\n");
  EXPECT_EQ(print_package_members(parsed), "// leading note\na; // trailing note\n//* block note */\nb;");
}

TEST(ElementPrinting, DocNotesUseTheirOwnStyle) {
  const Parsed parsed = parse(
      "package P {\n"
      "    //** first\n"
      "         second */\n"
      "    part a;\n"
      "}\n");
  // The builder keeps a doc note's text from its second line on.
  EXPECT_EQ(print_package_members(parsed), "//**\n  * first\n  * second\n  */\na;");
}

TEST(ElementPrinting, OneEmptyLineIsKeptBetweenMembers) {
  const Parsed parsed = parse(
      "package P {\n"
      "    part a;\n"
      "    part b;\n"
      "\n\n\n"
      "    part c; // after c\n"
      "\n"
      "    part d;\n"
      "}\n");
  EXPECT_EQ(print_package_members(parsed), "a;\nb;\n\nc; // after c\n\nd;");
}

TEST(ElementPrinting, FormatIgnoredMembersKeepTheirText) {
  const Parsed parsed = parse(
      "package P {\n"
      "    // radude-format ignore\n"
      "    part   a ;\n"
      "    // radude-format ignored for now\n"
      "    part  b;\n"
      "    // please radude-format ignore\n"
      "    part  c;\n"
      "}\n");
  EXPECT_EQ(print_package_members(parsed),
            "// radude-format ignore\npart   a ;\n// radude-format ignored for now\npart  b;\n"
            "// please radude-format ignore\nc;");
  EXPECT_EQ(print_package_members(parsed, true),
            "// radude-format ignore\na;\n// radude-format ignored for now\nb;\n// please radude-format ignore\nc;");
}

TEST(ElementPrinting, InnerNotesNoPrinterPlacedFollowTheElement) {
  const Parsed parsed = parse("package P {\n    part a { // inside\n    }\n}\n");
  ::testing::internal::CaptureStderr();
  const std::string printed = print_package_members(parsed);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  // Appended right after the element, each followed by a line break.
  EXPECT_EQ(printed, "a;// inside\n");
  EXPECT_NE(warning.find("Internal issue: not all inner notes were explicitly printed for"), std::string::npos);
}

std::string identification(const Parsed& parsed, Types kind, bool strip_quotes) {
  conf::FormatOptions options;
  options.strip_unnecessary_quotes = strip_quotes;
  ModelPrinter printer = ModelPrinter::sysml({false, {}, options});
  ModelPrinterContext ctx = printer.bind(Doc(), parsed.text);
  const auto printed = print_identification(*parsed.find(kind), ctx);
  return printed ? lay_out(*printed) : "(none)";
}

TEST(ElementPrinting, Identification) {
  EXPECT_EQ(identification(parse("part <s> 'my name';"), Types::PartUsage, true), "<s> 'my name'");
  EXPECT_EQ(identification(parse("part <s>;"), Types::PartUsage, true), "<s>");
  EXPECT_EQ(identification(parse("part;"), Types::PartUsage, true), "(none)");
  EXPECT_EQ(identification(parse("part 'engine';"), Types::PartUsage, true), "engine");
  EXPECT_EQ(identification(parse("part <'s'> 'engine';"), Types::PartUsage, false), "<'s'> 'engine'");
  EXPECT_EQ(identification(parse("part 'part';"), Types::PartUsage, true), "'part'");
}

}  // namespace
}  // namespace radude::sysml::testing
