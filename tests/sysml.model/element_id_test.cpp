// Ids are checked against name-based UUIDs computed here with an independent
// SHA-1 implementation.

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/element_id.hpp"
#include "radude/sysml.model/generated/classes.hpp"
#include "radude/sysml.model/related_elements.hpp"

#include <boost/uuid/name_generator_sha1.hpp>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

using namespace radude::sysml;
using detail::RelatedElements;

namespace {

boost::uuids::uuid v5(const boost::uuids::uuid& ns, const std::string& name) {
    return boost::uuids::name_generator_sha1(ns)(name);
}
const boost::uuids::uuid url_ns = boost::uuids::string_generator()("6ba7b811-9dad-11d1-80b4-00c04fd430c8");

std::string text(const ElementId& id) { return format_uuid(id); }
std::string text(const boost::uuids::uuid& id) { return boost::uuids::to_string(id); }
boost::uuids::uuid parse(const ElementId& id) { return boost::uuids::string_generator()(format_uuid(id)); }

Element& add(Namespace& owner, Types kind, const char* name) {
    auto r = RelatedElements::create_owned_element({&owner, &owner.owned_relationship_list()}, kind,
                                                   Types::OwningMembership);
    if (name) r.element->set_declared_name(StringID(name));
    return *r.element;
}

struct Model {
    Ref<GeneratedDocument> doc;
    Namespace* top;
    Element* a;
};

Model package_p_with_a(DocumentOptions options) {
    Model m{make_document(std::move(options)), nullptr, nullptr};
    m.top = &static_cast<Namespace&>(add(*m.doc->root(), Types::Package, "P"));
    m.a = &add(*m.top, Types::PartDefinition, "A");
    return m;
}

}  // namespace

TEST(ElementId, UuidV5MatchesAnIndependentImplementation) {
    for (const std::string& name : std::vector<std::string>{"", "P", "https://www.omg.org/spec/SysML/ISQ", std::string(600, 'x')})
        EXPECT_EQ(text(uuid_v5(url_namespace_uuid(), name)), text(v5(url_ns, name)));
}

TEST(ElementId, StandardLibraryIdsUseTheLanguageNamespaces) {
    auto kerml = package_p_with_a({.url = boost::urls::url("file:///lib/Base.kerml"), .language = StringID("kerml"), .tier = DocumentTier::StandardLibrary});
    auto sysml = package_p_with_a({.url = boost::urls::url("file:///lib/Base.sysml"), .language = StringID("sysml"), .tier = DocumentTier::StandardLibrary});
    auto top = v5(url_ns, "https://www.omg.org/spec/KerML/P");
    EXPECT_EQ(text(kerml.top->element_id()), text(top));
    EXPECT_EQ(text(kerml.a->element_id()), text(v5(top, "P::A")));
    EXPECT_EQ(text(sysml.top->element_id()), text(v5(url_ns, "https://www.omg.org/spec/SysML/P")));
}

TEST(ElementId, ProjectDocumentsSharingATopNameGetDistinctIds) {
    auto first = package_p_with_a({.url = boost::urls::url("file:///work/a.sysml"), .language = StringID("sysml")});
    auto second = package_p_with_a({.url = boost::urls::url("file:///work/b.sysml"), .language = StringID("sysml")});
    auto doc_ns = v5(url_ns, "file:///work/a.sysml");
    auto top = v5(doc_ns, "https://ids.radude.invalid/v01/P");
    EXPECT_EQ(text(first.top->element_id()), text(top));
    EXPECT_EQ(text(first.a->element_id()), text(v5(top, "P::A")));
    EXPECT_NE(first.top->element_id(), second.top->element_id());
    EXPECT_NE(first.a->element_id(), second.a->element_id());
    // The same file read again gives the same ids.
    auto again = package_p_with_a({.url = boost::urls::url("file:///work/a.sysml"), .language = StringID("sysml")});
    EXPECT_EQ(again.a->element_id(), first.a->element_id());
}

TEST(ElementId, DocumentsWithoutATopNamespaceDeriveIdsFromTheirUrl) {
    auto doc = make_document({.url = boost::urls::url("file:///x.sysml"), .language = StringID("sysml")});
    Element& comment = doc->make_element(Types::Comment);
    RelatedElements::create_owned_relationship(
        {doc->root(), &doc->root()->owned_relationship_list()},
        {&comment, std::nullopt, Types::OwningMembership, detail::Ownership::Auto});
    comment.set_declared_name(StringID("c"));
    EXPECT_EQ(first_top_namespace(*doc), nullptr);
    EXPECT_EQ(text(comment.element_id()), text(v5(v5(url_ns, "file:///x.sysml"), "c")));
}

TEST(ElementId, UnnamedElementsUsePositions) {
    auto m = package_p_with_a({.url = boost::urls::url("file:///u.sysml"), .language = StringID("sysml")});
    auto& a = static_cast<Namespace&>(*m.a);
    add(a, Types::PartDefinition, "B");
    Element& unnamed = add(a, Types::PartDefinition, nullptr);
    EXPECT_EQ(element_path_text(unnamed), "P::A/2/1");
    EXPECT_EQ(text(unnamed.element_id()), text(v5(parse(m.top->element_id()), "P::A/2/1")));
    EXPECT_EQ(element_path_text(*m.a->parent()), "P::A/owningMembership");
    Element& quoted = add(a, Types::PartDefinition, "my part");
    EXPECT_EQ(element_path_text(quoted), "P::A::'my part'");
}

TEST(ElementId, ShortNameStandsInForTheTopName) {
    auto doc = make_document({.url = boost::urls::url("file:///s.sysml"), .language = StringID("sysml"), .tier = DocumentTier::StandardLibrary});
    Element& top = add(*doc->root(), Types::Package, nullptr);
    top.set_declared_short_name(StringID("S"));
    EXPECT_EQ(text(top.element_id()), text(v5(url_ns, "https://www.omg.org/spec/SysML/S")));
}

TEST(ElementId, StoredIdsStayAndRevivedElementsGetFreshOnes) {
    auto m = package_p_with_a({.url = boost::urls::url("file:///r.sysml"), .language = StringID("sysml")});
    EXPECT_FALSE(m.a->has_element_id());
    ElementId stored{};
    stored[0] = 42;
    m.a->set_element_id(stored);
    EXPECT_TRUE(m.a->has_element_id());
    m.a->set_declared_name(StringID("Renamed"));
    EXPECT_EQ(m.a->element_id(), stored);
    m.a->revive();
    EXPECT_FALSE(m.a->has_element_id());
    EXPECT_EQ(text(m.a->element_id()), text(v5(parse(m.top->element_id()), "P::Renamed")));
}
