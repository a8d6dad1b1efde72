#include <radude/languageserver.documents/shared_mutex.hpp>
#include <radude/languageserver.documents/text_document.hpp>

#include <radude/core/unicode.hpp>

#include <gsl/narrow>

#include <algorithm>

namespace radude {
namespace {

// Appends base + the offset just past each line break of `text` ("\n",
// "\r\n" or a lone "\r") to `out`.
template <class Out>
void append_line_starts(std::string_view text, uint64_t base, Out& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  const char* it = begin;
  while (it != end) {
    char32_t c = detail::decode_utf8(it, end);
    if (c == U'\r' && it != end && *it == '\n') ++it;
    if (c == U'\r' || c == U'\n') out.push_back(base + static_cast<uint64_t>(it - begin));
  }
}

uint32_t narrow32(uint64_t value) { return gsl::narrow<uint32_t>(value); }

}  // namespace

TextDocument::TextDocument(TextDocumentData&& data)
    : url_(std::move(data.url)),
      language_id_(std::move(data.language)),
      version_(data.version),
      text_(std::move(data.content)),
      line_offsets_(LineOffsets::allocator_type(text_.get_allocator().resource())) {
  if (data.tree) tree_.emplace(static_cast<const TSTree*>(data.tree->get()));
  recompute_lines();
}

TextDocument::TextDocument(boost::urls::url url, TextDocument&& other)
    : url_(std::move(url)),
      language_id_(other.language_id_),
      version_(other.version_),
      tree_(std::move(other.tree_)),
      text_(std::move(other.text_)),
      line_offsets_(std::move(other.line_offsets_)),
      lines_stale_(other.lines_stale_) {
  other.tree_.reset();
  other.text_.clear();
  other.line_offsets_.clear();
  other.line_offsets_.push_back(0);
  other.lines_stale_ = false;
}

void TextDocument::recompute_lines() {
  line_offsets_.clear();
  line_offsets_.push_back(0);
  append_line_starts(text_, 0, line_offsets_);
  lines_stale_ = false;
}

std::string_view TextDocument::line_content(uint64_t line) const {
  uint64_t start = line_offsets_[line];
  uint64_t stop = line + 1 < line_offsets_.size() ? line_offsets_[line + 1] : text_.size();
  std::string_view content(text_.data() + start, stop - start);
  while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.remove_suffix(1);
  return content;
}

template <class Tag>
uint64_t TextDocument::offset_at(const Position<Tag>& position) const {
  if (position.line >= line_count()) return text_.size();
  return line_offsets_[position.line] + detail::bytes_for_units<Tag>(line_content(position.line), position.character);
}

template <class Tag>
std::string_view TextDocument::get_text(const Range<Tag>& range) const {
  uint64_t a = std::min<uint64_t>(text_.size(), offset_at(range.start));
  uint64_t d = std::min<uint64_t>(text_.size(), offset_at(range.end));
  if (a >= d) return {};
  return std::string_view(text_).substr(a, d - a);
}

template <class Tag>
Position<Tag> TextDocument::position_at(uint64_t offset) const {
  std::string_view text(text_);
  if (offset >= text.size()) {
    uint64_t line = line_count() - 1;
    uint64_t start = line_offsets_[line];
    return {line, detail::count_units<Tag>(text.substr(start))};
  }
  auto it = std::lower_bound(line_offsets_.begin(), line_offsets_.end(), offset);
  auto index = static_cast<uint64_t>(it - line_offsets_.begin());
  if (it != line_offsets_.end() && *it == offset) return {index, 0};
  uint64_t line = index - 1;
  uint64_t start = line_offsets_[line];
  return {line, detail::count_units<Tag>(text.substr(start, offset - start))};
}

const tree_sitter::Tree* TextDocument::parse(tree_sitter::Parser& parser) {
  std::optional<tree_sitter::Tree> parsed = parser.parse_string(text_, tree_ ? &*tree_ : nullptr);
  if (!parsed) return nullptr;
  tree_.reset();
  tree_ = std::move(parsed);
  return &*tree_;
}

template <class Tag>
void TextDocument::update(std::span<const TextDocumentEdit<Tag>> edits, std::optional<int64_t> version) {
  bool edit_tree = tree_.has_value();
  // The extent of the text the tree was last told about, recorded at the
  // first whole-text replacement: later edits of this call no longer reach
  // the tree, so one final edit from that extent to the new text covers all.
  std::optional<TSInputEdit> whole;
  for (const TextDocumentEdit<Tag>& edit : edits) {
    if (edit.range) {
      Range<Tag> range = ordered(*edit.range);
      if (lines_stale_) recompute_lines();
      uint64_t begin = offset_at(range.start);
      uint64_t end = offset_at(range.end);
      replace(begin, range.start.line, end, range.end.line, edit.text, edit_tree);
      continue;
    }
    if (tree_ && !whole) {
      uint32_t size = narrow32(text_.size());
      uint32_t rows = narrow32(line_count());
      uint32_t last_length = narrow32(text_.size() - line_offsets_.back());
      whole = TSInputEdit{0, size, 0, {0, 0}, {rows - 1, last_length}, {0, 0}};
    }
    text_.assign(edit.text);
    lines_stale_ = true;
    edit_tree = false;
  }
  version_ = version ? *version : version_ + 1;
  if (lines_stale_) recompute_lines();
  if (tree_ && whole) {
    uint32_t size = narrow32(text_.size());
    uint32_t rows = narrow32(line_count());
    uint32_t last_length = narrow32(text_.size() - line_offsets_.back());
    whole->new_end_byte = size;
    whole->new_end_point = {rows - 1, last_length};
    tree_->edit(*whole);
  }
}

void TextDocument::replace(uint64_t b, uint64_t n, uint64_t c, uint64_t m, std::string_view t, bool edit_tree) {
  const uint64_t last = line_count() - 1;
  n = std::min(n, last);
  m = std::min(m, last);
  const uint64_t k = t.size();
  TSInputEdit input{};
  if (edit_tree) {
    input.start_byte = narrow32(b);
    input.old_end_byte = narrow32(c);
    input.new_end_byte = narrow32(b + k);
    input.start_point = {narrow32(n), narrow32(b - line_offsets_[n])};
    input.old_end_point = {narrow32(m), narrow32(c - line_offsets_[m])};
  }

  text_.replace(b, c - b, t);

  // Line starts that began inside the replaced bytes give way to those of
  // the inserted text; later ones shift by the change in length.
  boost::container::small_vector<uint64_t, 8> inserted;
  append_line_starts(t, b, inserted);
  const uint64_t j = inserted.size();
  auto first = line_offsets_.begin() + static_cast<ptrdiff_t>(n + 1);
  if (m - n != j) {
    line_offsets_.erase(first, line_offsets_.begin() + static_cast<ptrdiff_t>(m + 1));
    line_offsets_.insert(line_offsets_.begin() + static_cast<ptrdiff_t>(n + 1), inserted.begin(), inserted.end());
  } else {
    std::copy(inserted.begin(), inserted.end(), first);
  }
  const int64_t delta = static_cast<int64_t>(k) - static_cast<int64_t>(c - b);
  if (delta != 0) {
    for (auto it = line_offsets_.begin() + static_cast<ptrdiff_t>(n + j + 1); it != line_offsets_.end(); ++it)
      *it = static_cast<uint64_t>(static_cast<int64_t>(*it) + delta);
  }

  // A "\r" and a "\n" that the replacement brought together form one break,
  // which the patch above counted as two: rescan in that rare case.
  std::string_view text(text_);
  auto joins_break = [&](uint64_t at) { return at > 0 && at < text.size() && text[at - 1] == '\r' && text[at] == '\n'; };
  uint64_t new_end_line = n + j;
  if (joins_break(b) || joins_break(b + k)) {
    recompute_lines();
    auto it = std::upper_bound(line_offsets_.begin(), line_offsets_.end(), b + k);
    new_end_line = static_cast<uint64_t>(it - line_offsets_.begin()) - 1;
  }

  if (edit_tree) {
    input.new_end_point = {narrow32(new_end_line), narrow32(b + k - line_offsets_[new_end_line])};
    tree_->edit(input);
  }
}

#define RADUDE_TEXT_DOCUMENT_INSTANCES(Tag)                                                                  \
  template uint64_t TextDocument::offset_at<Tag>(const Position<Tag>&) const;                               \
  template std::string_view TextDocument::get_text<Tag>(const Range<Tag>&) const;                           \
  template Position<Tag> TextDocument::position_at<Tag>(uint64_t) const;                                    \
  template void TextDocument::update<Tag>(std::span<const TextDocumentEdit<Tag>>, std::optional<int64_t>);
RADUDE_TEXT_DOCUMENT_INSTANCES(Utf8Tag)
RADUDE_TEXT_DOCUMENT_INSTANCES(Utf16Tag)
RADUDE_TEXT_DOCUMENT_INSTANCES(Utf32Tag)
#undef RADUDE_TEXT_DOCUMENT_INSTANCES

// Factories of guarded documents.

namespace {

const StringID& plaintext() {
  static const StringID id("plaintext");
  return id;
}

TextDocumentData empty_data() {
  return TextDocumentData{boost::urls::url(), plaintext(), 0, std::pmr::string(), nullptr};
}

template <class Mutex, class... Args>
shared_text_document_t make_guarded(Args&&... args) {
  return std::make_shared<ProtectedTextDocument<Mutex>>(std::forward<Args>(args)...);
}

}  // namespace

shared_text_document_t TextDocument::create_st(TextDocumentData&& data) {
  TextDocumentData local(std::move(data));
  return make_guarded<noop_mutex>(std::move(local));
}
shared_text_document_t TextDocument::create_mt(TextDocumentData&& data) {
  TextDocumentData local(std::move(data));
  return make_guarded<std::shared_mutex>(std::move(local));
}
shared_text_document_t TextDocument::create_st() { return make_guarded<noop_mutex>(empty_data()); }
shared_text_document_t TextDocument::create_mt() { return make_guarded<std::shared_mutex>(empty_data()); }
shared_text_document_t TextDocument::create_st(boost::urls::url url, TextDocument&& other) {
  return make_guarded<noop_mutex>(std::move(url), std::move(other));
}
shared_text_document_t TextDocument::create_mt(boost::urls::url url, TextDocument&& other) {
  return make_guarded<std::shared_mutex>(std::move(url), std::move(other));
}

}  // namespace radude
