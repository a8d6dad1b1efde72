#include <radude/tree_sitter/query.hpp>

#include <fmt/format.h>

#include <exception>
#include <stdexcept>

namespace tree_sitter {
namespace {

// The range of grammar ABI versions the runtime accepts.
constexpr uint32_t min_abi_version = TREE_SITTER_MIN_COMPATIBLE_LANGUAGE_VERSION;
constexpr uint32_t max_abi_version = TREE_SITTER_LANGUAGE_VERSION;

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

void check_index(uint32_t index, uint32_t count) {
  if (index >= count) std::terminate();
}

QueryError locate_error(const TSLanguage* language, std::string_view source, uint32_t offset, TSQueryError type) {
  QueryError error;
  error.type = type;
  if (type == TSQueryErrorLanguage) {
    error.message = fmt::format("Incompatible language version {}. Expected minimum {}, maximum {}",
                                ts_language_abi_version(language), min_abi_version, max_abi_version);
    return error;
  }
  error.offset = offset;
  std::string_view before = source.substr(0, std::min<size_t>(offset, source.size()));
  size_t line_start = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == '\n') {
      ++error.row;
      line_start = i + 1;
    }
  }
  error.column = offset - line_start;
  bool on_line = !source.empty() && offset <= source.size();

  switch (type) {
    case TSQueryErrorNodeType:
    case TSQueryErrorField:
    case TSQueryErrorCapture: {
      size_t end = offset;
      while (end < source.size() && is_name_byte(source[end])) ++end;
      error.message = std::string(source.substr(std::min<size_t>(offset, source.size()), end - std::min<size_t>(offset, source.size())));
      break;
    }
    default:
      if (on_line) {
        size_t line_end = source.find('\n', line_start);
        if (line_end == std::string_view::npos) line_end = source.size();
        std::string_view line = source.substr(line_start, line_end - line_start);
        error.message = fmt::format("{}\n{: >{}}", line, "^", error.column + 1);
      } else {
        error.message = "Unexpected EOF";
      }
  }
  return error;
}

}  // namespace

void throw_exception_from_error(const QueryError& error, const boost::source_location&) {
  throw std::runtime_error(error.message);
}

boost::system::result<Query, QueryError> Query::create(const TSLanguage* language, std::string_view source) {
  uint32_t length = gsl::narrow<uint32_t>(source.size());
  uint32_t error_offset = 0;
  TSQueryError error_type = TSQueryErrorNone;
  TSQuery* query = ts_query_new(language, source.data(), length, &error_offset, &error_type);
  if (query) return Query(query);
  return locate_error(language, source, error_offset, error_type);
}

uint32_t Query::start_byte_for_pattern(uint32_t pattern) const {
  check_index(pattern, pattern_count());
  return ts_query_start_byte_for_pattern(query_, pattern);
}

uint32_t Query::end_byte_for_pattern(uint32_t pattern) const {
  check_index(pattern, pattern_count());
  return ts_query_end_byte_for_pattern(query_, pattern);
}

ArrayView<const TSQueryPredicateStep> Query::predicates_for_pattern(uint32_t pattern) const {
  check_index(pattern, pattern_count());
  uint32_t count = 0;
  const TSQueryPredicateStep* steps = ts_query_predicates_for_pattern(query_, pattern, &count);
  return {steps, count};
}

std::string_view Query::capture_name_for_id(uint32_t id) const {
  check_index(id, capture_count());
  uint32_t length = 0;
  const char* name = ts_query_capture_name_for_id(query_, id, &length);
  return {name, length};
}

TSQuantifier Query::capture_quantifier_for_id(uint32_t pattern, uint32_t capture) const {
  check_index(pattern, pattern_count());
  return ts_query_capture_quantifier_for_id(query_, pattern, capture);
}

std::string_view Query::string_value_for_id(uint32_t id) const {
  check_index(id, string_count());
  uint32_t length = 0;
  const char* value = ts_query_string_value_for_id(query_, id, &length);
  return {value, length};
}

QueryCursor::QueryCursor() : cursor_(ts_query_cursor_new()) {
  if (!cursor_) std::terminate();
}

namespace {

bool point_after(TSPoint a, TSPoint b) { return a.row > b.row || (a.row == b.row && a.column > b.column); }

}  // namespace

bool QueryCursor::set_containing_byte_range(uint32_t start, uint32_t end) {
  if (end == 0) end = UINT32_MAX;
  if (start > end) return false;
  containing_.start_byte = start;
  containing_.end_byte = end;
  return true;
}

bool QueryCursor::set_containing_point_range(TSPoint start, TSPoint end) {
  if (end.row == 0 && end.column == 0) end = {UINT32_MAX, UINT32_MAX};
  if (point_after(start, end)) return false;
  containing_.start_point = start;
  containing_.end_point = end;
  return true;
}

bool QueryCursor::contains(const TSQueryMatch& match) const {
  for (uint16_t i = 0; i < match.capture_count; ++i) {
    const TSNode node = match.captures[i].node;
    if (ts_node_start_byte(node) < containing_.start_byte || ts_node_end_byte(node) > containing_.end_byte ||
        point_after(containing_.start_point, ts_node_start_point(node)) ||
        point_after(ts_node_end_point(node), containing_.end_point))
      return false;
  }
  return true;
}

std::optional<QueryMatch> QueryCursor::next_match() {
  TSQueryMatch match;
  do {
    if (!ts_query_cursor_next_match(cursor_, &match)) return std::nullopt;
  } while (!contains(match));
  return QueryMatch{match.id, match.pattern_index, {match.captures, match.capture_count}};
}

std::optional<QueryCaptureMatch> QueryCursor::next_capture() {
  TSQueryMatch match;
  uint32_t capture_index = 0;
  for (;;) {
    if (!ts_query_cursor_next_capture(cursor_, &match, &capture_index)) return std::nullopt;
    if (contains(match)) break;
    // None of this match's captures is reported.
    ts_query_cursor_remove_match(cursor_, match.id);
  }
  QueryCaptureMatch result;
  result.id = match.id;
  result.pattern_index = match.pattern_index;
  result.captures = {match.captures, match.capture_count};
  result.capture_index = capture_index;
  return result;
}

}  // namespace tree_sitter
