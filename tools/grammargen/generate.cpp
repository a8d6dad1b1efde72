#include "generate.h"

#include <boost/json.hpp>
#include <cstdio>

#include "lex_table.h"
#include "parse_table.h"

namespace grammargen {

GenerateResult generate(const std::string &grammar_json, const std::string &unicode_dir, Version version) {
  InputGrammar input = read_grammar_json(grammar_json);
  PreparedGrammar grammar = prepare_grammar(input);
  LexBuilder lexer(grammar, unicode_dir);
  ParseTable table = build_parse_table(grammar, lexer);
  GenerateResult result;
  result.parser_c = render_parser(grammar, lexer, table, {version.major, version.minor, version.patch}, &result.stats);
  return result;
}

Version read_version(const std::string &text) {
  Version v;
  try {
    auto root = boost::json::parse(text);
    auto *meta = root.as_object().if_contains("metadata");
    if (!meta || !meta->is_object()) return v;
    auto *ver = meta->as_object().if_contains("version");
    if (!ver || !ver->is_string()) return v;
    std::sscanf(std::string(ver->as_string()).c_str(), "%d.%d.%d", &v.major, &v.minor, &v.patch);
  } catch (const std::exception &) {
  }
  return v;
}

}  // namespace grammargen
