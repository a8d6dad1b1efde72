#include <radude/languageserver.documents/text_documents.hpp>

#include "document_map.hpp"

#include <radude/core/contracts.hpp>

#include <mutex>

namespace radude {

struct TextDocuments::Impl {
  Impl(shared_text_document_t (*create)(TextDocumentData&&),
       shared_text_document_t (*create_moved)(boost::urls::url, TextDocument&&), const std::type_info& type)
      : create(create), create_moved(create_moved), mutex_type(&type), documents(&memory) {}

  shared_text_document_t (*create)(TextDocumentData&&);
  shared_text_document_t (*create_moved)(boost::urls::url, TextDocument&&);
  const std::type_info* mutex_type;
  std::pmr::synchronized_pool_resource memory;
  detail::DocumentMap documents;
  Signal<void(TextDocumentChangeEvent)> on_change;
  Signal<void(TextDocumentChangeEvent)> on_open;
  Signal<void(TextDocumentChangeEvent)> on_close;
  Signal<void(const TextDocumentMoveEvent&)> on_move;
  Signal<void(TextDocumentChangeEvent)> on_save;
  Signal<void(TextDocumentWillSaveEvent)> on_will_save;
  // Replacing the handler while another thread calls it must not race.
  std::mutex handler_mutex;
  WillSaveWaitUntilHandler will_save_wait_until_handler;

  // Inserts or replaces the entry; true when the URL was new.
  bool put(const boost::urls::url_view_base& url, shared_text_document_t document) {
    return documents.with_entry(url, [&](detail::DocumentMap::Map& map) {
      auto [it, inserted] = map.try_emplace(boost::urls::url(url), document);
      if (!inserted) it->second = std::move(document);
      return inserted;
    });
  }

