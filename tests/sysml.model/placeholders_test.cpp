#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/placeholders.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace radude::sysml;
using detail::RelatedElements;

TEST(Placeholders, SixNamedElementsInOneDocument) {
    GeneratedDocument& doc = placeholder_document();
    EXPECT_EQ(&placeholder_document(), &doc);
    EXPECT_EQ(doc.url().buffer(), "memory://placeholders.sysml");
    EXPECT_EQ(placeholder_namespace_reference().declared_name()->view(), "<placeholder Namespace>");
    EXPECT_NE(&placeholder_namespace_reference(), doc.root());
    EXPECT_EQ(&placeholder_element_reference(), &placeholder_namespace_reference());
    EXPECT_EQ(static_cast<Element*>(&placeholder_type_reference()), &placeholder_classifier_reference());
    EXPECT_EQ(placeholder_conjugated_port_definition_reference().declared_name()->view(),
              "<placeholder ConjugatedPortDefinition>");
    EXPECT_TRUE(is_placeholder(placeholder_feature_reference()));
    auto other = make_document({});
    EXPECT_FALSE(is_placeholder(*other->root()));
}

TEST(Placeholders, SelectionByKind) {
    std::map<const Element*, int> counts;
    for (std::size_t k = 0; k < kind_count; ++k) ++counts[&select_placeholder_reference(Types(k))];
    EXPECT_EQ(counts[&placeholder_membership_reference()], 20);
    EXPECT_EQ(counts[&placeholder_classifier_reference()], 36);  // with Type
    EXPECT_EQ(counts[&placeholder_metaclass_reference()], 1);
    EXPECT_EQ(counts[&placeholder_conjugated_port_definition_reference()], 1);
    EXPECT_EQ(counts[&placeholder_namespace_reference()], 3 + 31);
    EXPECT_EQ(&select_placeholder_reference(Types::MetadataDefinition),
              static_cast<Element*>(&placeholder_classifier_reference()));
    EXPECT_EQ(&select_placeholder_reference(Types::Multiplicity),
              static_cast<Element*>(&placeholder_feature_reference()));
    EXPECT_EQ(&select_placeholder_reference(Types::CrossSubsetting), &placeholder_element_reference());
}

TEST(ReferencedDocuments, WalkSkipsPlaceholdersAndStopsOnRequest) {
    auto library = make_document({.url = boost::urls::url("file:///lib.sysml"), .language = StringID("sysml")});
    auto doc = make_document({.url = boost::urls::url("file:///model.sysml"), .language = StringID("sysml")});
    Element& remote = library->make_element(Types::PartDefinition);
    Namespace& root = *doc->root();
    RelatedElements::create_owned_relationship({&root, &root.owned_relationship_list()},
                                               {&placeholder_feature_reference(), std::nullopt, Types::Membership});
    std::vector<GeneratedDocument*> seen;
    auto collect = [&](GeneratedDocument& d) {
        seen.push_back(&d);
        return true;
    };
    EXPECT_TRUE(doc->for_each_referenced_document(collect));
    EXPECT_TRUE(seen.empty());

    for (int i = 0; i < 2; ++i)
        RelatedElements::create_owned_relationship({&root, &root.owned_relationship_list()},
                                                   {&remote, std::nullopt, Types::Membership});
    auto made = RelatedElements::create_owned_element({&root, &root.owned_relationship_list()}, Types::Feature,
                                                      Types::OwningMembership);
    auto& typed = cast<Feature>(*made.element);
    Element& local_type = doc->make_element(Types::Classifier);
    RelatedElements::create_owned_relationship({&typed, &typed.heritage()},
                                               {&local_type, std::nullopt, Types::FeatureTyping});
    seen.clear();
    EXPECT_TRUE(doc->for_each_referenced_document(collect));
    EXPECT_EQ(seen, (std::vector<GeneratedDocument*>{library.get(), library.get(), doc.get()}));

    int calls = 0;
    EXPECT_FALSE(doc->for_each_referenced_document([&](GeneratedDocument&) { return ++calls, false; }));
    EXPECT_EQ(calls, 1);
}
