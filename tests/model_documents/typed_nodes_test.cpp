// The typed node layer over the model's kinds: tests and casts of nodes by
// class, handles over several classes, and the type names of the traits.

#include <radude/basic_parser/typed_node.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/traits.hpp>

#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

DocumentOptions options_for(const char* url) {
    return {.url = boost::urls::url(url), .language = StringID("sysml")};
}

TEST(TypedNodes, CastsFollowTheKindTables) {
    auto doc = make_document(options_for("file:///typed.sysml"));
    AstNode<SysMLTraits>& part = doc->make_element(Types::PartDefinition);

    EXPECT_TRUE(part.is<Classifier>());
    EXPECT_TRUE(part.is<Type>());
    EXPECT_FALSE(part.is<Feature>());
    EXPECT_TRUE((part.is_any<Feature, Classifier>()));
    EXPECT_FALSE((part.is_any<Feature, Relationship>()));

    NodeRef<Type> type = part.cast<Type>();
    EXPECT_EQ(static_cast<BasicAstNode*>(type.get()), static_cast<BasicAstNode*>(&part));
    const auto& same = part;
    NodeRef<const Classifier> classifier = same.cast<Classifier>();
    EXPECT_EQ(classifier->type_id(), Types::PartDefinition);

    auto either = part.cast_any<Feature, Classifier>();
    EXPECT_EQ(either.unchecked_as<Classifier>(), unchecked_as<Classifier>(static_cast<Element*>(&part)));
    EXPECT_EQ(either.upcast<Type>().get(), type.get());

    EXPECT_DEATH((void)part.cast<Feature>(), "Cannot cast PartDefinition to Feature");
    EXPECT_DEATH((void)(part.cast_any<Feature, Relationship>()),
                 "Cannot cast PartDefinition to any of Feature, Relationship");
}

TEST(TypedNodes, TypedHandlesNarrowWithoutTouchingTheNode) {
    auto doc = make_document(options_for("file:///typed.sysml"));
    Element& feature = doc->make_element(Types::PartUsage);
    TypedRef<Feature, Classifier> typed(feature.cast_any<Feature, Classifier>());
    EXPECT_EQ(typed.type, static_cast<std::uint8_t>(Types::PartUsage));
    ASSERT_TRUE(SysMLTraits::is<Feature>(typed.type));
    TypedRef<Feature> narrowed = typed.cast<Feature>();
    EXPECT_EQ(narrowed.node, unchecked_as<Feature>(&feature));

    OptionalNodeRef<Feature, Classifier> none;
    EXPECT_FALSE(none.has_value());
    OptionalNodeRef<Feature, Classifier> some(typed.ref());
    EXPECT_EQ(some.unwrap(), typed.ref());
}

TEST(TypedNodes, TypeNamesAreTheKindsInOrder) {
    auto names = SysMLTraits::type_names();
    ASSERT_EQ(names.size(), kind_count);
    for (std::size_t k = 0; k < kind_count; ++k) EXPECT_EQ(names[k], kind_name(static_cast<Types>(k)));
    EXPECT_EQ(names[static_cast<std::size_t>(Types::Feature)], "Feature");
}

}  // namespace
}  // namespace radude::sysml
