// The model printer's binding, dispatch, token lookup and naming.
#include "printer_test_support.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace radude::sysml::testing {
namespace {

using pprinter::CommandRef;
using pprinter::Doc;

ModelPrinter sysml_printer() { return ModelPrinter::sysml({}); }

std::string print_alone(ModelPrinter& printer, const Parsed& parsed, const Element& element) {
  ModelPrinterContext ctx = printer.bind(Doc(), parsed.text);
  return lay_out(print_element(element, ctx));
}

TEST(ModelPrinter, LiteralsPrintTheirToken) {
  const Parsed parsed = parse("attribute a = true; attribute b = false; attribute c[*];");
  ModelPrinter printer = sysml_printer();
  EXPECT_EQ(print_alone(printer, parsed, *parsed.find(Types::LiteralBoolean, 0)), "true");
  EXPECT_EQ(print_alone(printer, parsed, *parsed.find(Types::LiteralBoolean, 1)), "false");
  EXPECT_EQ(print_alone(printer, parsed, *parsed.find(Types::LiteralInfinity)), "*");
}

TEST(ModelPrinter, KindsPrintedOnlyInsideTheirOwnersAreRefused) {
  const Parsed parsed = parse("part def A { attribute b; } part x : A { attribute y :> x.b; }");
  ModelPrinter printer = sysml_printer();
  const Element* chaining = parsed.find(Types::FeatureChaining);
  ASSERT_NE(chaining, nullptr);
  ModelPrinterContext ctx = printer.bind(Doc(), parsed.text);
  try {
    print_element(*chaining, ctx);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "FeatureChaining cannot be printed directly");
  }
}

TEST(ModelPrinter, BindingEndsWithTheContextAndOnExceptions) {
  const Parsed parsed = parse("part def A { attribute b; } part x : A { attribute y :> x.b; }");
  ModelPrinter printer = sysml_printer();
  {
    ModelPrinterContext ctx = printer.bind(Doc(), parsed.text);
    EXPECT_TRUE(printer.is_bound());
  }
  EXPECT_FALSE(printer.is_bound());
  auto fail = [&] {
    ModelPrinterContext ctx = printer.bind(Doc(), parsed.text);
    print_element(*parsed.find(Types::FeatureChaining), ctx);
  };
  EXPECT_THROW(fail(), std::runtime_error);
  EXPECT_FALSE(printer.is_bound());
}

TEST(ModelPrinterDeathTest, BindingABoundPrinterEndsTheProcess) {
  ModelPrinter printer = sysml_printer();
  ModelPrinterContext ctx = printer.bind(Doc(), "");
  EXPECT_DEATH(printer.bind(Doc(), ""), "Cannot bind printer to multiple contexts!");
}

TEST(ModelPrinter, ModeDecidesReservedWords) {
  ModelPrinter printer = sysml_printer();
  EXPECT_TRUE(printer.needs_quotes("part"));
  EXPECT_TRUE(printer.needs_quotes("my name"));
  EXPECT_FALSE(printer.needs_quotes("engine"));
  printer.set_mode(PrintMode::KerML);
  EXPECT_FALSE(printer.needs_quotes("part"));
  EXPECT_TRUE(printer.needs_quotes("classifier"));
  printer.set_mode(PrintMode::KerML);
  EXPECT_EQ(printer.mode(), PrintMode::KerML);
}

TEST(ModelPrinter, FindTokenLooksAtDirectTokenChildren) {
  const Parsed parsed = parse("part def A;\npart def B :> A;");
  ModelPrinter printer = sysml_printer();
  const Element* b = parsed.find(Types::PartDefinition, 1);
  ASSERT_NE(b, nullptr);
  const auto def = printer.find_token(*b, "def");
  ASSERT_TRUE(def.has_value());
  EXPECT_EQ(def->row, 1u);
  EXPECT_EQ(def->column, 5u);
  EXPECT_FALSE(printer.find_token(*b, "specializes").has_value());
  // A name is a named child, never a token.
  EXPECT_FALSE(printer.find_token(*b, "B").has_value());
}

TEST(ModelPrinter, NamesAreQuotedAndEscaped) {
  Doc doc;
  EXPECT_EQ(lay_out(print_name(doc, "a'b\\c", true)), "'a\\'b\\\\c'");
  EXPECT_EQ(lay_out(print_name(doc, "engine", false)), "engine");
}

TEST(ModelPrinter, ErrorsNameTheirPlace) {
  const Parsed parsed = parse("part def A;\n\n    part def B;");
  const Element* b = parsed.find(Types::PartDefinition, 1);
  try {
    throw_print_error(b->cst_node(), "Broken");
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Broken, on line: 3, character: 5");
  }
  EXPECT_THROW(throw_print_error(std::nullopt, "Broken"), std::runtime_error);
}

}  // namespace
}  // namespace radude::sysml::testing
