// Parses .sysml and .kerml files (or every such file below a directory) and
// prints one summary line per file, followed by one line per syntax error.
// Exits with status 1 when any file has a syntax error or cannot be read.
#include <radude/grammars/kerml.h>
#include <radude/grammars/sysml.h>
#include <radude/tree_sitter/parser.hpp>

#include <fmt/core.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace ts = tree_sitter;

namespace {

const TSLanguage* language_for(const fs::path& path) {
  if (path.extension() == ".sysml") return tree_sitter_sysml();
  if (path.extension() == ".kerml") return tree_sitter_kerml();
  return nullptr;
}

struct Counts {
  unsigned nodes = 0;
  unsigned top_level = 0;
  std::vector<ts::Node> errors;
};

// Counts named nodes and collects the outermost ERROR and MISSING nodes.
void walk(const ts::Node& node, Counts& counts) {
  if (node.is_named()) ++counts.nodes;
  if (node.is_error() || node.is_missing()) {
    counts.errors.push_back(node);
    return;
  }
  if (!node.has_error() && counts.errors.empty() && node.child_count() == 0) return;
  for (uint32_t i = 0; i < node.child_count(); ++i) {
    if (auto child = node.child(i)) walk(*child, counts);
  }
}

bool summarise(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fmt::print("{}: cannot be read\n", path.string());
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  ts::Parser parser;
  parser.set_language(language_for(path));
  auto tree = parser.parse_string(text);
  if (!tree) {
    fmt::print("{}: the parser gave no tree\n", path.string());
    return false;
  }
  Counts counts;
  const ts::Node root = tree->root_node();
  counts.top_level = root.named_child_count();
  walk(root, counts);
  const auto lines = std::count(text.begin(), text.end(), '\n') + (text.empty() || text.back() == '\n' ? 0 : 1);
  fmt::print("{}: {}, {} lines, {} top-level elements, {} syntax nodes, {}\n", path.string(),
             path.extension() == ".sysml" ? "SysML" : "KerML", lines, counts.top_level, counts.nodes,
             counts.errors.empty() ? std::string("no syntax errors") : fmt::format("{} syntax errors", counts.errors.size()));
  for (const auto& error : counts.errors) {
    const auto at = error.start_point();
    fmt::print("  {}:{}:{}: {}\n", path.string(), at.row + 1, at.column + 1,
               error.is_missing() ? fmt::format("missing {}", error.type()) : std::string("unexpected text"));
  }
  return counts.errors.empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fmt::print(stderr, "usage: radude-parse FILE_OR_DIRECTORY...\n");
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg(argv[i]);
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      for (const auto& entry : fs::recursive_directory_iterator(arg, ec)) {
        if (entry.is_regular_file() && language_for(entry.path())) files.push_back(entry.path());
      }
    } else if (language_for(arg)) {
      files.push_back(arg);
    } else {
      fmt::print(stderr, "{}: not a .sysml or .kerml file\n", arg.string());
      return 2;
    }
  }
  std::sort(files.begin(), files.end());
  bool ok = true;
  for (const auto& file : files) ok = summarise(file) && ok;
  return ok ? 0 : 1;
}
