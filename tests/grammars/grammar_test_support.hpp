#pragma once

// Small helpers shared by the grammar tests: parsing text with either
// grammar and finding the first error or missing node of a tree.

#include <radude/grammars/kerml.h>
#include <radude/grammars/sysml.h>
#include <tree_sitter/api.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace radude::grammar_tests {

enum class Lang { kerml, sysml };

inline const TSLanguage *language(Lang lang) {
  return lang == Lang::kerml ? tree_sitter_kerml() : tree_sitter_sysml();
}

inline const char *lang_name(Lang lang) { return lang == Lang::kerml ? "kerml" : "sysml"; }

struct TreeDeleter {
  void operator()(TSTree *tree) const { ts_tree_delete(tree); }
};
using TreePtr = std::unique_ptr<TSTree, TreeDeleter>;

struct ParserDeleter {
  void operator()(TSParser *parser) const { ts_parser_delete(parser); }
};
using ParserPtr = std::unique_ptr<TSParser, ParserDeleter>;

inline ParserPtr make_parser(Lang lang) {
  ParserPtr parser(ts_parser_new());
  ts_parser_set_language(parser.get(), language(lang));
  return parser;
}

inline TreePtr parse(TSParser *parser, std::string_view text) {
  return TreePtr(ts_parser_parse_string(parser, nullptr, text.data(), static_cast<uint32_t>(text.size())));
}

inline TreePtr parse(Lang lang, std::string_view text) {
  auto parser = make_parser(lang);
  return parse(parser.get(), text);
}

/**
 * The S-expression of a node: named nodes as `(Type field: (Child) ...)`,
 * anonymous tokens only where a field holds them, as `field: "text"`
 * (boolean properties are fields holding their keyword), or in a node
 * without named children (enumeration nodes). Notes are left out.
 */
inline void append_sexp(std::string &out, TSNode node) {
  out += '(';
  out += ts_node_is_missing(node) ? std::string("MISSING ") + ts_node_type(node) : ts_node_type(node);
  TSTreeCursor cursor = ts_tree_cursor_new(node);
  if (ts_tree_cursor_goto_first_child(&cursor)) {
    do {
      TSNode child = ts_tree_cursor_current_node(&cursor);
      const char *field = ts_tree_cursor_current_field_name(&cursor);
      if (ts_node_is_extra(child) && !ts_node_is_error(child)) continue;
      bool named = ts_node_is_named(child);
      // Anonymous tokens show where a field holds them, or where a node has
      // no named children (the keyword of an enumeration node, the two
      // words of a stray `typed by`).
      if (!named && !field && ts_node_named_child_count(node) != 0) continue;
      out += ' ';
      if (field) {
        out += field;
        out += ": ";
      }
      if (named) {
        append_sexp(out, child);
      } else {
        out += '"';
        out += ts_node_type(child);
        out += '"';
      }
    } while (ts_tree_cursor_goto_next_sibling(&cursor));
  }
  ts_tree_cursor_delete(&cursor);
  out += ')';
}

inline std::string sexp(TSNode node) {
  std::string out;
  append_sexp(out, node);
  return out;
}

/** The first ERROR or MISSING node in document order, if any. */
inline std::optional<TSNode> first_error(TSNode node) {
  if (ts_node_is_error(node) || ts_node_is_missing(node)) return node;
  if (!ts_node_has_error(node)) return std::nullopt;
  uint32_t count = ts_node_child_count(node);
  for (uint32_t i = 0; i < count; ++i) {
    if (auto found = first_error(ts_node_child(node, i))) return found;
  }
  return std::nullopt;
}

}  // namespace radude::grammar_tests
