// Commands, handles and references, document storage and the builders.
#include "print_helpers.hpp"

#include <gsl/narrow>
#include <gtest/gtest.h>

namespace radude::pprinter {
namespace {

using testing::print_text;
using testing::width;

std::vector<CommandHandle> handles_of(const CommandRef<>& span) {
  const auto handles = span.cast<CommandSpan>().handles();
  return {handles.begin(), handles.end()};
}

TEST(StaticCommands, EntriesByNumber) {
  Doc doc;
  EXPECT_EQ(static_commands().size(), 301u);
  EXPECT_EQ(doc.ascii('a').handle(), CommandHandle::of_static(225));
  EXPECT_EQ(doc.ascii('(').handle(), CommandHandle::of_static(168));
  EXPECT_EQ(text_of(static_commands()[0]), std::string_view("\x80", 1));
  EXPECT_EQ(text_of(static_commands()[255]), "(");
  EXPECT_EQ(text_of(static_commands()[entry::kCrLf]), "\r\n");
  EXPECT_EQ(text_of(static_commands()[entry::kTwoSpacesStar]), "  *");
  EXPECT_EQ(std::get<Line>(static_commands()[entry::kHardLine]).break_parent, true);
  EXPECT_EQ(std::get<Line>(static_commands()[entry::kConditionalLine]).conditional, true);
  EXPECT_EQ(CommandHandle::of_static(300).raw(), 0x8000012Cu);

  // Static entries are valid in a document without commands; runtime 0 is not.
  EXPECT_TRUE(doc.is_valid(CommandHandle::of_static(0)));
  EXPECT_TRUE(doc.is_valid(CommandHandle::of_static(300)));
  EXPECT_FALSE(doc.is_valid(CommandHandle::of_static(301)));
  EXPECT_FALSE(doc.is_valid(CommandHandle::of_runtime(0)));
  const CommandRef<> empty = CommandHandle::of_static(300).resolve(doc);
  EXPECT_TRUE(empty.cast<CommandSpan>().empty());
  EXPECT_FALSE(empty.cast<CommandSpan>().get(0).has_value());
}

TEST(Commands, TextWidthIsMeasuredOnceAndCopiedWithTheText) {
  Text text("日本", std::pmr::get_default_resource());
  EXPECT_EQ(text.cached_width(), -1);
  EXPECT_EQ(text.width(), 4);
  EXPECT_EQ(text.cached_width(), 4);
  Text copy(text);
  EXPECT_EQ(copy.cached_width(), 4);
  EXPECT_EQ(copy.text(), "日本");
  Text moved(std::move(copy));
  EXPECT_EQ(moved.text(), "日本");
  EXPECT_EQ(copy.text(), "");
}

TEST(Commands, ChildrenOfEachShape) {
  Doc doc;
  const CommandRef<> if_break = doc.if_break(doc.text("b"), doc.text("f"));
  EXPECT_EQ(child_count(if_break.get()), 2u);
  EXPECT_FALSE(child_at(if_break.get(), 2, false).has_value());
  EXPECT_FALSE(child_at(static_commands()[entry::kLine], 0, false).has_value());
  const CommandRef<> group = doc.group(doc.text("x"));
  EXPECT_EQ(group.cast<Group>().alternatives(), std::nullopt);
  EXPECT_EQ(*child_at(group.get(), 0, true), *child_at(group.get(), 0, false));
}

TEST(Commands, TypedAccessorsReadTheFields) {
  Doc doc;
  const CommandRef<> child = doc.text("c");
  const auto group = doc.group(child, GroupOptions{StringID("g"), {}, 1}).cast<Group>();
  EXPECT_EQ(group.id(), StringID("g"));
  EXPECT_EQ(group.mode_label(), std::nullopt);
  EXPECT_EQ(group.break_request(), 1);
  EXPECT_EQ(group.content().handle(), child.handle());

  const auto align = doc.align_prefix(doc.text(">>").cast<Text>(), child).cast<Align>();
  EXPECT_EQ(std::get<CommandRef<Text>>(align.amount()).text(), ">>");
  const auto tabs = doc.align_tabs(3, child).cast<Align>();
  EXPECT_EQ(std::get<Align::Tabs>(tabs.amount()).n, 3);
  EXPECT_EQ(doc.indent_if_break(child, StringID("l"), true).cast<IndentIfBreak>().negate(), true);
  EXPECT_EQ(doc.if_break(child, child).cast<IfBreak>().group_label(), std::nullopt);
}

TEST(Storage, ReleasedSlotsAreReusedPerKindNewestFirst) {
  Doc doc;
  const CommandHandle a = doc.indent(doc.text("a")).handle();
  const CommandHandle b = doc.indent(doc.text("b")).handle();
  doc.release(a);
  doc.release(b);
  const std::size_t next_new = doc.size();
  EXPECT_EQ(doc.dedent(doc.empty()).handle().index_, next_new);  // another kind: a new slot
  EXPECT_EQ(doc.indent(doc.empty()).handle(), b);
  EXPECT_EQ(doc.indent(doc.empty()).handle(), a);
}

TEST(Storage, BlocksNeverMove) {
  Doc doc;
  const CommandRef<> first = doc.text("first");
  const Command* address = &first.get();
  for (int i = 0; i < 512; ++i) doc.text("x");
  EXPECT_EQ(doc.size(), 513u);
  EXPECT_EQ(&first.get(), address);
  EXPECT_EQ(CommandHandle::of_runtime(512).resolve(doc).cast<Text>().text(), "x");
}

TEST(Storage, ClearStartsOverFromHandleZero) {
  Doc doc;
  doc.text("a");
  doc.text("b");
  doc.clear();
  EXPECT_FALSE(doc.is_valid(CommandHandle::of_runtime(0)));
  EXPECT_EQ(doc.indent(doc.empty()).handle(), CommandHandle::of_runtime(0));
}

TEST(Storage, APrintHandsBackTheCommandsItMadeButKeepsTexts) {
  Doc doc;
  // Three broken indent-if-breaks make three Indents, two partial trims two texts.
  const StringID never("unrecorded");
  std::vector<CommandRef<>> parts;
  for (int i = 0; i < 3; ++i) parts.push_back(doc.indent_if_break(doc.text("i"), never));
  for (int i = 0; i < 2; ++i) parts.push_back(doc.concat({doc.text("t  "), doc.trim()}));
  const CommandRef<> root = doc.concat(parts);
  const std::size_t before = doc.size();
  EXPECT_EQ(print_text(root, width(80)), "iiitt");
  EXPECT_EQ(doc.size(), before + 5);
  const auto& indents = doc.data().free_lists[kind_index_v<Indent>].handles;
  ASSERT_EQ(indents.size(), 3u);
  for (CommandHandle handle : indents) EXPECT_GE(handle.index_, before);
  EXPECT_TRUE(doc.data().free_lists[kind_index_v<Text>].handles.empty());
  EXPECT_FALSE(doc.data().printing.load());
}

TEST(Builders, ConcatKeepsShortSpansInline) {
  Doc doc;
  EXPECT_EQ(doc.concat(std::span<const CommandRef<>>{}).handle(), CommandHandle::of_static(entry::kEmpty));
  std::vector<CommandRef<>> items;
  for (int i = 0; i < 7; ++i) items.push_back(doc.text("x"));
  EXPECT_EQ(doc.concat(std::span(items).first(6)).index(), kind_index_v<SmallSpan>);
  const CommandRef<> large = doc.concat(items, true);
  EXPECT_EQ(large.index(), kind_index_v<LargeSpan>);
  EXPECT_EQ(handles_of(large).front(), items.back().handle());
  EXPECT_EQ(handles_of(doc.concat({items[0], items[1]}, true)),
            (std::vector{items[1].handle(), items[0].handle()}));
}

TEST(Builders, GroupOverAlternatives) {
  Doc doc;
  const CommandRef<> a = doc.text("a");
  const CommandRef<> b = doc.text("b");
  const auto single = doc.group(doc.concat({a}).cast<CommandSpan>()).cast<Group>();
  EXPECT_EQ(single.alternatives(), std::nullopt);
  EXPECT_EQ(single.content().handle(), a.handle());
  const auto two = doc.group({a, b}).cast<Group>();
  ASSERT_TRUE(two.alternatives().has_value());
  EXPECT_EQ(two.content().handle(), a.handle());
  EXPECT_EQ(two.alternatives()->size(), 2u);
}

TEST(Builders, IntersperseInPlaceOrIntoALargeSpan) {
  Doc doc;
  const CommandRef<> a = doc.text("a"), b = doc.text("b"), c = doc.text("c"), p = doc.comma();
  EXPECT_EQ(handles_of(doc.intersperse(doc.concat({a, b, c}), p)),
            (std::vector{a.handle(), p.handle(), b.handle(), p.handle(), c.handle()}));
  EXPECT_EQ(handles_of(doc.intersperse(doc.concat({a, b, c}), p, true)),
            (std::vector{a.handle(), p.handle(), b.handle(), p.handle(), c.handle(), p.handle()}));
  EXPECT_EQ(handles_of(doc.intersperse(doc.concat({a}), p)), (std::vector{a.handle()}));
  EXPECT_EQ(handles_of(doc.intersperse(doc.concat({a}), p, true)), (std::vector{a.handle(), p.handle()}));
  EXPECT_EQ(doc.intersperse(doc.empty(), p).handle(), CommandHandle::of_static(entry::kEmpty));

  const CommandRef<> four = doc.concat({a, b, c, a});
  const CommandRef<> seven = doc.intersperse(four, p);
  EXPECT_NE(seven.handle(), four.handle());
  EXPECT_EQ(seven.index(), kind_index_v<LargeSpan>);
  EXPECT_EQ(print_text(seven, width(80)), "a,b,c,a");
  EXPECT_EQ(doc.concat({a}).handle(), four.handle());  // the old inline slot is reused
}

TEST(Builders, FillAppend) {
  Doc doc;
  const CommandRef<> x = doc.text("x"), s = doc.line();
  const CommandRef<> on_empty = doc.fill(doc.empty());
  const CommandRef<> filled = doc.fill_append(on_empty, std::vector{x});
  EXPECT_NE(filled.handle(), on_empty.handle());
  EXPECT_EQ(print_text(filled, width(80)), "x");

  const CommandRef<> five = doc.fill({x, s, x, s, x});
  const CommandRef<> seven = doc.fill_append(five, std::vector{s, x});
  EXPECT_EQ(seven.cast<Fill>().items().index(), kind_index_v<LargeSpan>);
  EXPECT_EQ(print_text(seven, width(80)), "x x x x");
  const CommandRef<> eight = doc.fill_append(seven, std::vector{s, doc.text("y")});
  EXPECT_EQ(eight.handle(), seven.handle());  // a heap span grows in place
  EXPECT_EQ(print_text(eight, width(80)), "x x x x y");

  const CommandRef<> text = doc.text("t");
  EXPECT_EQ(print_text(doc.fill_append(text, std::vector{x}), width(80)), "tx");
}

TEST(Builders, IndentToColumn) {
  Doc doc;
  const CommandRef<> r = doc.concat({doc.hard_line(), doc.text("r")});
  const CommandRef<> wrapped = doc.indent_to_column(10, 4, r);
  // dedent-to-root(indent(indent(align 2 (r))))
  const auto root = wrapped.cast<Align>();
  EXPECT_EQ(std::get<Align::Spaces>(root.amount()).n, kAlignToRoot);
  const auto aligned = root.child().cast<Indent>().child().cast<Indent>().child().cast<Align>();
  EXPECT_EQ(std::get<Align::Spaces>(aligned.amount()).n, 2);
  EXPECT_EQ(print_text(doc.indent(wrapped), width(80)), "\n          r");
  EXPECT_EQ(doc.indent_to_column(0, 4, r).handle(), r.handle());
  EXPECT_THROW(doc.indent_to_column(3, -1, r), gsl::narrowing_error);
  EXPECT_THROW(doc.indent_to_column(3, std::int64_t{1} << 40, r), gsl::narrowing_error);
}

TEST(Builders, TextLinesAndLabels) {
  Doc doc;
  const CommandRef<> lines = doc.text_lines("a\r\nb\n");
  const auto span = lines.cast<CommandSpan>();
  ASSERT_EQ(span.size(), 5u);
  EXPECT_EQ(span[0].cast<Text>().text(), "a");
  EXPECT_EQ(span[1].handle(), CommandHandle::of_static(entry::kLiteralLineNoBreak));
  EXPECT_EQ(span[4].cast<Text>().text(), "");
  EXPECT_EQ(doc.text_lines("").handle(), CommandHandle::of_static(entry::kEmpty));

  const CommandRef<> labelled = doc.label(StringID("name"), doc.text("x"));
  const CommandRef<> mapped =
      doc.map_through_label(labelled, 2, [&](int n, const CommandRef<>& inner) { return doc.align(n, inner); });
  EXPECT_EQ(doc.label_of(mapped), StringID("name"));
  EXPECT_EQ(mapped.cast<Label>().child().index(), kind_index_v<Align>);
  EXPECT_EQ(strip_indentation(mapped.cast<Label>().child()).cast<Text>().text(), "x");
  EXPECT_EQ(doc.label_of(doc.text("y")), std::nullopt);
}

TEST(Cursor, WalksChildrenInOrder) {
  Doc doc;
  CommandCursor cursor(doc.text("leaf"));
  EXPECT_EQ(cursor.depth(), 1u);
  EXPECT_FALSE(cursor.goto_first_child());
  EXPECT_FALSE(cursor.goto_parent());

  const CommandRef<> b = doc.text("b"), f = doc.text("f");
  cursor.reset(doc.if_break(b, f));
  ASSERT_TRUE(cursor.goto_first_child());
  EXPECT_EQ(cursor.current().ref.handle(), b.handle());
  ASSERT_TRUE(cursor.goto_next_sibling());
  EXPECT_EQ(cursor.current().ref.handle(), f.handle());
  EXPECT_FALSE(cursor.goto_next_sibling());
  ASSERT_TRUE(cursor.goto_previous_sibling());
  EXPECT_EQ(cursor.current().ref.handle(), b.handle());
  EXPECT_TRUE(cursor.goto_parent());
  ASSERT_TRUE(cursor.goto_last_child());
  EXPECT_EQ(cursor.current().ref.handle(), f.handle());
}

struct PropagationCase {
  const char* name;
  std::function<CommandRef<>(Doc&, CommandRef<>& inner)> build;
  std::uint8_t outer;
  std::uint8_t inner;
};

TEST(BreakPropagation, MarksGroupsThatMustBreak) {
  const std::vector<PropagationCase> cases = {
      {"hard line with break_parent",
       [](Doc& d, CommandRef<>& inner) { return inner = d.group(d.concat({d.text("a"), d.hard_line()})); }, 2, 2},
      {"hard line without break_parent",
       [](Doc& d, CommandRef<>& inner) { return inner = d.group(d.concat({d.text("a"), d.hard_line_no_break()})); },
       0, 0},
      {"marker inside a line suffix",
       [](Doc& d, CommandRef<>& inner) { return inner = d.group(d.line_suffix(d.break_parent())); }, 2, 2},
      {"nested groups",
       [](Doc& d, CommandRef<>& inner) {
         inner = d.group(d.hard_line());
         return d.group(d.concat({d.text("x"), inner}));
       },
       2, 2},
      {"outer group with alternatives keeps its choice",
       [](Doc& d, CommandRef<>& inner) {
         inner = d.group(d.hard_line());
         return d.group({inner, d.text("alt")});
       },
       0, 2},
      {"requested break climbs",
       [](Doc& d, CommandRef<>& inner) {
         inner = d.group(d.text("x"), GroupOptions{{}, {}, 1});
         return d.group(inner);
       },
       2, 1},
      {"requested break stays 1 with a hard line inside",
       [](Doc& d, CommandRef<>& inner) { return inner = d.group(d.hard_line(), GroupOptions{{}, {}, 1}); }, 1, 1},
      {"shared group in both branches of an if-break",
       [](Doc& d, CommandRef<>& inner) {
         inner = d.group(d.hard_line());
         return d.group(d.if_break(inner, inner));
       },
       2, 2},
  };
  for (const auto& c : cases) {
    Doc doc;
    CommandRef<> inner = doc.empty();
    const CommandRef<> outer = c.build(doc, inner);
    doc.propagate_breaks(outer);
    EXPECT_EQ(outer.cast<Group>().break_request(), c.outer) << c.name;
    EXPECT_EQ(inner.cast<Group>().break_request(), c.inner) << c.name;
    // A second pass leaves the same values.
    doc.propagate_breaks(outer);
    EXPECT_EQ(outer.cast<Group>().break_request(), c.outer) << c.name;
  }
  Doc doc;
  doc.propagate_breaks(doc.concat({doc.text("a"), doc.hard_line()}));  // outside every group: nothing to mark
}

using ContractDeathTest = ::testing::Test;

TEST_F(ContractDeathTest, MisuseEndsTheProcess) {
  Doc doc;
  Doc other;
  const CommandRef<> foreign = other.text("x");
  EXPECT_DEATH(doc.indent(foreign), "Logic error: cannot use references from other contexts!");
  EXPECT_DEATH(doc.concat({doc.text("a"), foreign}), "Logic error: cannot use references from other contexts!");
  EXPECT_DEATH(doc.concat_handles(std::vector{CommandHandle::of_runtime(99)}), "An invalid handle was passed!");
  EXPECT_DEATH(doc.release(CommandHandle::of_static(3)),
               "Postcondition failed: handle.index_ < static_commands\\(\\).size\\(\\) && !runtime_only");
  EXPECT_DEATH(CommandHandle::of_runtime(7).resolve(doc), "Postcondition failed: ctx.is_valid\\(\\*this\\)");
  EXPECT_DEATH(doc.text("g").cast<Group>(), "Postcondition failed: self.template holds<T>\\(\\)");
  EXPECT_DEATH(doc.empty().cast<CommandSpan>().front_handle(), "Postcondition failed: !span.empty\\(\\)");
  const auto three = doc.concat({doc.text("a"), doc.text("b"), doc.text("c")}).cast<CommandSpan>();
  EXPECT_DEATH(three[3], "Postcondition failed: i < \\(\\*this\\).size\\(\\)");

  // A typed reference kept across a clear meets a command of another kind.
  Doc cleared;
  const auto group = cleared.group(cleared.empty()).cast<Group>();
  cleared.clear();
  cleared.text("t");
  EXPECT_DEATH((void)group.break_request(), "Attempting to access invalidated value, 3 != 15");

  {
    detail::PrintGuard guard(doc);
    EXPECT_DEATH(doc.clear(), "Cannot clear Doc while it is being printed");
    EXPECT_DEATH(detail::PrintGuard second(doc), "Document is already being printed!");
  }
  doc.clear();  // allowed again once the print ended
}

}  // namespace
}  // namespace radude::pprinter
