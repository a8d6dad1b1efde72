// The model document factories: what the documents they make hold, how their
// locks behave, and the typed handle taken back from a shared one.

#include "radude/sysml.model/document.hpp"
#include "radude/sysml.model/generated/classes.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace radude::sysml {
namespace {

/// A document of another language.
struct OtherTraits {};
class OtherDocument final : public BasicDocument {
public:
    OtherDocument() : BasicDocument(DocumentOptions{}) {}
    const std::type_info& model_type() const noexcept override { return typeid(OtherTraits); }

protected:
    void release_nodes() override {}
};

/// Whether another thread gets the lock in the given mode right now.
bool other_thread_gets(SharedMutexRef mutex, bool exclusive) {
    return std::async(std::launch::async, [mutex, exclusive]() mutable {
               bool got = exclusive ? mutex.try_lock() : mutex.try_lock_shared();
               if (got) exclusive ? mutex.unlock() : mutex.unlock_shared();
               return got;
           })
        .get();
}

TEST(DocumentFactories, DocumentsMadeWithoutOptions) {
    for (auto make : {+[] { return make_single_threaded_document(); }, +[] { return make_multi_threaded_document(); }}) {
        basic_shared_document_t first = make();
        basic_shared_document_t second = make();
        EXPECT_EQ(first->language().view(), "plaintext");
        EXPECT_EQ(first->document_tier(), DocumentTier::Project);
        EXPECT_EQ(first->link_tracking(), LinkTracking::Untracked);
        EXPECT_LT(first->document_id(), second->document_id()) << "each gets a fresh id";
        EXPECT_EQ(first->use_count(), 1) << "the handle holds the only reference";
        auto typed = launder_model_document(first);
        ASSERT_NE(typed->root(), nullptr) << "every creator gives the document its root";
        EXPECT_EQ(typed->root()->type_id(), Types::Namespace);
        EXPECT_EQ(static_cast<BasicDocument*>(typed.get()), first.get());
        EXPECT_EQ(first->use_count(), 2);
    }
}

TEST(DocumentFactories, GivenOptionsAreKept) {
    DocumentOptions options;
    options.url = boost::urls::url("file:///model.sysml");
    options.language = StringID("sysml");
    options.tier = DocumentTier::StandardLibrary;
    options.document_id = DocumentID{4242};
    basic_shared_document_t doc = make_multi_threaded_document(std::move(options));
    EXPECT_EQ(doc->url().buffer(), "file:///model.sysml");
    EXPECT_EQ(doc->language().view(), "sysml");
    EXPECT_EQ(doc->document_tier(), DocumentTier::StandardLibrary);
    EXPECT_EQ(doc->document_id(), DocumentID{4242});
}

TEST(DocumentFactories, SingleThreadedLocksAlwaysSucceed) {
    basic_shared_document_t doc = make_single_threaded_document();
    SharedMutexRef m = doc.mutex;
    EXPECT_EQ(m.mutex_type(), typeid(noop_mutex));
    m.lock();
    EXPECT_TRUE(m.try_lock());
    EXPECT_TRUE(m.try_lock_shared());
    m.lock_shared();
    EXPECT_TRUE(other_thread_gets(m, true));
    m.unlock_shared();
    m.unlock();
    // Writing through the handle works as for any document.
    doc.write([](BasicDocument& d) { static_cast<GeneratedDocument&>(d).make<PartDefinition>(); });
    EXPECT_EQ(doc.read([](const BasicDocument& d) {
                  return static_cast<const GeneratedDocument&>(d).slots_handed_out(Types::PartDefinition);
              }),
              1u);
}

TEST(DocumentFactories, MultiThreadedReadersExcludeWritersAndWritersEveryone) {
    basic_shared_document_t doc = make_multi_threaded_document();
    SharedMutexRef m = doc.mutex;
    EXPECT_EQ(m.mutex_type(), typeid(std::shared_mutex));

    m.lock_shared();
    EXPECT_TRUE(other_thread_gets(m, false)) << "readers share";
    EXPECT_FALSE(other_thread_gets(m, true)) << "a reader keeps writers out";
    m.unlock_shared();

    m.lock();
    EXPECT_FALSE(other_thread_gets(m, false)) << "a writer keeps readers out";
    EXPECT_FALSE(other_thread_gets(m, true));
    m.unlock();
    EXPECT_TRUE(other_thread_gets(m, true));

    // Each document has its own lock.
    basic_shared_document_t other = make_multi_threaded_document();
    m.lock();
    EXPECT_TRUE(other_thread_gets(other.mutex, true));
    m.unlock();
}

TEST(DocumentFactories, LaunderingKeepsTheLockAndCountsOneReference) {
    basic_shared_document_t doc = make_multi_threaded_document();
    {
        shared_document_t<Document<SysMLTraits>> typed = launder_document<Document<SysMLTraits>>(*doc);
        EXPECT_EQ(doc->use_count(), 2);
        EXPECT_EQ(typed.mutex.mutex_type(), typeid(std::shared_mutex));
        typed.mutex.lock();
        EXPECT_FALSE(other_thread_gets(doc.mutex, false)) << "the typed handle locks the same mutex";
        typed.mutex.unlock();
    }
    EXPECT_EQ(doc->use_count(), 1);
}

TEST(DocumentFactoriesDeathTest, LaunderingRefusesADocumentOfAnotherLanguage) {
    auto other = Ref<BasicDocument>::adopt(new OtherDocument());
    EXPECT_FALSE(try_launder_document(typeid(SysMLTraits), *other).has_value());
    EXPECT_EQ(other->use_count(), 1);
    EXPECT_DEATH((void)launder_document<Document<SysMLTraits>>(*other),
                 "Precondition failed: document.model_type\\(\\) == model_type");
    basic_shared_document_t shared = share_document(*other);
    EXPECT_DEATH((void)launder_model_document(shared), "document.model_type\\(\\) == model_type");
}

}  // namespace
}  // namespace radude::sysml
