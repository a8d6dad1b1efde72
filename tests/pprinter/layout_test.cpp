// The layout engine on hand-built documents, at several widths.
#include "print_helpers.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace radude::pprinter {
namespace {

using testing::print_text;
using testing::width;

struct WidthCase {
  std::uint32_t width;
  std::string expected;
};

// function(x, y) as a call whose arguments indent when the call breaks.
CommandRef<> call(Doc& doc) {
  const CommandRef<> args = doc.group(doc.concat({doc.text("x"), doc.comma(), doc.line(), doc.text("y")}));
  return doc.group(doc.concat({doc.text("function("), doc.indent(doc.concat({doc.soft_line(), args})), doc.soft_line(), doc.text(")")}));
}

TEST(Layout, NestedGroupsBreakOuterFirst) {
  const std::vector<WidthCase> cases = {
      {14, "function(x, y)"},
      {13, "function(\n    x, y\n)"},
      {8, "function(\n    x, y\n)"},
      {7, "function(\n    x,\n    y\n)"},
  };
  for (const auto& c : cases) {
    Doc doc;
    EXPECT_EQ(print_text(call(doc), width(c.width)), c.expected) << "width " << c.width;
  }
}

TEST(Layout, GroupFitsExactlyTheRemainingColumns) {
  for (std::uint64_t column : {0u, 3u}) {
    Doc doc;
    const CommandRef<> root = doc.group(doc.concat({doc.text("ab"), doc.line(), doc.text("cd")}));
    // "ab cd" takes 5 columns after `column`.
    EXPECT_EQ(print_text(root, width(5 + column), {column, 0}), "ab cd");
    EXPECT_EQ(print_text(root, width(4 + column), {column, 0}), "ab\ncd");
  }
}

TEST(Layout, HardLinesAndMarkersBreakEveryEnclosingGroup) {
  Doc doc;
  const CommandRef<> inner = doc.group(doc.concat({doc.text("a"), doc.line(), doc.text("b"), doc.hard_line(), doc.text("c")}));
  const CommandRef<> outer = doc.group(doc.concat({doc.text("["), doc.line(), inner, doc.line(), doc.text("]")}));
  EXPECT_EQ(print_text(outer, width(80)), "[\na\nb\nc\n]");

  // Without break_parent the line still ends the line, but the group was
  // laid out flat before it.
  Doc flat;
  const CommandRef<> plain =
      flat.group(flat.concat({flat.text("a"), flat.line(), flat.text("b"), flat.hard_line_no_break(), flat.text("c")}));
  EXPECT_EQ(print_text(plain, width(80)), "a b\nc");

  Doc marked;
  const CommandRef<> with_marker = marked.group(marked.concat({marked.text("a"), marked.line(), marked.text("b"), marked.break_parent()}));
  EXPECT_EQ(print_text(with_marker, width(80)), "a\nb");
}

TEST(Layout, BreakRequestOfTheBuilderForcesTheBreak) {
  Doc doc;
  const CommandRef<> root = doc.group(doc.concat({doc.text("a"), doc.line(), doc.text("b")}), GroupOptions{{}, {}, 1});
  EXPECT_EQ(print_text(root, width(80)), "a\nb");
}

TEST(Layout, AlternativesAreTriedInOrderAndTheLastBreaks) {
  // Content "aaaaaa" (6 wide), then "bbbb" (4), then "c" with a line.
  auto build = [](Doc& doc) {
    const CommandRef<> alternatives =
        doc.concat({doc.text("aaaaaa"), doc.text("bbbb"), doc.concat({doc.text("c"), doc.line(), doc.text("c")})});
    return doc.group(alternatives.cast<CommandSpan>());
  };
  const std::vector<WidthCase> cases = {{6, "aaaaaa"}, {5, "bbbb"}, {3, "c c"}, {2, "c\nc"}};
  for (const auto& c : cases) {
    Doc doc;
    EXPECT_EQ(print_text(build(doc), width(c.width)), c.expected) << "width " << c.width;
  }
}

TEST(Layout, FillWrapsLikeAParagraph) {
  const std::vector<WidthCase> cases = {
      {80, "aaa bbb ccc ddd ee"},
      {11, "aaa bbb ccc\nddd ee"},
      {8, "aaa bbb\nccc ddd\nee"},
      {3, "aaa\nbbb\nccc\nddd\nee"},
  };
  for (const auto& c : cases) {
    Doc doc;
    std::vector<CommandRef<>> items;
    for (std::string_view word : {"aaa", "bbb", "ccc", "ddd", "ee"}) {
      if (!items.empty()) items.push_back(doc.line());
      items.push_back(doc.text(word));
    }
    EXPECT_EQ(print_text(doc.fill(items), width(c.width)), c.expected) << "width " << c.width;
  }
}

TEST(Layout, FillOfOneOrTwoItemsAndEmptyFill) {
  Doc doc;
  EXPECT_EQ(print_text(doc.fill(std::span<const CommandRef<>>{}), width(10)), "");
  EXPECT_EQ(print_text(doc.fill({doc.text("ab"), doc.line()}), width(10)), "ab ");
  EXPECT_EQ(print_text(doc.concat({doc.fill({doc.text("abc"), doc.line()}), doc.text("x")}), width(2)), "abc\nx");
}

TEST(Layout, AlignmentBySpacesPrefixAndRoot) {
  Doc doc;
  const CommandRef<> body = doc.concat({doc.text("a"), doc.hard_line(), doc.text("b")});
  EXPECT_EQ(print_text(doc.align(2, body), width(80)), "a\n  b");
  EXPECT_EQ(print_text(doc.align_prefix(doc.static_text("> ").cast<StaticAsciiText>(), body), width(80)), "a\n> b");
  EXPECT_EQ(print_text(doc.align_tabs(2, body), width(80)), "a\n        b");

  // A root return goes back to the marked indentation; -1 and -7 undo one step.
  const CommandRef<> back_to_root = doc.dedent_to_root(doc.concat({doc.hard_line(), doc.text("r")}));
  const CommandRef<> marked = doc.indent(doc.mark_root(doc.indent(doc.concat({doc.hard_line(), doc.text("x"), back_to_root}))));
  EXPECT_EQ(print_text(marked, width(80)), "\n        x\n    r");
  EXPECT_EQ(print_text(doc.indent(doc.dedent_to_root(doc.concat({doc.hard_line(), doc.text("r")}))), width(80)), "\nr");
  for (int undo : {-1, -7}) {
    const CommandRef<> inner = doc.align(undo, doc.concat({doc.hard_line(), doc.text("u")}));
    EXPECT_EQ(print_text(doc.indent(doc.indent(inner)), width(80)), "\n    u") << undo;
  }
}

TEST(Layout, LiteralLinesUseTheRootAndDoNotTrim) {
  Doc doc;
  const CommandRef<> text = doc.concat({doc.text("a  "), doc.literal_line(), doc.text("b")});
  EXPECT_EQ(print_text(doc.indent(text), width(80)), "a  \nb");
  EXPECT_EQ(print_text(doc.indent(doc.mark_root(doc.indent(text))), width(80)), "a  \n    b");
}

TEST(Layout, IfBreakAndIndentIfBreakFollowTheLabelledGroup) {
  auto build = [](Doc& doc) {
    const StringID id("list");
    const CommandRef<> items = doc.concat({doc.soft_line(), doc.text("a"), doc.comma(), doc.line(), doc.text("b"),
                                           doc.if_break(doc.comma(), doc.empty(), id)});
    const CommandRef<> list = doc.group(doc.concat({doc.text("["), doc.indent(items), doc.soft_line(), doc.text("]")}),
                                        GroupOptions{id, {}, 0});
    // Outside the group, in a group that stays flat: follows the label.
    const CommandRef<> tail = doc.group(doc.concat({doc.if_break(doc.text(" broke"), doc.text(" flat"), id),
                                         doc.indent_if_break(doc.concat({doc.hard_line_no_break(), doc.text("t")}), id)}));
    return doc.concat({list, tail});
  };
  Doc wide;
  EXPECT_EQ(print_text(build(wide), width(80)), "[a, b] flat\nt");
  Doc narrow;
  EXPECT_EQ(print_text(build(narrow), width(6)), "[\n    a,\n    b,\n] broke\n    t");
}

TEST(Layout, IfBreakWithoutLabelFollowsTheCurrentMode) {
  auto build = [](Doc& doc) {
    return doc.group(doc.concat({doc.text("a"), doc.if_break(doc.text("!"), doc.text("?")), doc.line(), doc.text("b")}));
  };
  Doc wide;
  EXPECT_EQ(print_text(build(wide), width(80)), "a? b");
  Doc narrow;
  EXPECT_EQ(print_text(build(narrow), width(2)), "a!\nb");
}

TEST(Layout, ModeLabelForcesABreakWhenTheLabelledGroupBroke) {
  Doc doc;
  const StringID id("first");
  const CommandRef<> first =
      doc.group(doc.concat({doc.text("aaaa"), doc.line(), doc.text("bbbb")}), GroupOptions{id, {}, 0});
  const CommandRef<> second = doc.group(doc.concat({doc.text("c"), doc.line(), doc.text("d")}), GroupOptions{{}, id, 0});
  EXPECT_EQ(print_text(doc.concat({first, doc.hard_line(), second}), width(5)), "aaaa\nbbbb\nc\nd");
  Doc fits;
  const CommandRef<> first_flat = fits.group(fits.concat({fits.text("a"), fits.line(), fits.text("b")}), GroupOptions{id, {}, 0});
  const CommandRef<> second_flat = fits.group(fits.concat({fits.text("c"), fits.line(), fits.text("d")}), GroupOptions{{}, id, 0});
  EXPECT_EQ(print_text(fits.concat({first_flat, fits.hard_line(), second_flat}), width(5)), "a b\nc d");
}

TEST(Layout, LineSuffixesWaitForTheEndOfTheLine) {
  Doc doc;
  const CommandRef<> line = doc.concat({doc.text("a"), doc.line_suffix(doc.text(" // one")), doc.text(";  "),
                                        doc.line_suffix(doc.text(" // two")), doc.hard_line(), doc.text("b")});
  // The blanks before the suffixes stay: trimming happens at the line end,
  // after the suffixes were printed.
  EXPECT_EQ(print_text(line, width(80)), "a;   // one // two\nb");

  EXPECT_EQ(print_text(doc.concat({doc.text("x"), doc.line_suffix(doc.text(" // end"))}), width(80)), "x // end");

  // A boundary forces the line end, also inside a flat group.
  const CommandRef<> bounded = doc.group(
      doc.concat({doc.text("a"), doc.line_suffix(doc.text(" // c")), doc.line_suffix_boundary(), doc.text("b")}));
  EXPECT_EQ(print_text(bounded, width(80)), "a // c\nb");
  EXPECT_EQ(print_text(doc.group(doc.concat({doc.text("a"), doc.line_suffix_boundary(), doc.text("b")})), width(80)), "ab");
}

TEST(Layout, TrailingBlanksAreTrimmedBeforeLineEnds) {
  Doc doc;
  EXPECT_EQ(print_text(doc.concat({doc.text("a \t "), doc.text("  "), doc.hard_line(), doc.text("b")}), width(80)),
            "a\nb");
  EXPECT_EQ(print_text(doc.concat({doc.text("a  "), doc.trim(), doc.text("b")}), width(80)), "ab");
  // Blank indentation of an empty line goes too.
  EXPECT_EQ(print_text(doc.indent(doc.concat({doc.text("a"), doc.hard_line(), doc.hard_line(), doc.text("b")})),
                       width(80)),
            "a\n\n    b");
  // Trimming moves the column back, so what follows is measured from there.
  const CommandRef<> after_trim =
      doc.concat({doc.text("abc   "), doc.trim(), doc.group(doc.concat({doc.text("de"), doc.line(), doc.text("f")}))});
  EXPECT_EQ(print_text(after_trim, width(8)), "abcde f");
}

TEST(Layout, TrimKeepsPlaceholdersAndReplacesPartlyBlankTexts) {
  Doc doc;
  const CommandRef<> root = doc.concat({doc.text("a  "), doc.placeholder(), doc.placeholder(), doc.trim(), doc.text("b")});
  auto printer = Printer::create();
  const PrintedPieces printed = Printer::print(printer, root, width(80));
  ASSERT_EQ(printed.pieces().size(), 4u);
  EXPECT_EQ(text_of(*printed.pieces()[0]), "a");
  EXPECT_EQ(printed.pieces()[1]->index(), kind_index_v<Placeholder>);
  EXPECT_EQ(printed.pieces()[2]->index(), kind_index_v<Placeholder>);
  EXPECT_EQ(printed.str(), "ab");
}

TEST(Layout, ConditionalLineStaysFlatWhenBreakingGainsNothing) {
  Doc doc;
  // At column 1 inside an indentation of 4, breaking would not move left.
  const CommandRef<> root = doc.indent(doc.concat({doc.text("a"), doc.conditional_line(), doc.text("b")}));
  EXPECT_EQ(print_text(root, width(80)), "a b");
  const CommandRef<> far = doc.indent(doc.concat({doc.text("abcd"), doc.conditional_line(), doc.text("b")}));
  EXPECT_EQ(print_text(far, width(80)), "abcd\n    b");
}

TEST(Layout, FinalNewlineAndLineEnds) {
  Doc doc;
  PrinterConfig defaults;
  EXPECT_EQ(print_text(doc.concat({doc.text("a"), doc.hard_line(), doc.brace_close()}), defaults), "a\n}\n");
  EXPECT_EQ(print_text(doc.concat({doc.text("a"), doc.hard_line()}), defaults), "a\n");
  EXPECT_EQ(print_text(doc.empty(), defaults), "");
  // No trimming at the end of the document.
  EXPECT_EQ(print_text(doc.text("a "), defaults), "a \n");

  PrinterConfig crlf;
  crlf.line_end = LineEnd::CRLF;
  EXPECT_EQ(print_text(doc.concat({doc.text("a"), doc.hard_line(), doc.text("b")}), crlf), "a\r\nb\r\n");
  PrinterConfig no_final;
  no_final.add_final_newline = false;
  EXPECT_EQ(print_text(doc.text("a"), no_final), "a");
}

TEST(Layout, TabIndentationKeepsPrintedAndCountedColumnsEqual) {
  PrinterConfig tabs = width(80);
  tabs.use_spaces = false;
  Doc doc;
  const CommandRef<> next_line = doc.concat({doc.hard_line(), doc.text("x")});
  EXPECT_EQ(print_text(doc.indent(doc.indent(next_line)), tabs), "\n\t\tx");
  // Two columns of alignment, then a level: the tab completes the cell.
  EXPECT_EQ(print_text(doc.align(2, doc.indent(next_line)), tabs), "\n  \tx");
  // Alignment that crosses a tab stop: a tab, then the rest as spaces.
  EXPECT_EQ(print_text(doc.align(2, doc.align(3, next_line)), tabs), "\n  \t x");
  // Alignment from column 2 by 1 reaches no stop: exactly one more space.
  const CommandRef<> measured = doc.concat(
      {doc.hard_line(), doc.group(doc.concat({doc.text("ab"), doc.line(), doc.text("c")}))});
  PrinterConfig narrow = tabs;
  narrow.line_width = 7;
  EXPECT_EQ(print_text(doc.align(2, doc.align(1, measured)), narrow), "\n   ab c");
  narrow.line_width = 6;
  EXPECT_EQ(print_text(doc.align(2, doc.align(1, measured)), narrow), "\n   ab\n   c");
}

TEST(Layout, StartLevelsIndentEveryLine) {
  Doc doc;
  const CommandRef<> root = doc.concat({doc.text("a"), doc.hard_line(), doc.text("b")});
  EXPECT_EQ(print_text(root, width(80), {0, 1}), "a\n    b");
  // The start levels cannot be undone.
  EXPECT_EQ(print_text(doc.dedent(root), width(80), {0, 1}), "a\n    b");
}

TEST(Layout, TabWidthZeroIsRefusedAndThePrinterStaysUsable) {
  Doc doc;
  const CommandRef<> root = doc.indent(doc.concat({doc.text("a"), doc.hard_line(), doc.text("b")}));
  auto printer = Printer::create();
  PrinterConfig zero;
  zero.tab_width = 0;
  EXPECT_THROW(Printer::print(printer, root, zero), std::invalid_argument);
  EXPECT_EQ(Printer::print(printer, root, width(80)).str(), "a\n    b");
}

TEST(Layout, APrinterIsReusedAcrossDocuments) {
  auto printer = Printer::create();
  const StringID id("g");
  Doc first;
  const CommandRef<> broken = first.group(first.concat({first.text("aaaa"), first.line(), first.text("b")}), GroupOptions{id, {}, 0});
  EXPECT_EQ(Printer::print(printer, first.concat({broken, first.if_break(first.text("!"), first.text("?"), id)}),
                           width(3))
                .str(),
            "aaaa\nb!");
  // The label recorded in the first print does not leak into the second.
  Doc second;
  EXPECT_EQ(Printer::print(printer, second.group(second.if_break(second.text("!"), second.text("?"), id)), width(80)).str(),
            "?");
  // Printed pieces keep their document alive.
  PrintedPieces kept = [&] {
    Doc local;
    return Printer::print(printer, local.text("still here"), width(80));
  }();
  EXPECT_EQ(kept.str(), "still here");
}

TEST(Layout, DeepNestingIsLaidOutAndReleasedWithoutRecursion) {
  Doc doc;
  CommandRef<> nested = doc.concat({doc.hard_line(), doc.text("x")});
  constexpr int kDepth = 3000;
  for (int i = 0; i < kDepth; ++i) nested = doc.indent(nested);
  PrinterConfig config = width(80);
  config.tab_width = 1;
  const std::string printed = print_text(doc.group(nested), config);
  EXPECT_EQ(printed.size(), 1u + kDepth + 1u);
  EXPECT_EQ(printed.back(), 'x');
}

TEST(Layout, PrintingTheSameDocumentTwiceGivesTheSameText) {
  Doc doc;
  const CommandRef<> root = call(doc);
  const std::string first = print_text(root, width(5));
  EXPECT_EQ(print_text(root, width(5)), first);
  EXPECT_EQ(print_text(root, width(80)), "function(x, y)");
}

}  // namespace
}  // namespace radude::pprinter
