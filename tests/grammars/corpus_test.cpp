// Every KerML and SysML file of the standard library and of the corpus of
// real models parses without an ERROR or MISSING node.

#include "grammar_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace radude::grammar_tests {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<fs::path> model_files(const std::string &extension) {
  std::vector<fs::path> files;
  for (const char *dir : {"stdlib/sysml.library", "corpus"}) {
    fs::path root = fs::path(RADUDE_SHARED_DIR) / dir;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
      if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void expect_all_parse(Lang lang, const std::string &extension, size_t at_least) {
  auto files = model_files(extension);
  ASSERT_GE(files.size(), at_least) << "the shared model files were not found";
  auto parser = make_parser(lang);
  for (const auto &file : files) {
    std::string text = read_file(file);
    TreePtr tree = parse(parser.get(), text);
    ASSERT_NE(tree, nullptr) << file;
    TSNode root = ts_tree_root_node(tree.get());
    EXPECT_STREQ(ts_node_type(root), "Namespace") << file;
    if (auto error = first_error(root)) {
      TSPoint at = ts_node_start_point(*error);
      ADD_FAILURE() << file.string() << ":" << at.row + 1 << ":" << at.column + 1 << ": "
                    << (ts_node_is_missing(*error) ? "missing " : "syntax error at ") << ts_node_type(*error);
    }
  }
}

TEST(CorpusTest, EveryKermlFileParsesWithoutErrors) { expect_all_parse(Lang::kerml, ".kerml", 30); }

TEST(CorpusTest, EverySysmlFileParsesWithoutErrors) { expect_all_parse(Lang::sysml, ".sysml", 200); }

}  // namespace
}  // namespace radude::grammar_tests
