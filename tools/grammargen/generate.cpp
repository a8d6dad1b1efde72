#include "generate.h"

#include "lex_table.h"
#include "parse_table.h"

namespace grammargen {

GenerateResult generate(const std::string &grammar_json, const std::string &unicode_dir) {
  InputGrammar input = read_grammar_json(grammar_json);
  PreparedGrammar grammar = prepare_grammar(input);
  LexBuilder lexer(grammar, unicode_dir);
  ParseTable table = build_parse_table(grammar, lexer);
  GenerateResult result;
  result.parser_c = render_parser(grammar, lexer, table, &result.stats);
  return result;
}

}  // namespace grammargen
