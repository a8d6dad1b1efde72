#pragma once
// Models built from snippets, and one-call printing of what a test builds.
#include <radude/pprinter/print.hpp>
#include <radude/sysml.parser/model_builder.hpp>
#include <radude/sysml.printer/element_printing.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace radude::sysml::testing {

struct Parsed {
  std::string text;
  basic_shared_document_t handle;

  GeneratedDocument& document() const { return static_cast<GeneratedDocument&>(*handle.document); }

  // The n-th element (in pool order) whose kind is `kind` or a subtype.
  const Element* find(Types kind, std::size_t n = 0) const {
    const Element* found = nullptr;
    document().for_each_of_subtype(kind, [&](const Element& e) {
      if (found == nullptr && n-- == 0) found = &e;
    });
    return found;
  }
};

inline Parsed parse(std::string text, ModelLanguage language = ModelLanguage::SysML) {
  Parsed parsed{std::move(text), {}};
  std::vector<Diagnostic> diagnostics;
  SourceFileBuildOptions options{collecting_reporter(diagnostics), true};
  parsed.handle = parse_string_st(parsed.text, language, std::move(options));
  return parsed;
}

inline pprinter::PrinterConfig layout(std::uint32_t width = 100) {
  pprinter::PrinterConfig config;
  config.line_width = width;
  config.add_final_newline = false;
  return config;
}

inline std::string lay_out(const pprinter::CommandRef<>& root, pprinter::PrinterConfig config = layout()) {
  auto printer = pprinter::Printer::create();
  return pprinter::Printer::print(printer, root, config).str();
}

}  // namespace radude::sysml::testing
