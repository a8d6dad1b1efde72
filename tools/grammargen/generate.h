// The whole compilation: grammar.json text in, parser.c text out.
#pragma once

#include <string>

#include "grammar.h"
#include "render.h"

namespace grammargen {

struct GenerateResult {
  std::string parser_c;
  RenderStats stats;
};

// Throws GrammarError with a message naming the offending rule.
GenerateResult generate(const std::string &grammar_json, const std::string &unicode_dir);

}  // namespace grammargen