  std::optional<shared_text_document_t> take(const boost::urls::url_view_base& url) {
    return documents.with_entry(url, [&](detail::DocumentMap::Map& map) -> std::optional<shared_text_document_t> {
      auto it = map.find(url);
      if (it == map.end()) return std::nullopt;
      shared_text_document_t document = std::move(it->second);
      map.erase(it);
      return document;
    });
  }
};

namespace {

using Create = shared_text_document_t (*)(TextDocumentData&&);
using CreateMoved = shared_text_document_t (*)(boost::urls::url, TextDocument&&);

}  // namespace

TextDocuments TextDocuments::create_st() {
  return TextDocuments(std::make_shared<Impl>(static_cast<Create>(&TextDocument::create_st),
                                              static_cast<CreateMoved>(&TextDocument::create_st), typeid(noop_mutex)));
}

TextDocuments TextDocuments::create_mt() {
  return TextDocuments(std::make_shared<Impl>(static_cast<Create>(&TextDocument::create_mt),
                                              static_cast<CreateMoved>(&TextDocument::create_mt),
                                              typeid(std::shared_mutex)));
}

const std::type_info& TextDocuments::mutex_type() const { return *impl_->mutex_type; }

std::optional<shared_text_document_t> TextDocuments::find(boost::urls::url_view url) const {
  return impl_->documents.with_entry(url, [&](detail::DocumentMap::Map& map) -> std::optional<shared_text_document_t> {
    auto it = map.find(url);
    if (it == map.end()) return std::nullopt;
    return it->second;
  });
}

void TextDocuments::visit_documents(const std::function<void(const shared_text_document_t&)>& visitor) const {
  impl_->documents.for_each([&](const boost::urls::url&, const shared_text_document_t& d) { visitor(d); });
}

void TextDocuments::visit_urls(const std::function<void(const boost::urls::url&)>& visitor) const {
  impl_->documents.for_each([&](const boost::urls::url& u, const shared_text_document_t&) { visitor(u); });
}

void TextDocuments::visit(
    const std::function<void(const boost::urls::url&, const shared_text_document_t&)>& visitor) const {
  impl_->documents.for_each(visitor);
}

bool TextDocuments::insert_or_assign(gsl::not_null<shared_text_document_t> text) const {
  RADUDE_PRECONDITION(text->mutex().mutex_type() == this->mutex_type());
  shared_text_document_t document = text.get();
  bool inserted = impl_->put(document->document().url(), document);
  if (inserted) impl_->on_open(TextDocumentChangeEvent{document});
  impl_->on_change(TextDocumentChangeEvent{document});
  return inserted;
}

shared_text_document_t TextDocuments::open(TextDocumentData&& data) const {
  boost::urls::url key = data.url;
  gsl::not_null<shared_text_document_t> document = impl_->create(std::move(data));
  impl_->put(key, document.get());
  impl_->on_open(TextDocumentChangeEvent{document.get()});
  impl_->on_change(TextDocumentChangeEvent{document.get()});
  return document.get();
}

shared_text_document_t TextDocuments::open(boost::urls::url url, StringID language, std::pmr::string content,
                                           int64_t version) const {
  return open(TextDocumentData{std::move(url), std::move(language), version, std::move(content), nullptr});
}

std::pair<shared_text_document_t, bool> TextDocuments::find_or_open(boost::urls::url_view url, StringID language,
                                                                    const MakeDocument& make) const {
  shared_text_document_t replaced;
  auto result = impl_->documents.with_entry(url, [&](detail::DocumentMap::Map& map) {
    auto it = map.find(url);
    if (it != map.end() && it->second->document().language_id() == language)
      return std::pair<shared_text_document_t, bool>(it->second, false);
    PartialTextDocumentData partial = make();
    gsl::not_null<shared_text_document_t> made = impl_->create(
        TextDocumentData{boost::urls::url(url), language, partial.version, std::move(partial.content), nullptr});
    if (it != map.end())
      replaced = std::exchange(it->second, made.get());
    else
      map.emplace(boost::urls::url(url), made.get());
    return std::pair<shared_text_document_t, bool>(made.get(), true);
  });
  if (result.second) {
    if (replaced) impl_->on_close(TextDocumentChangeEvent{replaced});
    impl_->on_open(TextDocumentChangeEvent{result.first});
    impl_->on_change(TextDocumentChangeEvent{result.first});
  }
  return result;
}

std::optional<shared_text_document_t> TextDocuments::close(boost::urls::url_view url) const {
  auto document = impl_->take(url);
  if (document) impl_->on_close(TextDocumentChangeEvent{*document});
  return document;
}

std::optional<shared_text_document_t> TextDocuments::move(boost::urls::url_view src, boost::urls::url_view dst) const {
  auto old = impl_->take(src);
  if (!old) return std::nullopt;
  shared_text_document_t moved;
  {
    auto guard = (*old)->lock();
    moved = impl_->create_moved(boost::urls::url(dst), std::move(*guard));
  }
  impl_->put(moved->document().url(), moved);
  impl_->on_move(TextDocumentMoveEvent{(*old)->document().url(), moved->document().url(), moved});
  return moved;
}

template <class Tag>
void TextDocuments::change_content(boost::urls::url_view url, std::span<const TextDocumentEdit<Tag>> edits,
                                   std::optional<int64_t> version) const {
  if (edits.empty()) return;
  auto document = find(url);
  if (!document) return;
  {
    auto guard = (*document)->lock();
    guard->update(edits, version);
  }
  impl_->on_change(TextDocumentChangeEvent{*document});
}

template void TextDocuments::change_content<Utf8Tag>(boost::urls::url_view, std::span<const TextDocumentEditUtf8>,
                                                     std::optional<int64_t>) const;
template void TextDocuments::change_content<Utf16Tag>(boost::urls::url_view, std::span<const TextDocumentEditUtf16>,
                                                      std::optional<int64_t>) const;
template void TextDocuments::change_content<Utf32Tag>(boost::urls::url_view, std::span<const TextDocumentEditUtf32>,
                                                      std::optional<int64_t>) const;

void TextDocuments::will_save(boost::urls::url_view url, protocol::TextDocumentSaveReason reason) const {
  if (auto document = find(url)) impl_->on_will_save(TextDocumentWillSaveEvent{*document, reason});
}

void TextDocuments::save(boost::urls::url_view url) const {
  if (auto document = find(url)) impl_->on_save(TextDocumentChangeEvent{*document});
}

std::pmr::vector<protocol::TextEdit> TextDocuments::will_save_wait_until(boost::urls::url_view url,
                                                                         protocol::TextDocumentSaveReason reason) const {
  WillSaveWaitUntilHandler handler;
  {
    std::lock_guard lock(impl_->handler_mutex);
    handler = impl_->will_save_wait_until_handler;
  }
  if (!handler) return std::pmr::vector<protocol::TextEdit>(std::pmr::get_default_resource());
  auto document = find(url);
  if (!document) return std::pmr::vector<protocol::TextEdit>(std::pmr::get_default_resource());
  return handler(TextDocumentWillSaveEvent{*document, reason});
}

void TextDocuments::set_will_save_wait_until(WillSaveWaitUntilHandler handler) const {
  std::lock_guard lock(impl_->handler_mutex);
  impl_->will_save_wait_until_handler = std::move(handler);
}

Signal<void(TextDocumentChangeEvent)>& TextDocuments::on_open() const { return impl_->on_open; }
Signal<void(TextDocumentChangeEvent)>& TextDocuments::on_change() const { return impl_->on_change; }
Signal<void(TextDocumentChangeEvent)>& TextDocuments::on_close() const { return impl_->on_close; }
Signal<void(const TextDocumentMoveEvent&)>& TextDocuments::on_move() const { return impl_->on_move; }
Signal<void(TextDocumentChangeEvent)>& TextDocuments::on_save() const { return impl_->on_save; }
Signal<void(TextDocumentWillSaveEvent)>& TextDocuments::on_will_save() const { return impl_->on_will_save; }

}  // namespace radude
