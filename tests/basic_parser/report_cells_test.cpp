#include "radude/basic_parser/report_cells.hpp"

#include <gtest/gtest.h>

namespace radude {
namespace {

TEST(ReportCells, NumbersAndIndicesShowAPlaceholderWithTheFieldsWidth) {
    EXPECT_EQ(fmt::format("{:>9.2f}", NumberCell{0.0}), "        -");
    EXPECT_EQ(fmt::format("{:>9.2f}", NumberCell{-0.0}), "        -");
    EXPECT_EQ(fmt::format("{:>9.2f}", NumberCell{12.345}), "    12.35");
    EXPECT_EQ(fmt::format("{:*<5}", NumberCell{0, "n/a"}), "n/a**");
    EXPECT_EQ(fmt::format("{:>8d}", IndexCell{}), "       -");
    EXPECT_EQ(fmt::format("{:>8d}", IndexCell{7}), "       7");
    EXPECT_EQ(fmt::format("{:>8d}", IndexCell{0}), "       0") << "a present zero is a value";
}

TEST(ReportCells, CountedNounsAgreeWithTheirCount) {
    EXPECT_EQ(fmt::format("{}", CountedNoun{1, "error", "errors"}), "1 error");
    EXPECT_EQ(fmt::format("{}", CountedNoun{0, "warning", "warnings"}), "0 warnings");
    EXPECT_EQ(fmt::format("{:>3}", CountedNoun{12, "error", "errors"}), " 12 errors");
}

} // namespace
} // namespace radude

#include "radude/basic_parser/syntax_tables.hpp"

namespace radude {
namespace {

TEST(CommentPositions, AreNamedWithTheFieldsWidthAndAlignment) {
    EXPECT_EQ(fmt::format("[{:>9}]", CommentKind::Leading), "[  leading]");
    EXPECT_EQ(fmt::format("{}", CommentKind::Trailing), "trailing");
    EXPECT_EQ(fmt::format("{}", static_cast<CommentKind>(7)), "unknown");
}

} // namespace
} // namespace radude
