#pragma once
// The text of one file or client buffer with its URL, language, version, an
// index of line starts and, once parsed, its syntax tree.

#include <radude/core/string_id.hpp>
#include <radude/languageserver.documents/position.hpp>
#include <radude/tree_sitter/node.hpp>
#include <radude/tree_sitter/parser.hpp>

#include <boost/container/small_vector.hpp>
#include <boost/url/url.hpp>

#include <cstdint>
#include <iterator>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace radude {

struct TextDocumentData {
  boost::urls::url url;
  StringID language;
  int64_t version = 0;
  std::pmr::string content;
  /// Owned by the caller; the document stores its own copy.
  const tree_sitter::Tree* tree = nullptr;
};

/// What a caller supplies when the store opens a document it did not find.
struct PartialTextDocumentData {
  std::pmr::string content;
  int64_t version = 0;
};

class SharedMutexRef;
template <class T, class MutexRef> class SharedMutex;
using shared_text_document_t = std::shared_ptr<SharedMutex<class TextDocument, SharedMutexRef>>;

class TextDocument {
public:
  using LineOffsets = boost::container::small_vector<uint64_t, 1, std::pmr::polymorphic_allocator<uint64_t>>;

  explicit TextDocument(TextDocumentData&& data);
  /// Takes over the other document's text, line index and tree under a new
  /// URL; the other keeps its URL, language and version with an empty text.
  TextDocument(boost::urls::url url, TextDocument&& other);
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;

  // Guarded documents (create_st: no-op lock, create_mt: reader-writer lock).
  static shared_text_document_t create_st(TextDocumentData&& data);
  static shared_text_document_t create_mt(TextDocumentData&& data);
  static shared_text_document_t create_st();
  static shared_text_document_t create_mt();
  static shared_text_document_t create_st(boost::urls::url url, TextDocument&& other);
  static shared_text_document_t create_mt(boost::urls::url url, TextDocument&& other);

  const boost::urls::url& url() const { return url_; }
  StringID language_id() const { return language_id_; }
  int64_t version() const { return version_; }

  std::string_view text() const& { return text_; }
  /// Moves the text out of a document about to be discarded.
  std::pmr::string text() && { return std::move(text_); }

  uint64_t line_count() const { return line_offsets_.size(); }
  std::span<const uint64_t> line_offsets() const { return {line_offsets_.data(), line_offsets_.size()}; }

  /// Byte offset of a position; positions past a line end land before its
  /// break, past the last line at the end of the text.
  template <class Tag>
  uint64_t offset_at(const Position<Tag>& position) const;
  /// The text of a range, clamped; empty for a reversed range.
  template <class Tag>
  std::string_view get_text(const Range<Tag>& range) const;

  PositionUtf8 utf8_position_at(uint64_t offset) const { return position_at<Utf8Tag>(offset); }
  PositionUtf16 utf16_position_at(uint64_t offset) const { return position_at<Utf16Tag>(offset); }
  PositionUtf32 utf32_position_at(uint64_t offset) const { return position_at<Utf32Tag>(offset); }

  /// Applies the edits in order, patches the line index and the stored tree,
  /// and sets the version (to the given one, else one more).
  template <class Tag>
  void update(std::span<const TextDocumentEdit<Tag>> edits, std::optional<int64_t> version = std::nullopt);
  template <std::contiguous_iterator It>
  void update(It begin, It end, std::optional<int64_t> version = std::nullopt) {
    using Edit = std::iter_value_t<It>;
    update(std::span<const Edit>(std::to_address(begin), static_cast<size_t>(end - begin)), version);
  }

  const tree_sitter::Tree* tree() const { return tree_ ? &*tree_ : nullptr; }
  tree_sitter::Tree* tree() { return tree_ ? &*tree_ : nullptr; }
  void set_tree(std::optional<tree_sitter::Tree> tree) {
    tree_.reset();
    tree_ = std::move(tree);
  }
  /// Parses the text, reusing the stored (edited) tree; null when the parser
  /// gives no tree, in which case the stored tree stays.
  const tree_sitter::Tree* parse(tree_sitter::Parser& parser);

private:
  template <class Tag>
  Position<Tag> position_at(uint64_t offset) const;
  std::string_view line_content(uint64_t line) const;
  void recompute_lines();
  template <class Tag>
  void apply_ranged(const TextDocumentEdit<Tag>& edit, bool edit_tree);
  void replace(uint64_t begin, uint64_t begin_line, uint64_t end, uint64_t end_line, std::string_view text,
               bool edit_tree);

  boost::urls::url url_;
  StringID language_id_;
  int64_t version_;
  std::optional<tree_sitter::Tree> tree_;
  std::pmr::string text_;
  LineOffsets line_offsets_;
  bool lines_stale_ = false;
};

}  // namespace radude
