// Every file of the standard library and the corpus printed back: the text
// reads back to the same model, with every note of the source kept once,
// and printing that text again changes nothing.
#include "printer_test_support.hpp"

#include <radude/sysml.model/sexpr.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace radude::sysml::testing {
namespace {


std::size_t count_notes(const Parsed& parsed) {
  std::size_t notes = 0;
  parsed.document().for_each_of_subtype(Types::Element, [&](const Element& e) { notes += e.comments().size(); });
  if (const SyntaxTables* tables = parsed.document().parse_result())
    for (const ReferenceEntry& reference : tables->references) notes += reference.comments.column<0>().size();
  return notes;
}

std::string format(const Parsed& parsed, ModelLanguage language, conf::FormatOptions options = {}) {
  ModelPrinterConfig config{false, {}, std::move(options)};
  ModelPrinter printer =
      language == ModelLanguage::SysML ? ModelPrinter::sysml(std::move(config)) : ModelPrinter::kerml(std::move(config));
  ModelPrinterContext ctx = printer.bind(pprinter::Doc(), parsed.text);
  return lay_out(print_element(*parsed.document().root(), ctx), pprinter::PrinterConfig{});
}

TEST(Library, EveryFilePrintsBackToTheSameModel) {
  std::vector<std::filesystem::path> files;
  for (const char* dir : {"stdlib", "corpus"}) {
    const auto root = std::filesystem::path(RADUDE_SHARED_DIR) / dir;
    if (!std::filesystem::exists(root)) GTEST_SKIP() << "no " << root;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (extension == ".sysml" || extension == ".kerml") files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto language = path.extension() == ".sysml" ? ModelLanguage::SysML : ModelLanguage::KerML;
    const Parsed original = parse(text.str(), language);
    // Without the closing notes that packages gain, the notes are those of the source.
    conf::FormatOptions no_closing_notes;
    no_closing_notes.package_closing_note = false;
    std::string plain;
    ASSERT_NO_THROW(plain = format(original, language, no_closing_notes));
    const Parsed reread = parse(plain, language);
    EXPECT_EQ(write_sexp(*reread.document().root()), write_sexp(*original.document().root()));
    EXPECT_EQ(count_notes(reread), count_notes(original));

    std::string once;
    ASSERT_NO_THROW(once = format(original, language));
    const Parsed again = parse(once, language);
    EXPECT_EQ(write_sexp(*again.document().root()), write_sexp(*original.document().root()));
    EXPECT_EQ(format(again, language), once);
  }
}

}  // namespace
}  // namespace radude::sysml::testing
