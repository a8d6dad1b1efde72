#include <radude/core/string_id.hpp>

#include <array>
#include <atomic>
#include <thread>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace {

using radude::StringID;

TEST(StringID, EqualTextsShareOneEntry) {
  const StringID empty;
  EXPECT_EQ(empty, StringID(std::string_view()));
  EXPECT_EQ(&empty.str(), &StringID(std::string_view()).str());
  EXPECT_EQ(empty, StringID(std::string()));
  EXPECT_TRUE(empty.view().empty());

  const StringID abc("abc");
  EXPECT_EQ(abc, StringID(std::string("abc")));
  EXPECT_EQ(&abc.str(), &StringID("abc").str());
  EXPECT_NE(abc, StringID("abd"));
  EXPECT_EQ(abc, std::string_view("abc"));
  EXPECT_FALSE(abc == std::string_view("ab"));
  EXPECT_FALSE(abc == std::string_view("abcd"));
  EXPECT_EQ(abc.hash(), StringID("abc").hash());
  EXPECT_EQ(*abc, "abc");
  EXPECT_EQ(abc->size(), 3u);

  std::unordered_set<StringID> set{abc, StringID("abc"), StringID("x")};
  EXPECT_EQ(set.size(), 2u);
}

TEST(StringID, EntryIsErasedWithItsLastStringID) {
  // Interning an owned string moves its buffer into a new entry only; a
  // present entry leaves the string alone.
  const std::string text(64, 'q');
  {
    std::string owned = text;
    StringID first(std::move(owned));
    EXPECT_TRUE(owned.empty());
    std::string again = text;
    StringID second(std::move(again));
    EXPECT_EQ(again, text);
    EXPECT_EQ(first, second);
  }
  std::string owned = text;
  StringID fresh(std::move(owned));
  EXPECT_TRUE(owned.empty()) << "the entry outlived its last StringID";
  EXPECT_EQ(fresh, std::string_view(text));
}

TEST(StringID, AssignmentKeepsSharedEntriesAlive) {
  StringID a(std::string(40, 'a'));
  StringID b = a;
  auto& self = a;
  a = self;
  a = b;
  b = StringID("other");
  EXPECT_EQ(a, std::string_view(std::string(40, 'a')));
  StringID moved = std::move(a);
  a = moved;  // a moved-from StringID can be assigned to
  EXPECT_EQ(a, moved);
  StringID c("c");
  swap(c, b);
  EXPECT_EQ(c, "other");
  EXPECT_EQ(b, "c");
}

TEST(StringID, FormatsAsItsText) {
  const StringID id("name");
  EXPECT_EQ(fmt::format("[{}]", id), "[name]");
  EXPECT_EQ(fmt::format("[{:>6}]", id), "[  name]");
  EXPECT_EQ(fmt::format("[{:*<{}.{}}]", id, 5, 2), "[na***]");
}

TEST(StringID, IdentityAcrossThreads) {
  constexpr int thread_count = 8;
  const std::array<std::string, 4> texts = {"alpha", "beta", std::string(100, 'g'), ""};
  std::vector<StringID> reference(texts.begin(), texts.end());
  std::vector<std::vector<StringID>> seen(thread_count);
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 1000; ++i) {
        const auto& text = texts[(i + t) % texts.size()];
        StringID id(text);
        if (i >= 1000 - static_cast<int>(texts.size())) seen[t].push_back(id);
      }
    });
  for (auto& thread : threads) thread.join();
  for (const auto& ids : seen)
    for (const auto& id : ids) {
      const auto it = std::find(texts.begin(), texts.end(), id.str());
      ASSERT_NE(it, texts.end());
      EXPECT_EQ(id, reference[it - texts.begin()]);
      EXPECT_EQ(&id.str(), &reference[it - texts.begin()].str());
    }
}

// Threads intern and drop the same few texts as fast as they can. Each thread
// publishes the entry it holds while it holds it: two live entries for one
// text at once would show up as two different published addresses.
TEST(StringID, ConcurrentInternAndDropNeverSplitsAnEntry) {
  constexpr int thread_count = 12;
  constexpr int text_count = 3;
  const std::array<std::string, text_count> texts = {"shared", std::string(48, 's'), "x"};
  std::array<std::array<std::atomic<const std::string*>, thread_count>, text_count> live{};
  std::atomic<int> split = 0;
  std::atomic<int> wrong_text = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < thread_count; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i) {
        const int which = (i * 7 + t) % text_count;
        StringID id = (i % 2) ? StringID(std::string(texts[which])) : StringID(std::string_view(texts[which]));
        live[which][t].store(&id.str());
        for (int other = 0; other < thread_count; ++other) {
          const std::string* theirs = live[which][other].load();
          if (theirs != nullptr && theirs != &id.str()) split.fetch_add(1);
        }
        if (id.str() != texts[which]) wrong_text.fetch_add(1);
        StringID copy = id;
        live[which][t].store(nullptr);
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(split.load(), 0);
  EXPECT_EQ(wrong_text.load(), 0);
}

}  // namespace
