// Model documents as documents of the document layer: element references
// across documents hold their target's document, the registry makes model
// documents through a language factory, and the collector frees model
// documents that only hold each other.

#include <radude/basic_parser/gc.hpp>
#include <radude/basic_parser/registry.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/references.hpp>
#include <radude/sysml.model/related_elements.hpp>
#include <radude/sysml.model/traits.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <shared_mutex>

namespace radude::sysml {
namespace {

std::atomic<int> g_live{0};

/// A locked model document that counts the live ones, so that a test can
/// tell when the collector has destroyed documents.
class CountedDocument final : public GeneratedDocument {
public:
    explicit CountedDocument(DocumentOptions options) : GeneratedDocument(std::move(options)) { ++g_live; }
    ~CountedDocument() override { --g_live; }
    [[nodiscard]] SharedMutexRef mutex() const noexcept override { return SharedMutexRef(mutex_); }

private:
    mutable std::shared_mutex mutex_;
};

basic_shared_document_t make_counted(const DocumentOptions& options) {
    DocumentOptions copy = options;
    auto* doc = new CountedDocument(std::move(copy));
    doc->ensure_root();
    return {Ref<BasicDocument>::adopt(doc), doc->mutex()};
}

GenericDocuments sysml_registry() {
    return GenericDocuments(StringID("sysml"), typeid(SysMLTraits), typeid(std::shared_mutex), &make_counted);
}

DocumentOptions options_for(const char* url) {
    return {.url = boost::urls::url(url), .language = StringID("sysml")};
}

GeneratedDocument& model_of(const basic_shared_document_t& shared) {
    return static_cast<GeneratedDocument&>(*launder_document(typeid(SysMLTraits), *shared.get()).document);
}

/// A plain membership in `from`'s root that references `target`.
using detail::RelatedElements;

Membership& reference_from(GeneratedDocument& from, Element& target, std::uint32_t reference_id) {
    Namespace& root = *from.root();
    auto made = RelatedElements::create_owned_relationship({&root, &root.owned_relationship_list()},
                                                           {&target, reference_id, Types::Membership});
    return cast<Membership>(*made.relationship);
}

Element& package_in(GeneratedDocument& doc) { return doc.make_element(Types::Package); }

TEST(ModelDocuments, AreDocumentsOfTheLayerWithTheModelTraits) {
    auto doc = make_protected_document(options_for("file:///a.sysml"));
    BasicDocument& base = *doc;
    EXPECT_EQ(base.model_type(), typeid(SysMLTraits));
    EXPECT_EQ(base.url().buffer(), "file:///a.sysml");
    EXPECT_EQ(base.document_tier(), DocumentTier::Project);
    EXPECT_EQ(&base.root_node(), static_cast<BasicAstNode*>(doc->root()));
    EXPECT_TRUE(try_launder_document(typeid(SysMLTraits), base).has_value());

    Element& e = doc->make_element(Types::PartDefinition);
    const BasicAstNode& node = e;
    EXPECT_EQ(&node.document(), &base);
    EXPECT_EQ(node.type(), static_cast<std::uint8_t>(Types::PartDefinition));
    EXPECT_FALSE(node.cst_node().has_value());
}

// A reference into another document holds that document until the end is
// reset or its relationship released; references inside one document hold
// nothing. A reset end keeps the reference id in its detached word.
TEST(ModelDocuments, ReferencesAcrossDocumentsHoldTheTargetDocument) {
    auto library = make_document(options_for("file:///lib.sysml"));
    auto doc = make_document(options_for("file:///model.sysml"));
    Element& remote = package_in(*library);
    Element& local = package_in(*doc);
    const auto library_count = library->use_count();
    const auto doc_count = doc->use_count();

    Membership& inside = reference_from(*doc, local, 3);
    EXPECT_EQ(doc->use_count(), doc_count);
    EXPECT_EQ(inside.member_element_link().tag(), 4u);

    Membership& across = reference_from(*doc, remote, 7);
    EXPECT_EQ(library->use_count(), library_count + 1);
    EXPECT_EQ(across.member_element_link().tag(), 4u);
    EXPECT_EQ(link_details(across.member_element_link())->reference_id, 7u);

    // Pointing the end elsewhere gives the old document back.
    across.set_related_element(local, 8, {0, 1});
    EXPECT_EQ(library->use_count(), library_count);
    across.set_related_element(remote, 9, {0, 1});
    EXPECT_EQ(library->use_count(), library_count + 1);

    across.reset();
    EXPECT_EQ(library->use_count(), library_count);
    EXPECT_TRUE(across.member_element_link().is_detached());
    EXPECT_EQ(link_details(across.member_element_link())->reference_id, 9u);

    // Reverting the end to a placeholder gives the document back too.
    Membership& reverted = reference_from(*doc, remote, 11);
    EXPECT_EQ(library->use_count(), library_count + 1);
    EXPECT_TRUE(reset_reference(reverted, remote).success);
    EXPECT_EQ(library->use_count(), library_count);
    EXPECT_EQ(link_details(reverted.member_element_link())->reference_id, 11u);

    // Releasing a referencing relationship gives the document back once.
    Membership& again = reference_from(*doc, remote, 10);
    EXPECT_EQ(library->use_count(), library_count + 1);
    doc->release_element(again);
    EXPECT_EQ(library->use_count(), library_count);
}

// A target document that counts its referrers learns of each link through
// its message queue, and of each release the same way.
TEST(ModelDocuments, CountingTargetsCountTheReferringDocument) {
    auto library = make_document({.url = boost::urls::url("file:///lib.sysml"),
                                  .language = StringID("sysml"),
                                  .link_tracking = LinkTracking::Counted});
    auto doc = make_document(options_for("file:///model.sysml"));
    Element& remote = package_in(*library);
    Membership& first = reference_from(*doc, remote, 1);
    Membership& second = reference_from(*doc, remote, 2);
    EXPECT_EQ(first.member_element_link().tag(), 3u);
    EXPECT_FALSE(library->is_referenced_by(*doc)) << "nothing is counted before the queue is processed";
    library->process_messages();
    EXPECT_TRUE(library->is_referenced_by(*doc));

    doc->release_element(first);
    library->process_messages();
    EXPECT_TRUE(library->is_referenced_by(*doc));
    doc->release_element(second);
    library->process_messages();
    EXPECT_FALSE(library->is_referenced_by(*doc));
}

// Dependency ends are lists of references: each entry holds its document.
TEST(ModelDocuments, DependencyEndsHoldTheirDocuments) {
    auto library = make_document(options_for("file:///lib.sysml"));
    auto doc = make_document(options_for("file:///model.sysml"));
    Element& remote = package_in(*library);
    const auto before = library->use_count();
    auto& dependency = cast<Dependency>(doc->make_element(Types::Dependency));
    dependency.clients().push_back(remote);
    dependency.suppliers().push_back(remote);
    EXPECT_EQ(library->use_count(), before + 2);
    dependency.clients().erase(remote);
    EXPECT_EQ(library->use_count(), before + 1);
    doc->release_element(dependency);
    EXPECT_EQ(library->use_count(), before);
}

// The document that holds the only external reference goes first; the one it
// referenced outlives it only as long as someone else holds it.
TEST(ModelDocuments, DestroyingTheReferringDocumentReleasesItsLinks) {
    const int before = g_live.load();
    GenericDocuments registry = sysml_registry();
    auto library = registry.create(options_for("file:///lib.sysml"));
    {
        auto doc = registry.create(options_for("file:///model.sysml"));
        reference_from(model_of(doc), package_in(model_of(library)), 1);
        EXPECT_EQ(library->use_count(), 3);  // the registry, this handle, the link
        registry.remove(doc->url());
    }
    EXPECT_EQ(library->use_count(), 2);
    registry.remove(library->url());
    library = {};
    EXPECT_EQ(g_live.load(), before);
}

class ModelCollection : public ::testing::Test {
protected:
    /// Creates a document through the registry, removes it again and lets
    /// the collector hold it: the collector's reference is the only one.
    GeneratedDocument& tracked(const char* url) {
        auto shared = registry.create(options_for(url));
        EXPECT_TRUE(registry.contains(shared->url()));
        registry.remove(shared->url());
        GeneratedDocument& doc = model_of(shared);
        EXPECT_TRUE(gc.track(std::move(shared)));
        return doc;
    }

