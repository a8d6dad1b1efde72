// Model relationships referring to elements of a document that keeps
// back-links: the target's document records each referring relationship and
// tells it when the target goes, the end then holds a placeholder, and every
// count and document reference comes back exactly once.

#include <radude/basic_parser/reference_link.hpp>
#include <radude/sysml.model/document.hpp>
#include <radude/sysml.model/generated/classes.hpp>
#include <radude/sysml.model/placeholders.hpp>
#include <radude/sysml.model/reference_details.hpp>
#include <radude/sysml.model/related_elements.hpp>
#include <radude/sysml.model/traits.hpp>

#include <gtest/gtest.h>

namespace radude::sysml {
namespace {

using detail::RelatedElements;

std::atomic<int> g_live{0};

/// A model document that counts the live ones.
class CountedDocument final : public GeneratedDocument {
public:
    explicit CountedDocument(DocumentOptions options) : GeneratedDocument(std::move(options)) { ++g_live; }
    ~CountedDocument() override { --g_live; }
};

Ref<GeneratedDocument> counted_document(const char* url, LinkTracking tracking) {
    auto* doc = new CountedDocument(
        {.url = boost::urls::url(url), .language = StringID("sysml"), .link_tracking = tracking});
    doc->ensure_root();
    return Ref<GeneratedDocument>::adopt(doc);
}

/// A library keeping back-links and a model whose relationships refer into
/// it: an import, a subclassification of a model classifier, a dependency
/// supplier, and one more import that stays linked throughout (so that a
/// count dropped twice shows).
struct Fixture {
    Ref<GeneratedDocument> library = counted_document("file:///lib.sysml", LinkTracking::BackLinks);
    Ref<GeneratedDocument> model = counted_document("file:///model.sysml", LinkTracking::Untracked);
    std::int64_t library_refs = library->use_count();
    std::int64_t model_refs = model->use_count();

    Element& imported = library->make_element(Types::Package);
    Classifier& general = library->make<Classifier>();
    Element& kept = library->make_element(Types::Package);

    Classifier& specific = model->make<Classifier>();
    NamespaceImport& import = import_of(imported, 4);
    NamespaceImport& kept_import = import_of(kept, 5);
    Subclassification& subclassification = cast<Subclassification>(
        *RelatedElements::create_owned_relationship({&specific, &specific.heritage()},
                                                    {&general, 6u, Types::Subclassification})
             .relationship);
    Dependency& dependency = model->make<Dependency>();

    Fixture() {
        dependency.clients().push_back(specific);
        dependency.suppliers().push_back(general);
    }

    NamespaceImport& import_of(Element& target, std::uint32_t reference) {
        Namespace& root = *model->root();
        return cast<NamespaceImport>(
            *RelatedElements::create_owned_relationship({&root, &root.owned_relationship_list()},
                                                        {&target, reference, Types::NamespaceImport})
                 .relationship);
    }

    /// Runs both queues until neither has anything left.
    void settle() {
        while (library->has_messages() || model->has_messages()) {
            library->process_messages();
            model->process_messages();
        }
    }

    std::size_t back_links_of(const Element& e) const {
        return e.back_link_record() ? e.back_link_record()->links.size() : 0;
    }

    /// The words the library recorded: each end back-linked, four counted.
    void expect_linked() {
        EXPECT_TRUE(import.imported_element_link().is_pending()) << "a back-link is on its way";
        settle();
        EXPECT_TRUE(import.imported_element_link().is_back_linked());
        EXPECT_TRUE(subclassification.target_element_link().is_back_linked());
        EXPECT_TRUE(dependency.supplier().links()[0].is_back_linked());
        EXPECT_EQ(link_details(dependency.supplier().links()[0]),
                  (ReferenceDetails{std::nullopt, ReferenceEnd::Target, NameID::Regular}))
            << "a supplier fills the target end";
        EXPECT_EQ(link_details(dependency.client().links()[0]),
                  (ReferenceDetails{std::nullopt, ReferenceEnd::Source, NameID::Regular}));
        EXPECT_EQ(import.reference_id(), 4u) << "a back-linked word decodes through its back-link";
        EXPECT_EQ(library->referrer_count(*model), 4u);
        EXPECT_EQ(back_links_of(general), 2u);
        EXPECT_EQ(back_links_of(imported), 1u);
        EXPECT_EQ(library->use_count(), library_refs + 4) << "each link holds the library";
        EXPECT_EQ(model->use_count(), model_refs + 4) << "each back-link holds the model";
    }

