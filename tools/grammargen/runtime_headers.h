// The headers a generated parser.c (and a hand-written scanner beside it)
// includes as "tree_sitter/NAME". They are copied into the generator at
// build time from the runtime the build links, so generated output compiles
// with nothing but its own directory on the include path.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace grammargen {

struct RuntimeHeader {
  std::string_view name;  // e.g. "parser.h"
  std::string_view text;
};

const std::vector<RuntimeHeader> &runtime_headers();

// Writes every runtime header into DIR/tree_sitter/, leaving a file whose
// text is already the same untouched (so builds that depend on it do not
// run again). Throws std::filesystem::filesystem_error on failure.
void write_runtime_headers(const std::filesystem::path &dir);

}  // namespace grammargen
