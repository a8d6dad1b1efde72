// The text forms of reference ids and name kinds in messages.

#include <radude/basic_parser/syntax_tables.hpp>
#include <radude/sysml.model/references.hpp>

#include <gtest/gtest.h>

#include <limits>

namespace radude::sysml {
namespace {

TEST(TextFormsTest, ReferenceIdsAndNameKinds) {
    EXPECT_EQ(fmt::format("{}", ReferenceID{0}), "Reference#0");
    EXPECT_EQ(fmt::format("{}", ReferenceID{std::numeric_limits<std::uint32_t>::max()}), "Reference#4294967295");
    EXPECT_EQ(fmt::format("{}", NameID::Regular), "regular");
    EXPECT_EQ(fmt::format("{:>8}", NameID::Short), "   short");
    EXPECT_EQ(fmt::format("{}", static_cast<NameID>(2)), "unknown");
}

}  // namespace
}  // namespace radude::sysml
