// Synthetic references: the shortest qualified name that means the target
// from where the reference stands.
#include "printer_test_support.hpp"

#include <radude/sysml.printer/reference_printer.hpp>

#include <gtest/gtest.h>

namespace radude::sysml::testing {
namespace {

const Element* named(const Parsed& parsed, Types kind, std::string_view name) {
  const Element* found = nullptr;
  parsed.document().for_each_of_subtype(kind, [&](const Element& e) {
    if (!found && e.declared_name() && e.declared_name()->view() == name) found = &e;
  });
  return found;
}

TEST(ReferencePrinter, ShortestNameThatMeansTheTarget) {
  const Parsed parsed = parse(
      "package P {\n"
      "  package Q { part def R; part def <s> Long; }\n"
      "  part def A;\n"
      "  part def B { part def A; part inner; }\n"
      "  part x;\n"
      "}\n"
      "package Other { import P::*; part y; }\n");
  ModelPrinter printer = ModelPrinter::sysml({});
  ModelPrinterContext ctx = printer.bind(pprinter::Doc(), parsed.text);
  auto print = [&](const Element* target, const Element* from, NamePreference preference = NamePreference::Automatic) {
    return lay_out(print_reference_by_preference(*target, *from, ctx, preference));
  };
  const Element* r = named(parsed, Types::PartDefinition, "R");
  const Element* x = named(parsed, Types::PartUsage, "x");
  const Element* y = named(parsed, Types::PartUsage, "y");
  const Element* inner = named(parsed, Types::PartUsage, "inner");
  const Element* outer_a = parsed.find(Types::PartDefinition, 0);
  ASSERT_TRUE(r && x && y && inner);
  EXPECT_EQ(print(r, x), "Q::R");
  // Imports are not resolved in a model that was only built: the full path.
  EXPECT_EQ(print(r, y), "P::Q::R");
  // Inside B the name A means B's own A: the outer one needs its package.
  const Element* a = nullptr;
  parsed.document().for_each_of_subtype(Types::PartDefinition, [&](const Element& e) {
    if (!a && e.declared_name() == StringID("A") && e.owner_link() && e.owner_link()->type_id() == Types::Package) a = &e;
  });
  ASSERT_NE(a, nullptr);
  (void)outer_a;
  EXPECT_EQ(print(a, inner), "P::A");
  EXPECT_EQ(print(a, x), "A");
  const Element* long_named = named(parsed, Types::PartDefinition, "Long");
  EXPECT_EQ(print(long_named, x, NamePreference::Short), "Q::s");
  EXPECT_EQ(print(long_named, x, NamePreference::Shortest), "Q::s");
  EXPECT_EQ(print(long_named, x, NamePreference::Regular), "Q::Long");
}

TEST(ReferencePrinter, QualifiedNamesJoinAndQuote) {
  ModelPrinter printer = ModelPrinter::sysml({});
  ModelPrinterContext ctx = printer.bind(pprinter::Doc(), "");
  const std::vector<StringID> names{StringID("A"), StringID("my part")};
  EXPECT_EQ(lay_out(print_qualified_name(names, ctx, false)), "A::'my part'");
  EXPECT_EQ(lay_out(print_qualified_name(names, ctx, true)), "$::A::'my part'");
}

}  // namespace
}  // namespace radude::sysml::testing
