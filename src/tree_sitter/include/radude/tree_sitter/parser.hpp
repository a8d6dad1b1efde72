#pragma once
// Owner of one runtime parser.

#include <radude/tree_sitter/node.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace tree_sitter {

class Parser {
public:
  using LogFunction = std::function<void(TSLogType, std::string_view)>;

  /// A parser without grammar; a failed creation ends the process.
  Parser();
  Parser(Parser&& other) noexcept : parser_(std::exchange(other.parser_, nullptr)) {}
  Parser& operator=(Parser&& other) noexcept {
    std::swap(parser_, other.parser_);
    return *this;
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser();

  TSParser* get() const { return parser_; }

  /// Resets the parser and sets the grammar; false, leaving no grammar, for
  /// an ABI version the runtime does not accept.
  bool set_language(const TSLanguage* language) { return ts_parser_set_language(parser_, language); }
  std::optional<LanguageRef> language() const;

  bool set_included_ranges(ArrayView<const TSRange> ranges);
  ArrayView<const TSRange> included_ranges() const;

  /// `old_tree` is null for a fresh parse, or the edited tree of an earlier
  /// parse of the same text for an incremental one.
  std::optional<Tree> parse(const Tree* old_tree, TSInput input);
  std::optional<Tree> parse_with_options(const Tree* old_tree, TSInput input, TSParseOptions options);
  std::optional<Tree> parse_string(std::string_view text, const Tree* old_tree = nullptr);
  std::optional<Tree> parse_string(std::string_view text, const TSTree* old_tree);
  std::optional<Tree> parse_string_encoding(std::string_view text, TSInputEncoding encoding,
                                            const Tree* old_tree = nullptr);
  std::optional<Tree> parse_string_encoding(std::string_view text, TSInputEncoding encoding,
                                            const TSTree* old_tree);

  void reset() { ts_parser_reset(parser_); }

  /// Installs a logger; null removes it. Empty messages are not passed on.
  void set_logger(std::unique_ptr<LogFunction> logger);
  TSLogger logger() const { return ts_parser_logger(parser_); }

  void print_dot_graphs(int file_descriptor) { ts_parser_print_dot_graphs(parser_, file_descriptor); }
  void stop_printing_dot_graphs() { ts_parser_print_dot_graphs(parser_, -1); }

  // The runtime is built without WebAssembly support: both are inert.
  void set_wasm_store(TSWasmStore* store) { ts_parser_set_wasm_store(parser_, store); }
  TSWasmStore* take_wasm_store() { return ts_parser_take_wasm_store(parser_); }

private:
  void drop_logger();
  TSParser* parser_;
};

}  // namespace tree_sitter
