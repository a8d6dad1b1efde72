#pragma once
// Shared helpers of the printing tests: texts as commands and a one-call print.
#include <radude/pprinter/pprinter.hpp>

#include <string>
#include <vector>

namespace radude::pprinter::testing {

inline std::string print_text(const CommandRef<>& root, PrinterConfig config = {}, PrintStart start = {}) {
  static thread_local std::unique_ptr<Printer> printer = Printer::create();
  return Printer::print(printer, root, config, start).str();
}

inline PrinterConfig width(std::uint32_t columns) {
  PrinterConfig config;
  config.line_width = columns;
  config.add_final_newline = false;
  return config;
}

}  // namespace radude::pprinter::testing
