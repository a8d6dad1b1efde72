#include "radude/basic_parser/node_ref.hpp"

#include "test_document.hpp"

#include <gtest/gtest.h>

namespace radude {
namespace {

TEST(NodeHandles, OptionalAndTypedHandles) {
    auto doc = testing::make_test_document("file:///handles.sysml");
    auto& node = testing::as_test(doc).add_node(7);

    OptionalNodeRef<BasicAstNode> empty;
    EXPECT_FALSE(empty.has_value());
    try {
        (void)empty.value_or_throw();
        FAIL() << "expected an exception";
    } catch (const ExceptionWithSource<BadOptionalAccess>& e) {
        EXPECT_GT(e.where().line(), 0u) << "the call's location travels with it";
    }
    EXPECT_DEATH((void)empty.unwrap(), "this->has_value\\(\\)");

    OptionalNodeRef<BasicAstNode> held(&node);
    EXPECT_EQ(held.unwrap().get(), &node);
    EXPECT_EQ(NodeRef<BasicAstNode>::unchecked_from(held).get(), &node);

    NodeRefVector<BasicAstNode> list;
    list.push_back(NodeRef<BasicAstNode>(node));
    EXPECT_EQ(list[0].type, 7);
    EXPECT_EQ(list[0].node, &node);
    EXPECT_DEATH((void)list[1], "Index 1 is out of bounds for size 1");
}

} // namespace
} // namespace radude
