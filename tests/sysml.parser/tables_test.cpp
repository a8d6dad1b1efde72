// The builder's tables against both grammars: every grammar field has a
// handler, every handler a grammar field, and every model-bearing node type
// a kind the builder can make. A grammar change that the builder does not
// cover fails here instead of at run time.

#include "builder_test_support.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace radude::sysml::testing {
namespace {

/// Named grammar symbols that are no model element: tokens, notes and the
/// keyword nodes read by the enumeration fields.
const std::set<std::string, std::less<>> kNotModelNodes{
    "NAME", "DECIMAL_VALUE", "REAL_VALUE", "STRING_VALUE", "REGULAR_COMMENT", "SINGLE_LINE_NOTE", "MULTILINE_NOTE",
    "UNEXPECTED", "FeatureDirectionKind", "VisibilityKind", "PortionKind", "RequirementConstraintKind",
    "StateSubactionKind", "TransitionFeatureKind", "TriggerKind"};

class TablesTest : public ::testing::TestWithParam<ModelLanguage> {};

TEST_P(TablesTest, EveryGrammarFieldHasAHandler) {
    const auto& language = BuilderLanguage::of(GetParam());
    const auto& grammar = language.tables.language;
    std::set<std::string, std::less<>> grammar_fields;
    for (std::uint32_t id = 1; id <= grammar.field_count(); ++id) {
        const auto name = grammar.field_name_for_id(tree_sitter::FieldId{static_cast<TSFieldId>(id)});
        ASSERT_TRUE(name.has_value());
        grammar_fields.insert(std::string(*name));
        const bool read_by_references = *name == "is_global" || *name == "segment";
        EXPECT_EQ(language.tables.fields.at(id).has_value(), !read_by_references) << *name;
    }
    for (std::string_view name : language.field_names) EXPECT_TRUE(grammar_fields.contains(name)) << name;
    EXPECT_EQ(language.field_names.size(), GetParam() == ModelLanguage::SysML ? 65u : 43u);
    EXPECT_TRUE(std::is_sorted(language.field_names.begin(), language.field_names.end()));
}

TEST_P(TablesTest, EveryNodeTypeIsAKindOrAKnownToken) {
    const auto& language = BuilderLanguage::of(GetParam());
    const auto& grammar = language.tables.language;
    std::size_t mapped = 0;
    for (std::uint32_t id = 0; id <= grammar.symbol_count(); ++id) {
        const tree_sitter::Symbol symbol{static_cast<TSSymbol>(id)};
        if (grammar.symbol_type(symbol) != TSSymbolTypeRegular) continue;
        const auto name = grammar.symbol_name(symbol);
        if (!name || name->empty() || name->front() < 'A' || name->front() > 'Z') continue;
        auto it = language.tables.symbol_types.find(symbol);
        if (it == language.tables.symbol_types.end()) {
            EXPECT_TRUE(kNotModelNodes.contains(*name)) << "node type without a kind: " << *name;
            continue;
        }
        ++mapped;
        const auto kind = static_cast<Types>(it->second.type);
        // A node the builder makes an element for must be of a concrete kind.
        if (!it->second.affixed) {
            EXPECT_FALSE(is_abstract_kind(kind)) << *name;
        }
        EXPECT_EQ(it->second.affixed, name->ends_with("Reference") && *name != "FeatureReferenceExpression") << *name;
    }
    EXPECT_GT(mapped, 50u);
}

TEST_P(TablesTest, SpecialSymbolsExist) {
    const auto& language = BuilderLanguage::of(GetParam());
    EXPECT_NE(language.open_paren.value, 0);
    EXPECT_NE(language.close_paren.value, 0);
    EXPECT_NE(language.comma.value, 0);
    EXPECT_NE(language.tables.special.single_line_note().value, 0);
    EXPECT_NE(language.tables.special.multi_line_note().value, 0);
    EXPECT_NE(language.tables.special.error_token().value, 0xFFFF);
}

INSTANTIATE_TEST_SUITE_P(Languages, TablesTest, ::testing::Values(ModelLanguage::SysML, ModelLanguage::KerML),
                         [](const auto& info) { return info.param == ModelLanguage::KerML ? "KerML" : "SysML"; });

}  // namespace
}  // namespace radude::sysml::testing
