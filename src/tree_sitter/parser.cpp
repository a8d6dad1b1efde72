#include <radude/tree_sitter/parser.hpp>

#include <exception>

namespace tree_sitter {
namespace {

std::optional<Tree> adopt(TSTree* tree) {
  if (!tree) return std::nullopt;
  return Tree(tree);
}

void log_trampoline(void* payload, TSLogType type, const char* message) {
  if (!message || *message == '\0') return;
  (*static_cast<Parser::LogFunction*>(payload))(type, message);
}

}  // namespace

Parser::Parser() : parser_(ts_parser_new()) {
  if (!parser_) std::terminate();
}

Parser::~Parser() {
  if (!parser_) return;
  ts_parser_print_dot_graphs(parser_, -1);
  drop_logger();
  ts_parser_delete(parser_);
}

void Parser::drop_logger() {
  TSLogger current = ts_parser_logger(parser_);
  if (current.payload) {
    ts_parser_set_logger(parser_, TSLogger{nullptr, nullptr});
    delete static_cast<LogFunction*>(current.payload);
  }
}

void Parser::set_logger(std::unique_ptr<LogFunction> logger) {
  drop_logger();
  if (logger)
    ts_parser_set_logger(parser_, TSLogger{logger.release(), log_trampoline});
  else
    ts_parser_set_logger(parser_, TSLogger{nullptr, nullptr});
}

std::optional<LanguageRef> Parser::language() const {
  const TSLanguage* language = ts_parser_language(parser_);
  if (!language) return std::nullopt;
  return LanguageRef(ts_language_copy(language));
}

bool Parser::set_included_ranges(ArrayView<const TSRange> ranges) {
  return ts_parser_set_included_ranges(parser_, ranges.data(), gsl::narrow<uint32_t>(ranges.size()));
}

ArrayView<const TSRange> Parser::included_ranges() const {
  uint32_t count = 0;
  const TSRange* ranges = ts_parser_included_ranges(parser_, &count);
  return {ranges, count};
}

std::optional<Tree> Parser::parse(const Tree* old_tree, TSInput input) {
  return adopt(ts_parser_parse(parser_, old_tree ? old_tree->get() : nullptr, input));
}

std::optional<Tree> Parser::parse_with_options(const Tree* old_tree, TSInput input, TSParseOptions options) {
  return adopt(ts_parser_parse_with_options(parser_, old_tree ? old_tree->get() : nullptr, input, options));
}

std::optional<Tree> Parser::parse_string(std::string_view text, const Tree* old_tree) {
  return parse_string(text, old_tree ? old_tree->get() : nullptr);
}

std::optional<Tree> Parser::parse_string(std::string_view text, const TSTree* old_tree) {
  uint32_t length = gsl::narrow<uint32_t>(text.size());
  return adopt(ts_parser_parse_string(parser_, old_tree, text.data(), length));
}

std::optional<Tree> Parser::parse_string_encoding(std::string_view text, TSInputEncoding encoding,
                                                  const Tree* old_tree) {
  return parse_string_encoding(text, encoding, old_tree ? old_tree->get() : nullptr);
}

std::optional<Tree> Parser::parse_string_encoding(std::string_view text, TSInputEncoding encoding,
                                                  const TSTree* old_tree) {
  uint32_t length = gsl::narrow<uint32_t>(text.size());
  return adopt(ts_parser_parse_string_encoding(parser_, old_tree, text.data(), length, encoding));
}

}  // namespace tree_sitter
