#pragma once
// Pattern queries over syntax trees.

#include <radude/tree_sitter/node.hpp>

#include <boost/assert/source_location.hpp>
#include <boost/system/result.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tree_sitter {

/// Why a query failed to compile, located in the query text.
struct QueryError {
  uint64_t row = 0;
  uint64_t column = 0;
  uint64_t offset = 0;
  std::string message;
  TSQueryError type = TSQueryErrorNone;
};

/// Lets boost::system::result<Query, QueryError>::value() throw.
[[noreturn]] void throw_exception_from_error(const QueryError& error, const boost::source_location& location);

class Query {
public:
  /// Compiles `source` for the grammar; a bad query gives a QueryError, never
  /// an exception (except gsl::narrowing_error for 4 GiB of text).
  static boost::system::result<Query, QueryError> create(const TSLanguage* language, std::string_view source);

  Query(Query&& other) noexcept : query_(std::exchange(other.query_, nullptr)) {}
  Query& operator=(Query&& other) noexcept {
    std::swap(query_, other.query_);
    return *this;
  }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;
  ~Query() {
    if (query_) ts_query_delete(query_);
  }

  TSQuery* get() const { return query_; }

  uint32_t pattern_count() const { return ts_query_pattern_count(query_); }
  uint32_t capture_count() const { return ts_query_capture_count(query_); }
  uint32_t string_count() const { return ts_query_string_count(query_); }
  uint32_t start_byte_for_pattern(uint32_t pattern) const;
  uint32_t end_byte_for_pattern(uint32_t pattern) const;
  ArrayView<const TSQueryPredicateStep> predicates_for_pattern(uint32_t pattern) const;
  bool is_pattern_rooted(uint32_t pattern) const { return ts_query_is_pattern_rooted(query_, pattern); }
  bool is_pattern_non_local(uint32_t pattern) const { return ts_query_is_pattern_non_local(query_, pattern); }
  bool is_pattern_guaranteed_at_step(uint32_t byte_offset) const {
    return ts_query_is_pattern_guaranteed_at_step(query_, byte_offset);
  }
  std::string_view capture_name_for_id(uint32_t id) const;
  TSQuantifier capture_quantifier_for_id(uint32_t pattern, uint32_t capture) const;
  std::string_view string_value_for_id(uint32_t id) const;
  void disable_capture(std::string_view name) {
    ts_query_disable_capture(query_, name.data(), gsl::narrow<uint32_t>(name.size()));
  }
  void disable_pattern(uint32_t pattern) { ts_query_disable_pattern(query_, pattern); }

private:
  explicit Query(TSQuery* query) : query_(query) {}
  TSQuery* query_;
};

struct QueryMatch {
  uint32_t id = 0;
  uint16_t pattern_index = 0;
  /// Valid until the cursor advances.
  ArrayView<const TSQueryCapture> captures;
};

/// A match and the position of the current capture within its captures.
struct QueryCaptureMatch : QueryMatch {
  uint32_t capture_index = 0;
};

class QueryCursor {
public:
  /// A failed creation ends the process.
  QueryCursor();
  QueryCursor(QueryCursor&& other) noexcept
      : cursor_(std::exchange(other.cursor_, nullptr)), containing_(other.containing_) {}
  QueryCursor& operator=(QueryCursor&& other) noexcept {
    std::swap(cursor_, other.cursor_);
    std::swap(containing_, other.containing_);
    return *this;
  }
  QueryCursor(const QueryCursor&) = delete;
  QueryCursor& operator=(const QueryCursor&) = delete;
  ~QueryCursor() {
    if (cursor_) ts_query_cursor_delete(cursor_);
  }

  TSQueryCursor* get() const { return cursor_; }

  void exec(const Query& query, const Node& node) { ts_query_cursor_exec(cursor_, query.get(), node.raw()); }
  void exec_with_options(const Query& query, const Node& node, const TSQueryCursorOptions* options) {
    ts_query_cursor_exec_with_options(cursor_, query.get(), node.raw(), options);
  }
  bool did_exceed_match_limit() const { return ts_query_cursor_did_exceed_match_limit(cursor_); }
  uint32_t match_limit() const { return ts_query_cursor_match_limit(cursor_); }
  void set_match_limit(uint32_t limit) { ts_query_cursor_set_match_limit(cursor_, limit); }
  /// False, range unchanged, when start lies after end; an end of 0 runs to
  /// the end of the text.
  bool set_byte_range(uint32_t start, uint32_t end) { return ts_query_cursor_set_byte_range(cursor_, start, end); }
  bool set_point_range(TSPoint start, TSPoint end) { return ts_query_cursor_set_point_range(cursor_, start, end); }
  /// Only matches whose captured nodes all lie within the range are
  /// reported (the range above only needs them to intersect it). The same
  /// rules for a start after the end and an end of 0 apply.
  bool set_containing_byte_range(uint32_t start, uint32_t end);
  bool set_containing_point_range(TSPoint start, TSPoint end);
  void set_max_start_depth(uint32_t depth) { ts_query_cursor_set_max_start_depth(cursor_, depth); }
  std::optional<QueryMatch> next_match();
  std::optional<QueryCaptureMatch> next_capture();
  void remove_match(uint32_t id) { ts_query_cursor_remove_match(cursor_, id); }

private:
  // The containing ranges are kept here and applied to each match the
  // runtime reports, as the runtime this is built on has no such ranges.
  struct ContainingRange {
    uint32_t start_byte = 0;
    uint32_t end_byte = UINT32_MAX;
    TSPoint start_point{0, 0};
    TSPoint end_point{UINT32_MAX, UINT32_MAX};
  };
  bool contains(const TSQueryMatch& match) const;

  TSQueryCursor* cursor_;
  ContainingRange containing_;
};

}  // namespace tree_sitter
