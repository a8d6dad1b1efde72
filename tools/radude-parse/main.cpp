// Parses .sysml and .kerml files (or every such file below a directory) and
// prints one summary line per file, followed by the syntax errors the
// document layer reports while building the file, in the diagnostics' own
// text form (position, message and the source line they point at).
// Exits with status 1 when any file has a syntax error or cannot be read.
#include <radude/basic_parser/diagnostic.hpp>
#include <radude/sysml.parser/model_builder.hpp>
#include <radude/tree_sitter/cursor.hpp>

#include <fmt/core.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
namespace ts = tree_sitter;
using radude::sysml::ModelLanguage;

namespace {

// The code the document layer gives the diagnostics of text the grammar rejects.
constexpr std::string_view kSyntaxErrorCode = "syntax-error";

std::optional<ModelLanguage> language_for(const fs::path& path) {
  if (path.extension() == ".sysml") return ModelLanguage::SysML;
  if (path.extension() == ".kerml") return ModelLanguage::KerML;
  return std::nullopt;
}

// The named nodes of the tree, not counting what lies inside ERROR and
// MISSING nodes (those stand for text the grammar did not take).
unsigned count_named_nodes(const ts::Node& root) {
  unsigned count = 0;
  ts::TreeCursor cursor(root);
  for (bool more = true; more;) {
    const ts::Node node = cursor.current_node();
    if (node.is_named()) ++count;
    if (!node.is_error() && !node.is_missing() && cursor.goto_first_child()) continue;
    while (!cursor.goto_next_sibling()) {
      if (!cursor.goto_parent()) {
        more = false;
        break;
      }
    }
  }
  return count;
}

bool summarise(const fs::path& path, ModelLanguage language) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fmt::print("{}: cannot be read\n", path.string());
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();

  std::vector<radude::Diagnostic> diagnostics;
  radude::basic_shared_document_t handle;
  const radude::SyntaxTables* parsed = nullptr;
  try {
    handle = radude::sysml::parse_string_st(text, language, {radude::collecting_reporter(diagnostics)});
    parsed = handle.document->parse_result();
  } catch (const std::bad_optional_access&) {
    // How the document layer signals a parse that gave no tree.
  }
  if (!parsed) {
    fmt::print("{}: the parser gave no tree\n", path.string());
    return false;
  }
  std::erase_if(diagnostics, [](const radude::Diagnostic& d) { return d.code_text() != kSyntaxErrorCode; });
  // In the order of the text, as a reader goes through the file.
  std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const radude::Diagnostic& a, const radude::Diagnostic& b) {
    return a.segment.offset < b.segment.offset;
  });

  const ts::Node root = parsed->tree.root_node();
  const auto lines = std::count(text.begin(), text.end(), '\n') + (text.empty() || text.back() == '\n' ? 0 : 1);
  fmt::print("{}: {}, {} lines, {} top-level elements, {} syntax nodes, {}\n", path.string(),
             language == ModelLanguage::SysML ? "SysML" : "KerML", lines, root.named_child_count(),
             count_named_nodes(root),
             diagnostics.empty() ? std::string("no syntax errors") : fmt::format("{} syntax errors", diagnostics.size()));
  if (!diagnostics.empty()) {
    radude::DiagnosticFormatOptions style;
    style.draw_tree = radude::TreeDrawing::No;
    fmt::memory_buffer out;
    radude::format_diagnostics(out, diagnostics, {text, path.string(), {}}, style);
    fmt::print("{}", std::string_view(out.data(), out.size()));
  }
  return diagnostics.empty();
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
  for (const auto& file : files) ok = summarise(file, *language_for(file)) && ok;
  return ok ? 0 : 1;
}