    /// After the library dropped `imported` and `general`: every end that
    /// referred to them was told and holds its placeholder, and only the
    /// kept import is still counted and holds a document.
    void expect_placeholders() {
        settle();
        EXPECT_TRUE(is_placeholder(*import.imported_element()));
        EXPECT_EQ(model->root()->owned_relationship_list().elements()[0], import.imported_element())
            << "the owner's list entry follows the end";
        EXPECT_EQ(subclassification.superclassifier(), &placeholder_classifier_reference());
        EXPECT_EQ(specific.heritage().elements()[0], &placeholder_classifier_reference());
        EXPECT_EQ(dependency.supplier().size(), 0u) << "a dependency drops the end";
        EXPECT_EQ(dependency.client().size(), 1u);
        EXPECT_EQ(kept_import.imported_element(), &kept);
        EXPECT_EQ(library->referrer_count(*model), 1u) << "the released links were uncounted once";
        EXPECT_EQ(back_links_of(kept), 1u);
        EXPECT_EQ(library->use_count(), library_refs + 1);
        EXPECT_EQ(model->use_count(), model_refs + 1);
    }

    /// Dropping the kept import leaves nothing counted or held.
    void expect_all_released() {
        model->release_element(kept_import);
        settle();
        EXPECT_EQ(library->referrer_count(*model), 0u);
        EXPECT_EQ(library->use_count(), library_refs);
        EXPECT_EQ(model->use_count(), model_refs);
    }
};

TEST(ModelBackLinks, ReleasedTargetsLeavePlaceholdersInTheReferringEnds) {
    Fixture f;
    f.expect_linked();
    f.library->release_element(f.imported);
    f.library->release_element(f.general);
    EXPECT_EQ(f.library->referrer_count(*f.model), 1u) << "the target's document uncounts at once";
    EXPECT_EQ(f.back_links_of(f.general), 0u);
    f.expect_placeholders();
    f.expect_all_released();
}

// Both ends of a specialization outside a type refer to one element of the
// library: each back-link, and each release, reaches the end its link word
// names, so the two words stay distinct and each is given back once.
TEST(ModelBackLinks, EachEndFollowsItsOwnLinkToOneTarget) {
    auto library = counted_document("file:///lib.sysml", LinkTracking::BackLinks);
    auto model = counted_document("file:///model.sysml", LinkTracking::Untracked);
    const auto library_refs = library->use_count();
    const auto model_refs = model->use_count();
    auto& general = library->make<Classifier>();
    auto& specialization = model->make<Specialization>();
    ASSERT_NE(specialization.try_set(false, general, static_cast<std::uint8_t>(NameID::Short), 2u), nullptr);
    ASSERT_NE(specialization.try_set(true, general, static_cast<std::uint8_t>(NameID::Regular), 3u), nullptr);
    const auto settle = [&] {
        while (library->has_messages() || model->has_messages()) {
            library->process_messages();
            model->process_messages();
        }
    };
    settle();
    const ReferenceLink source = specialization.source_element_link();
    const ReferenceLink target = specialization.target_element_link();
    ASSERT_TRUE(source.is_back_linked());
    ASSERT_TRUE(target.is_back_linked());
    EXPECT_NE(source, target);
    EXPECT_EQ(link_details(source), (ReferenceDetails{2u, ReferenceEnd::Source, NameID::Short}));
    EXPECT_EQ(link_details(target), (ReferenceDetails{3u, ReferenceEnd::Target, NameID::Regular}));

    library->release_element(general);
    settle();
    EXPECT_EQ(specialization.source_element(), nullptr);
    EXPECT_EQ(specialization.target_element(), nullptr);
    EXPECT_FALSE(library->is_referenced_by(*model));
    EXPECT_EQ(library->use_count(), library_refs);
    EXPECT_EQ(model->use_count(), model_refs);
}

// The referrer may still be waiting for its back-link when the target goes:
// the link established and the release arrive together.
TEST(ModelBackLinks, TargetReleasedBeforeTheReferrerTookItsBackLink) {
    Fixture f;
    f.library->process_messages();
    EXPECT_TRUE(f.import.imported_element_link().is_pending());
    f.library->release_element(f.imported);
    f.library->release_element(f.general);
    f.expect_placeholders();
    f.expect_all_released();
}

TEST(ModelBackLinks, ClearingOrDroppingTheTargetDocumentReleasesEveryEnd) {
    const int live = g_live.load();
    {
        Fixture f;
        f.expect_linked();
        f.library->release_links();
        f.settle();
        EXPECT_TRUE(is_placeholder(*f.import.imported_element()));
        EXPECT_TRUE(is_placeholder(*f.kept_import.imported_element()));
        EXPECT_EQ(f.subclassification.superclassifier(), &placeholder_classifier_reference());
        EXPECT_EQ(f.dependency.supplier().size(), 0u);
        EXPECT_FALSE(f.library->is_referenced_by(*f.model));
        EXPECT_EQ(f.library->use_count(), f.library_refs);
        EXPECT_EQ(f.model->use_count(), f.model_refs);
    }
    {
        // The library handle goes while the model's words still hold it: the
        // library lives on until the model has followed every release.
        Fixture f;
        f.expect_linked();
        f.library->release_links();
        f.library = {};
        EXPECT_EQ(g_live.load(), live + 2);
        f.model->process_messages();
        EXPECT_EQ(g_live.load(), live + 1) << "the last release dropped the library";
        EXPECT_TRUE(is_placeholder(*f.import.imported_element()));
        EXPECT_EQ(f.model->use_count(), f.model_refs) << "the unlinks dropped with the library held the model";
    }
    EXPECT_EQ(g_live.load(), live);
}

// The referring document may go before it has followed a release: its
// destruction gives the released back-links back without holding itself.
TEST(ModelBackLinks, AReferringDocumentMayGoBeforeFollowingARelease) {
    const int live = g_live.load();
    Fixture f;
    f.expect_linked();
    f.model->release_element(f.kept_import);
    f.library->release_element(f.imported);
    f.library->release_element(f.general);
    f.library->process_messages();
    EXPECT_EQ(f.model->use_count(), f.model_refs) << "no back-link holds the model any more";
    f.model = {};
    EXPECT_EQ(g_live.load(), live + 1);
    f.library->process_messages();
    EXPECT_FALSE(f.library->has_messages());
    EXPECT_EQ(f.library->use_count(), f.library_refs);
    EXPECT_EQ(g_live.load(), live + 1);
}

// Repointing an end gives its back-link back and records the new one.
TEST(ModelBackLinks, ReplacedEndsMoveTheirBackLinks) {
    Fixture f;
    Element& other = f.library->make_element(Types::Package);
    Element& local = f.model->make_element(Types::Package);
    f.expect_linked();

    f.import.set_related_element(other, 8, {0, 1});
    f.settle();
    EXPECT_EQ(f.back_links_of(f.imported), 0u);
    EXPECT_EQ(f.back_links_of(other), 1u);
    EXPECT_EQ(f.library->referrer_count(*f.model), 4u);
    EXPECT_EQ(f.import.reference_id(), 8u);

    f.import.set_related_element(local, 9, {0, 1});
    f.settle();
    EXPECT_EQ(f.back_links_of(other), 0u);
    EXPECT_EQ(f.library->referrer_count(*f.model), 3u);

    f.import.set_related_element(f.imported, 11, {0, 1});
    f.settle();
    EXPECT_TRUE(f.import.imported_element_link().is_back_linked());
    EXPECT_EQ(f.library->referrer_count(*f.model), 4u);

    f.library->release_element(f.imported);
    f.library->release_element(f.general);
    f.expect_placeholders();
    f.expect_all_released();
}

// An end pointed elsewhere while its back-link was still on its way: the
// back-link, when it arrives, finds no end and goes back, so the library
// keeps no record, count or hold on the model for it.
TEST(ModelBackLinks, ABackLinkArrivingAfterItsEndMovedGoesBack) {
    Fixture f;
    Element& local = f.model->make_element(Types::Package);
    f.library->process_messages();
    ASSERT_TRUE(f.import.imported_element_link().is_pending());
    f.import.set_related_element(local, 9, {0, 1});
    f.settle();
    EXPECT_EQ(f.back_links_of(f.imported), 0u);
    EXPECT_EQ(f.library->referrer_count(*f.model), 3u);
    EXPECT_EQ(f.library->use_count(), f.library_refs + 3);
    EXPECT_EQ(f.model->use_count(), f.model_refs + 3);

    f.library->release_element(f.imported);
    f.library->release_element(f.general);
    f.settle();
    EXPECT_EQ(f.import.imported_element(), &local);
    EXPECT_EQ(f.subclassification.superclassifier(), &placeholder_classifier_reference());
    f.expect_all_released();
}

}  // namespace
}  // namespace radude::sysml
