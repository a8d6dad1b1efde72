// Formatting rewrites users' files: every real model, printed back at a wide
// and at a narrow line width, must read back without syntax errors into the
// same model.
#include "printer_test_support.hpp"

#include <radude/sysml.model/sexpr.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace radude::sysml::testing {
namespace {

namespace fs = std::filesystem;

std::string print_model(const Parsed& parsed, ModelLanguage language, std::uint32_t width) {
  ModelPrinter printer =
      language == ModelLanguage::SysML ? ModelPrinter::sysml({false, {}, {}}) : ModelPrinter::kerml({false, {}, {}});
  ModelPrinterContext ctx = printer.bind(pprinter::Doc(), parsed.text);
  const auto root = print_element(*parsed.document().root(), ctx);
  return lay_out(root, layout(width));
}

std::string dump(const Parsed& parsed) { return write_sexp(*parsed.document().root(), {2, true, true}); }

std::vector<fs::path> model_files() {
  std::vector<fs::path> out;
  const fs::path shared(RADUDE_SHARED_DIR);
  for (const auto& root : {shared / "stdlib" / "sysml.library", shared / "corpus"}) {
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const auto extension = entry.path().extension();
      if (entry.is_regular_file() && (extension == ".sysml" || extension == ".kerml")) out.push_back(entry.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FormattingPreservesModels, LibraryAndCorpusReadBackUnchanged) {
  const auto files = model_files();
  if (files.empty()) GTEST_SKIP() << "missing shared inputs";
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    const ModelLanguage language = path.extension() == ".kerml" ? ModelLanguage::KerML : ModelLanguage::SysML;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const Parsed original = parse(text.str(), language);
    ASSERT_TRUE(original.document().syntax_errors().empty());
    const std::string expected = dump(original);
    for (const std::uint32_t width : {100u, 40u}) {
      const std::string printed = print_model(original, language, width);
      const Parsed again = parse(printed, language);
      EXPECT_TRUE(again.document().syntax_errors().empty()) << "width " << width << ":\n" << printed;
      EXPECT_EQ(dump(again), expected) << "width " << width;
    }
  }
}

}  // namespace
}  // namespace radude::sysml::testing
