#pragma once
// The store of open text documents, keyed by URL, announcing every change
// through six signals.

#include <radude/core/signal.hpp>
#include <radude/core/string_id.hpp>
#include <radude/languageserver.documents/shared_mutex.hpp>
#include <radude/protocol/base_types.hpp>

#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>
#include <gsl/pointers>

#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <typeinfo>
#include <utility>
#include <vector>

namespace radude {

struct TextDocumentChangeEvent {
  shared_text_document_t document;
};

struct TextDocumentMoveEvent {
  /// URL of the document moved away; valid while the slots run.
  boost::urls::url_view src;
  /// URL of the new document; valid while the slots run.
  boost::urls::url_view dst;
  shared_text_document_t document;
};

struct TextDocumentWillSaveEvent {
  shared_text_document_t document;
  protocol::TextDocumentSaveReason reason;
};

namespace detail {
class DocumentMap;
}

/// A handle to a store; copies share one store. All operations may be
/// called from any thread; signals are emitted on the calling thread after
/// the map operation, with no store or document lock held.
class TextDocuments {
public:
  using WillSaveWaitUntilHandler = std::function<std::pmr::vector<protocol::TextEdit>(TextDocumentWillSaveEvent)>;
  using MakeDocument = std::function<PartialTextDocumentData()>;
  struct Impl;

  /// A store whose documents use a no-op mutex / a reader-writer lock.
  static TextDocuments create_st();
  static TextDocuments create_mt();

  const std::type_info& mutex_type() const;

  std::optional<shared_text_document_t> find(boost::urls::url_view url) const;
  void visit_documents(const std::function<void(const shared_text_document_t&)>& visitor) const;
  void visit_urls(const std::function<void(const boost::urls::url&)>& visitor) const;
  void visit(const std::function<void(const boost::urls::url&, const shared_text_document_t&)>& visitor) const;

  /// Registers a ready-made document of the store's kind under its URL;
  /// true when the URL was new.
  bool insert_or_assign(gsl::not_null<shared_text_document_t> text) const;
  shared_text_document_t open(TextDocumentData&& data) const;
  shared_text_document_t open(boost::urls::url url, StringID language, std::pmr::string content,
                              int64_t version) const;
  /// The document at the URL if its language matches, else one made from
  /// what `make` returns (called under the entry's lock); true when made.
  std::pair<shared_text_document_t, bool> find_or_open(boost::urls::url_view url, StringID language,
                                                       const MakeDocument& make) const;
  std::optional<shared_text_document_t> close(boost::urls::url_view url) const;
  std::optional<shared_text_document_t> move(boost::urls::url_view src, boost::urls::url_view dst) const;

  template <class Tag>
  void change_content(boost::urls::url_view url, std::span<const TextDocumentEdit<Tag>> edits,
                      std::optional<int64_t> version = std::nullopt) const;
  template <std::contiguous_iterator It>
  void change_content(boost::urls::url_view url, It begin, It end,
                      std::optional<int64_t> version = std::nullopt) const {
    using Edit = std::iter_value_t<It>;
    change_content(url, std::span<const Edit>(std::to_address(begin), static_cast<size_t>(end - begin)), version);
  }

  void will_save(boost::urls::url_view url, protocol::TextDocumentSaveReason reason) const;
  void save(boost::urls::url_view url) const;
  std::pmr::vector<protocol::TextEdit> will_save_wait_until(boost::urls::url_view url,
                                                            protocol::TextDocumentSaveReason reason) const;
  void set_will_save_wait_until(WillSaveWaitUntilHandler handler) const;

  Signal<void(TextDocumentChangeEvent)>& on_open() const;
  Signal<void(TextDocumentChangeEvent)>& on_change() const;
  Signal<void(TextDocumentChangeEvent)>& on_close() const;
  Signal<void(const TextDocumentMoveEvent&)>& on_move() const;
  Signal<void(TextDocumentChangeEvent)>& on_save() const;
  Signal<void(TextDocumentWillSaveEvent)>& on_will_save() const;

private:
  explicit TextDocuments(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<Impl> impl_;
};

}  // namespace radude
