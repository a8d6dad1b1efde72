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

struct Version {
  int major = 0, minor = 0, patch = 0;
};

// Throws GrammarError with a message naming the offending rule. `version`
// becomes the language record's metadata.
GenerateResult generate(const std::string &grammar_json, const std::string &unicode_dir, Version version = {});

// The grammar's version from a tree-sitter.json text ("metadata.version"),
// or 0.0.0.
Version read_version(const std::string &tree_sitter_json);

}  // namespace grammargen
