#include <radude/languageserver.documents/text_documents.hpp>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace radude;

namespace {

// Records every signal of a store as "<signal> <url> <text>".
class Recorder {
public:
  explicit Recorder(const TextDocuments& store) {
    auto change_slot = [this](const char* name) {
      return [this, name](TextDocumentChangeEvent e) { record(name, e.document); };
    };
    connections_.push_back(store.on_open().connect(change_slot("open")));
    connections_.push_back(store.on_change().connect(change_slot("change")));
    connections_.push_back(store.on_close().connect(change_slot("close")));
    connections_.push_back(store.on_save().connect(change_slot("save")));
    connections_.push_back(store.on_move().connect([this](const TextDocumentMoveEvent& e) {
      events.push_back(fmt::format("move {} -> {} {}", e.src.buffer(), e.dst.buffer(), e.document->document().text()));
    }));
    connections_.push_back(store.on_will_save().connect([this](TextDocumentWillSaveEvent e) {
      record("will_save", e.document);
      events.back() += fmt::format(" {}", static_cast<int>(e.reason));
    }));
  }

  std::vector<std::string> take() { return std::exchange(events, {}); }
  std::vector<std::string> events;

private:
  void record(const char* name, const shared_text_document_t& d) {
    events.push_back(fmt::format("{} {} {}", name, d->document().url().buffer(), d->document().text()));
  }
  std::vector<SlotConnection> connections_;
};

using Events = std::vector<std::string>;

TextDocumentData data(std::string_view url, std::string_view text, std::string_view language = "sysml") {
  return TextDocumentData{boost::urls::url(url), StringID(language), 1, std::pmr::string(text), nullptr};
}

TEST(TextDocuments, InsertOpenAndCloseSignals) {
  TextDocuments store = TextDocuments::create_mt();
  Recorder rec(store);

  EXPECT_TRUE(store.insert_or_assign(TextDocument::create_mt(data("file:///a", "1"))));
  EXPECT_FALSE(store.insert_or_assign(TextDocument::create_mt(data("file:///a", "2"))));
  EXPECT_EQ(rec.take(), (Events{"open file:///a 1", "change file:///a 1", "change file:///a 2"}));

  // open replaces silently: no close for the replaced document.
  store.open(data("file:///b", "x"));
  store.open(boost::urls::url("file:///b"), StringID("sysml"), std::pmr::string("y"), 4);
  EXPECT_EQ(rec.take(), (Events{"open file:///b x", "change file:///b x", "open file:///b y", "change file:///b y"}));
  EXPECT_EQ((*store.find(boost::urls::url_view("file:///b")))->document().version(), 4);

  auto closed = store.close(boost::urls::url_view("file:///b"));
  ASSERT_TRUE(closed);
  EXPECT_EQ((*closed)->document().text(), "y");
  EXPECT_FALSE(store.close(boost::urls::url_view("file:///b")));
  EXPECT_FALSE(store.find(boost::urls::url_view("file:///b")));
  EXPECT_EQ(rec.take(), (Events{"close file:///b y"}));
}

TEST(TextDocuments, UrlsCompareAfterNormalisation) {
  TextDocuments store = TextDocuments::create_st();
  store.open(data("file:///dir/a%2Dfile.sysml", "1"));
  EXPECT_TRUE(store.find(boost::urls::url_view("FILE:///dir/./a-file.sysml")));
}

TEST(TextDocuments, FindOrOpen) {
  TextDocuments store = TextDocuments::create_st();
  Recorder rec(store);
  int made = 0;
  auto make = [&] {
    ++made;
    return PartialTextDocumentData{std::pmr::string("made"), 9};
  };
  auto [doc, created] = store.find_or_open(boost::urls::url_view("file:///a"), StringID("sysml"), make);
  EXPECT_TRUE(created);
  EXPECT_EQ(doc->document().version(), 9);
  EXPECT_EQ(rec.take(), (Events{"open file:///a made", "change file:///a made"}));

  auto [same, again] = store.find_or_open(boost::urls::url_view("file:///a"), StringID("sysml"), make);
  EXPECT_FALSE(again);
  EXPECT_EQ(same, doc);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(rec.take().empty());

  // Another language replaces the entry.
  store.open(data("file:///k", "old", "kerml"));
  rec.take();
  auto [replacement, replaced] = store.find_or_open(boost::urls::url_view("file:///k"), StringID("sysml"), make);
  EXPECT_TRUE(replaced);
  EXPECT_EQ(replacement->document().language_id(), "sysml");
  EXPECT_EQ(rec.take(), (Events{"close file:///k old", "open file:///k made", "change file:///k made"}));
}

TEST(TextDocuments, MoveTakesTheContentOver) {
  TextDocuments store = TextDocuments::create_mt();
  Recorder rec(store);
  EXPECT_FALSE(store.move(boost::urls::url_view("file:///none"), boost::urls::url_view("file:///b")));
  EXPECT_FALSE(store.find(boost::urls::url_view("file:///b")));

  shared_text_document_t old = store.open(data("file:///a", "a\nb"));
  rec.take();
  auto moved = store.move(boost::urls::url_view("file:///a"), boost::urls::url_view("file:///b"));
  ASSERT_TRUE(moved);
  EXPECT_EQ((*moved)->document().text(), "a\nb");
  EXPECT_EQ((*moved)->document().url().buffer(), "file:///b");
  EXPECT_EQ(old->document().text(), "");
  EXPECT_EQ(old->document().line_count(), 1u);
  EXPECT_EQ(old->document().url().buffer(), "file:///a");
  EXPECT_FALSE(store.find(boost::urls::url_view("file:///a")));
  EXPECT_EQ(*store.find(boost::urls::url_view("file:///b")), *moved);
  EXPECT_EQ(rec.take(), (Events{"move file:///a -> file:///b a\nb"}));
}

TEST(TextDocuments, ChangeContent) {
  TextDocuments store = TextDocuments::create_mt();
  Recorder rec(store);
  store.open(data("file:///a", "abc"));
  rec.take();

  store.change_content(boost::urls::url_view("file:///a"), std::span<const TextDocumentEditUtf8>{});
  EXPECT_EQ((*store.find(boost::urls::url_view("file:///a")))->document().version(), 1);  // nothing at all
  std::vector<TextDocumentEditUtf16> edits{{"X", RangeUtf16{{0, 1}, {0, 2}}}};
  store.change_content(boost::urls::url_view("file:///a"), edits.begin(), edits.end(), 5);
  store.change_content(boost::urls::url_view("file:///missing"), edits.begin(), edits.end());
  EXPECT_EQ(rec.take(), (Events{"change file:///a aXc"}));
  EXPECT_EQ((*store.find(boost::urls::url_view("file:///a")))->document().version(), 5);
}

TEST(TextDocuments, SaveSignalsAndWillSaveWaitUntil) {
  TextDocuments store = TextDocuments::create_st();
  Recorder rec(store);
  store.open(data("file:///a", "t"));
  rec.take();
  store.will_save(boost::urls::url_view("file:///a"), protocol::TextDocumentSaveReason::FocusOut);
  store.save(boost::urls::url_view("file:///a"));
  store.save(boost::urls::url_view("file:///missing"));
  EXPECT_EQ(rec.take(), (Events{"will_save file:///a t 3", "save file:///a t"}));

  EXPECT_TRUE(store.will_save_wait_until(boost::urls::url_view("file:///a"), protocol::TextDocumentSaveReason::Manual).empty());
  int calls = 0;
  store.set_will_save_wait_until([&](TextDocumentWillSaveEvent e) {
    ++calls;
    std::pmr::vector<protocol::TextEdit> out;
    out.push_back(protocol::TextEdit{{{0, 0}, {0, 1}}, std::pmr::string(e.document->document().text())});
    return out;
  });
  auto edits = store.will_save_wait_until(boost::urls::url_view("file:///a"), protocol::TextDocumentSaveReason::Manual);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].newText, "t");
  EXPECT_TRUE(store.will_save_wait_until(boost::urls::url_view("file:///missing"), protocol::TextDocumentSaveReason::Manual).empty());
  EXPECT_EQ(calls, 1);
}

