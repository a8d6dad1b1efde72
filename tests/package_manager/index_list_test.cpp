// The effective index list.
#include <gtest/gtest.h>

#include "radude/package_manager/index_list.hpp"

using namespace pelmar_core::index_list;

TEST(IndexList, OrderOfIndexes) {
    std::vector<ConfiguredIndex> configured{{"https://c/default", std::nullopt, true}, {"https://c/plain", std::nullopt, std::nullopt},
                                            {"https://c/no", std::nullopt, false}};
    EXPECT_EQ(effective_index_list({"https://i"}, configured, {}),
              (std::vector<std::string>{"https://i", "https://c/plain", "https://c/no", "https://c/default"}));
    EXPECT_EQ(effective_index_list({}, configured, {"https://d"}), (std::vector<std::string>{"https://c/plain", "https://c/no", "https://d"}));
    EXPECT_EQ(effective_index_list({}, {}, {}), (std::vector<std::string>{default_public_index}));
    EXPECT_EQ(effective_index_list({"https://i"}, {}, {"https://d1", "https://d2"}), (std::vector<std::string>{"https://i", "https://d1", "https://d2"}));
}
