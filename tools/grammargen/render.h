// Renders the language record (parser.c) from the prepared grammar and tables.
#pragma once

#include <array>
#include <string>

#include "grammar.h"
#include "lex_table.h"
#include "parse_table.h"

namespace grammargen {

struct RenderStats {
  size_t state_count = 0;
  size_t large_state_count = 0;
  size_t lex_state_count = 0;
  size_t symbol_count = 0;
};

std::string render_parser(const PreparedGrammar &grammar, LexBuilder &lexer, const ParseTable &table,
                          std::array<int, 3> version = {0, 0, 0}, RenderStats *stats = nullptr);

}  // namespace grammargen