    GenericDocuments registry = sysml_registry();
    DocumentsGC gc;
};

TEST_F(ModelCollection, FreesTwoDocumentsThatOnlyReferToEachOther) {
    const int before = g_live.load();
    GeneratedDocument& a = tracked("file:///a.sysml");
    GeneratedDocument& b = tracked("file:///b.sysml");
    reference_from(a, package_in(b), 1);
    reference_from(b, package_in(a), 2);
    EXPECT_EQ(g_live.load(), before + 2);

    EXPECT_EQ(gc.collect(), (GCStats{0, 2, 2}));
    EXPECT_TRUE(gc.empty());
    EXPECT_EQ(g_live.load(), before);
}

TEST_F(ModelCollection, KeepsAPairReachedFromAHeldDocument) {
    const int before = g_live.load();
    GeneratedDocument& a = tracked("file:///a.sysml");
    GeneratedDocument& b = tracked("file:///b.sysml");
    reference_from(a, package_in(b), 1);
    reference_from(b, package_in(a), 2);
    auto held = registry.create(options_for("file:///held.sysml"));
    reference_from(model_of(held), package_in(a), 3);
    EXPECT_TRUE(gc.track(held));

    EXPECT_EQ(gc.collect(), (GCStats{3, 0, 0}));
    EXPECT_EQ(g_live.load(), before + 3);

    // Once nothing outside holds it, the whole group goes.
    registry.remove(held->url());
    held = {};
    EXPECT_EQ(gc.collect(), (GCStats{0, 3, 3}));
    EXPECT_EQ(g_live.load(), before);
}

}  // namespace
}  // namespace radude::sysml