TEST(TextDocuments, SlotsMayCallTheStore) {
  TextDocuments store = TextDocuments::create_mt();
  std::vector<std::string> seen;
  auto connection = store.on_open().connect([&](TextDocumentChangeEvent e) {
    // No store or document lock is held while slots run.
    auto found = store.find(e.document->document().url());
    auto guard = e.document->lock();
    seen.push_back(std::string(found ? (*found)->document().text() : "missing"));
  });
  store.open(data("file:///a", "here"));
  EXPECT_EQ(seen, std::vector<std::string>{"here"});
}

TEST(TextDocuments, VisitorsSeeEveryEntry) {
  TextDocuments store = TextDocuments::create_st();
  for (int i = 0; i < 40; ++i) store.open(data(fmt::format("file:///{}", i), std::to_string(i)));
  int documents = 0, urls = 0, entries = 0;
  store.visit_documents([&](const shared_text_document_t&) { ++documents; });
  store.visit_urls([&](const boost::urls::url&) { ++urls; });
  store.visit([&](const boost::urls::url& u, const shared_text_document_t& d) {
    entries += u == d->document().url();
  });
  EXPECT_EQ(documents, 40);
  EXPECT_EQ(urls, 40);
  EXPECT_EQ(entries, 40);
}

TEST(TextDocuments, ConcurrentTrafficOnManyUrls) {
  TextDocuments store = TextDocuments::create_mt();
  std::atomic<int> changes{0};
  auto connection = store.on_change().connect([&](TextDocumentChangeEvent) { ++changes; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        auto url = boost::urls::url(fmt::format("file:///{}", (t * 7 + i) % 10));
        store.find_or_open(url, StringID("sysml"), [] { return PartialTextDocumentData{std::pmr::string("x"), 0}; });
        std::vector<TextDocumentEditUtf8> edits{{"y", RangeUtf8{{0, 0}, {0, 0}}}};
        store.change_content(url, edits.begin(), edits.end());
        if (i % 50 == 0) store.close(url);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_GE(changes.load(), 800);
}

using TextDocumentsDeathTest = ::testing::Test;

TEST(TextDocumentsDeathTest, DocumentOfTheOtherKindEndsTheProcess) {
  TextDocuments store = TextDocuments::create_st();
  EXPECT_DEATH(store.insert_or_assign(TextDocument::create_mt(data("file:///a", "1"))),
               "Precondition failed: text->mutex\\(\\).mutex_type\\(\\) == this->mutex_type\\(\\)");
}

TEST(TextDocumentsDeathTest, ReentryFromAVisitorEndsTheProcess) {
  TextDocuments store = TextDocuments::create_st();
  store.open(data("file:///a", "1"));
  EXPECT_DEATH(store.visit_urls([&](const boost::urls::url& u) { store.find(u); }), "re-entered");
}

}  // namespace
