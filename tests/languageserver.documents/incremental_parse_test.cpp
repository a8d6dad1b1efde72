// Random ranged edits applied to a document with a tree, each followed by an
// incremental parse, must leave the same text, line index and syntax tree as
// a fresh document and a fresh parse of the final text.

#include <radude/languageserver.documents/text_document.hpp>
#include <radude/tree_sitter/cursor.hpp>

#include <json_grammar.hpp>
#ifdef RADUDE_HAVE_SYSML_GRAMMAR
#include <radude/grammars/sysml.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace radude;
namespace fs = std::filesystem;

namespace {

struct LanguageInputs {
  std::string name;
  const TSLanguage* (*language)();
  std::vector<fs::path> files;
  int rounds;  // edit calls per file
};

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> files_under(const fs::path& dir, std::string_view extension) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file() && entry.path().extension() == extension) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

TextDocument fresh_document(std::string_view text) {
  return TextDocument(TextDocumentData{boost::urls::url("file:///x"), StringID("x"), 0, std::pmr::string(text), nullptr});
}

// Every node in document order with what identifies its shape.
std::vector<std::string> shape(const tree_sitter::Tree& tree) {
  std::vector<std::string> out;
  tree_sitter::TreeCursor cursor(tree.root_node());
  for (;;) {
    tree_sitter::Node n = cursor.current_node();
    out.push_back(fmt::format("{} {}-{} {}{}", n.type(), n.start_byte(), n.end_byte(), n.is_missing() ? "M" : "",
                              n.is_extra() ? "X" : ""));
    if (cursor.goto_first_child()) continue;
    while (!cursor.goto_next_sibling()) {
      if (!cursor.goto_parent()) return out;
    }
  }
}

class EditGenerator {
public:
  EditGenerator(uint32_t seed, std::string_view original) : rng_(seed), original_(original) {}

  std::string replacement() {
    static const char* pieces[] = {"\n", "\r\n", "\r", "\xC3\xA9", "\xF0\x9F\x98\x80", "{", "}", "[", "]",
                                   ";", " ", "\"", ",", "part def ", "x", "1"};
    switch (pick(4)) {
      case 0:
        return "";
      case 1: {
        if (original_.empty()) return "";
        size_t from = pick(original_.size());
        return std::string(original_.substr(from, pick(24)));
      }
      default: {
        std::string out;
        for (size_t i = 0, n = 1 + pick(3); i < n; ++i) out += pieces[pick(std::size(pieces))];
        return out;
      }
    }
  }

  template <class Tag>
  Range<Tag> range(const TextDocument& doc) {
    auto position = [&] {
      return Position<Tag>{pick(doc.line_count() + 1), pick(pick(4) == 0 ? 200 : 30)};
    };
    Range<Tag> r{position(), position()};
    if (pick(3) == 0) r.end = Position<Tag>{r.start.line, r.start.character + pick(6)};
    return r;
  }

  uint64_t pick(uint64_t n) { return n == 0 ? 0 : std::uniform_int_distribution<uint64_t>(0, n - 1)(rng_); }

private:
  std::mt19937 rng_;
  std::string_view original_;
};

// Applies one random update call (one to three edits in one encoding, rarely
// with a whole-text replacement) to `doc`, and the same edits to `expected`
// through offsets taken from a fresh document of the expected text.
template <class Tag>
void random_update(EditGenerator& gen, TextDocument& doc, std::string& expected, std::vector<std::string>& texts) {
  std::vector<TextDocumentEdit<Tag>> edits;
  size_t count = 1 + gen.pick(3);
  texts.clear();
  texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    texts.push_back(gen.replacement());
    TextDocumentEdit<Tag> edit{texts.back(), std::nullopt};
    if (gen.pick(25) != 0) edit.range = gen.range<Tag>(fresh_document(expected));
    edits.push_back(edit);
    if (edit.range) {
      TextDocument oracle = fresh_document(expected);
      Range<Tag> r = ordered(*edit.range);
      uint64_t b = oracle.offset_at(r.start), c = oracle.offset_at(r.end);
      expected.replace(b, c - b, edit.text);
    } else {
      expected.assign(edit.text);
    }
  }
  doc.update(std::span<const TextDocumentEdit<Tag>>(edits));
}

void run_random_edits(const LanguageInputs& inputs) {
  ASSERT_FALSE(inputs.files.empty()) << "no inputs for " << inputs.name;
  tree_sitter::Parser parser;
  ASSERT_TRUE(parser.set_language(inputs.language()));
  uint32_t seed = 1;
  for (const fs::path& file : inputs.files) {
    SCOPED_TRACE(file.string());
    std::string original = read_file(file);
    std::string expected = original;
    TextDocument doc = fresh_document(original);
    ASSERT_TRUE(doc.parse(parser));
    EditGenerator gen(seed++, original);
    std::vector<std::string> texts;
    for (int round = 0; round < inputs.rounds; ++round) {
      SCOPED_TRACE(round);
      switch (gen.pick(3)) {
        case 0: random_update<Utf8Tag>(gen, doc, expected, texts); break;
        case 1: random_update<Utf16Tag>(gen, doc, expected, texts); break;
        default: random_update<Utf32Tag>(gen, doc, expected, texts); break;
      }
      ASSERT_EQ(doc.text(), expected);
      TextDocument fresh = fresh_document(expected);
      ASSERT_TRUE(std::equal(doc.line_offsets().begin(), doc.line_offsets().end(), fresh.line_offsets().begin(),
                             fresh.line_offsets().end()));
      // Parse incrementally after some of the calls only, so that the tree
      // also has to follow several update calls in a row.
      if (gen.pick(2) == 0 || round + 1 == inputs.rounds) {
        const tree_sitter::Tree* incremental = doc.parse(parser);
        ASSERT_NE(incremental, nullptr);
        std::optional<tree_sitter::Tree> scratch = parser.parse_string(expected);
        ASSERT_TRUE(scratch);
        ASSERT_EQ(shape(*incremental), shape(*scratch));
      }
    }
  }
}

TEST(IncrementalParse, RandomEditsMatchAFreshParseJson) {
  fs::path deps = RADUDE_DEPS_DIR;
  LanguageInputs inputs{"json", tree_sitter_json, {}, 40};
  for (const char* dir : {"tree-sitter-json-0.24.8", "tree-sitter-0.25.1"}) {
    auto files = files_under(deps / dir, ".json");
    inputs.files.insert(inputs.files.end(), files.begin(), files.end());
  }
  run_random_edits(inputs);
}

#ifdef RADUDE_HAVE_SYSML_GRAMMAR
TEST(IncrementalParse, RandomEditsMatchAFreshParseSysml) {
  LanguageInputs inputs{"sysml", tree_sitter_sysml, files_under(fs::path(RADUDE_SHARED_DIR) / "corpus", ".sysml"), 15};
  run_random_edits(inputs);
}
#endif

}  // namespace
