#include <radude/languageserver.documents/shared_mutex.hpp>

#include <gtest/gtest.h>

#include <shared_mutex>

using namespace radude;

namespace {

TEST(GuardedTextDocument, NoopMutexNeverExcludes) {
  shared_text_document_t doc = TextDocument::create_st();
  auto first = doc->lock();
  auto second = doc->try_lock();
  EXPECT_TRUE(second);
  EXPECT_TRUE(doc->try_lock_shared());
}

TEST(GuardedTextDocument, ReaderWriterLockExcludesWriters) {
  shared_text_document_t doc = TextDocument::create_mt();
  {
    auto reader = doc->lock_shared();
    EXPECT_FALSE(doc->try_lock());
    auto other_reader = doc->try_lock_shared();
    EXPECT_TRUE(other_reader);
  }
  {
    auto writer = doc->lock();
    EXPECT_FALSE(doc->try_lock_shared());
    writer.unlock();
    EXPECT_TRUE(doc->try_lock());
  }
  EXPECT_TRUE(doc->try_lock());  // every guard released its lock
}

TEST(GuardedTextDocument, FactoriesChooseTheMutex) {
  for (auto create : {+[] { return TextDocument::create_st(); }, +[] { return TextDocument::create_mt(); }}) {
    shared_text_document_t doc = create();
    EXPECT_EQ(doc->document().language_id(), "plaintext");
    EXPECT_EQ(doc->document().version(), 0);
    EXPECT_EQ(doc->document().line_count(), 1u);
    EXPECT_TRUE(doc->document().url().empty());
  }
  EXPECT_EQ(TextDocument::create_st()->mutex().mutex_type(), typeid(noop_mutex));
  EXPECT_EQ(TextDocument::create_mt()->mutex().mutex_type(), typeid(std::shared_mutex));
  EXPECT_NE(TextDocument::create_st()->mutex().mutex_type(), TextDocument::create_mt()->mutex().mutex_type());

  TextDocumentData data{boost::urls::url("file:///a"), StringID("sysml"), 3, std::pmr::string("a\nb"), nullptr};
  shared_text_document_t doc = TextDocument::create_mt(std::move(data));
  EXPECT_EQ(doc->lock_shared()->text(), "a\nb");
  shared_text_document_t moved = TextDocument::create_st(boost::urls::url("file:///b"), std::move(doc->document()));
  EXPECT_EQ(moved->document().text(), "a\nb");
  EXPECT_EQ(moved->document().version(), 3);
  EXPECT_EQ(doc->document().text(), "");
}

}  // namespace
