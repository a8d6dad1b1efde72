// grammargen: compiles a grammar (grammar.js or grammar.json) into parser.c.
//
//   grammargen generate GRAMMAR -o DIR [--unicode-dir DIR] [--stats]
//
// A grammar.js is first evaluated by node with our DSL (dsl.js) into
// DIR/grammar.json; a grammar.json is copied there as is. The runtime headers
// parser.c includes are written into DIR/tree_sitter/, so that
// `cc -c DIR/parser.c -I DIR` needs nothing else.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "generate.h"
#include "runtime_headers.h"

extern char **environ;

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: grammargen generate GRAMMAR -o DIR [--unicode-dir DIR] [--stats]\n";
  return 2;
}

bool run_node(const std::string &grammar_js, const std::string &out_json) {
  std::string dsl = GRAMMARGEN_DSL_JS;
  std::vector<std::string> args = {"node", dsl, grammar_js, "-o", out_json};
  std::vector<char *> argv;
  for (auto &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "node", nullptr, nullptr, argv.data(), environ) != 0) {
    std::cerr << "grammargen: cannot run node\n";
    return false;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// FNV-1a, 64 bits, as hex.
std::string content_hash(const std::string &data) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : data) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The generator's own executable, so that a new generator makes new parsers.
std::string read_self() {
  std::ifstream in("/proc/self/exe", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || std::string(argv[1]) != "generate") return usage();
  std::string grammar, out_dir, unicode_dir;
  bool stats = false;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) out_dir = argv[++i];
    else if (a == "--unicode-dir" && i + 1 < argc) unicode_dir = argv[++i];
    else if (a == "--stats") stats = true;
    else if (grammar.empty()) grammar = a;
    else return usage();
  }
  if (grammar.empty() || out_dir.empty()) return usage();
  if (unicode_dir.empty()) {
    const char *deps = std::getenv("RADUDE_DEPS_DIR");
    unicode_dir = deps && *deps ? std::string(deps) + "/unicode-15.1.0" : GRAMMARGEN_UNICODE_DIR;
  }
  fs::create_directories(out_dir);
  std::string json_path = (fs::path(out_dir) / "grammar.json").string();
  if (grammar.ends_with(".js")) {
    if (!run_node(grammar, json_path)) {
      std::cerr << "grammargen: evaluating " << grammar << " failed\n";
      return 1;
    }
  } else if (fs::absolute(grammar) != fs::absolute(json_path)) {
    fs::copy_file(grammar, json_path, fs::copy_options::overwrite_existing);
  }
  std::ifstream in(json_path);
  if (!in) {
    std::cerr << "grammargen: cannot read " << json_path << "\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  // The version comes from tree-sitter.json beside grammar.js (or beside
  // the src/ directory that holds a grammar.json).
  grammargen::Version version;
  fs::path grammar_dir = fs::absolute(grammar).parent_path();
  for (const fs::path &dir : {grammar_dir, grammar_dir.parent_path()}) {
    std::ifstream meta(dir / "tree-sitter.json");
    if (!meta) continue;
    std::stringstream m;
    m << meta.rdbuf();
    version = grammargen::read_version(m.str());
    break;
  }
  try {
    grammargen::write_runtime_headers(out_dir);
  } catch (const fs::filesystem_error &e) {
    std::cerr << "grammargen: cannot write the runtime headers into " << out_dir << ": " << e.what() << "\n";
    return 1;
  }
  // A parser made from the same grammar by the same generator is kept: the
  // hash of both is stored beside it.
  std::string out_path = (fs::path(out_dir) / "parser.c").string();
  std::string hash_path = (fs::path(out_dir) / "parser.c.hash").string();
  std::string hash = content_hash(text.str() + read_self() + std::to_string(version.major) + "." +
                                  std::to_string(version.minor) + "." + std::to_string(version.patch));
  {
    std::ifstream old_hash(hash_path);
    std::string previous;
    if (!stats && old_hash >> previous && previous == hash && fs::exists(out_path)) {
      fs::last_write_time(out_path, fs::file_time_type::clock::now());
      return 0;
    }
  }
  auto start = std::chrono::steady_clock::now();
  try {
    grammargen::GenerateResult result = grammargen::generate(text.str(), unicode_dir, version);
    std::string tmp = out_path + ".tmp";
    {
      std::ofstream out(tmp, std::ios::binary);
      out << result.parser_c;
    }
    fs::rename(tmp, out_path);
    std::ofstream(hash_path) << hash << "\n";
    if (stats) {
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::cerr << "states " << result.stats.state_count << " large " << result.stats.large_state_count
                << " lex_states " << result.stats.lex_state_count << " symbols " << result.stats.symbol_count
                << " seconds " << secs << "\n";
    }
  } catch (const grammargen::GrammarError &e) {
    std::cerr << "grammargen: " << grammar << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
