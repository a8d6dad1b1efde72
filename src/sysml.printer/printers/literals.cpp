// Literal expressions.
#include "printers.hpp"

#include <radude/sysml.model/names.hpp>

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace radude::sysml::printers {

CommandRef<> print_literal_string(ModelPrinterContext& ctx, const LiteralString& literal) {
  pprinter::Doc& doc = ctx.doc();
  const std::string_view value = literal.value();
  const auto node = literal.cst_node();
  if (node && value.find_first_of("\n\r") != std::string_view::npos) {
    // A multi-line string keeps its author's line breaks and escapes.
    const std::string_view source = ctx.source_of(*node);
    std::string_view inner = source;
    if (inner.size() >= 2 && inner.front() == '"') inner = inner.substr(1, inner.size() - 2);
    std::string unescaped;
    unescape(unescaped, inner);
    if (unescaped == value) return doc.text_lines(source);
  }
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  write_escaped(out, value, EscapeMode::String);
  out.push_back('"');
  return doc.text(out);
}

CommandRef<> print_literal_rational(ModelPrinterContext& ctx, const LiteralRational& literal) {
  pprinter::Doc& doc = ctx.doc();
  const double value = literal.value();
  if (const auto node = literal.cst_node()) {
    const std::string_view source = ctx.source_of(*node);
    double parsed = 0;
    const auto [end, error] = std::from_chars(source.data(), source.data() + source.size(), parsed);
    if (error == std::errc() && end == source.data() + source.size() &&
        std::fabs(parsed - value) <= std::ldexp(1.0, -52))
      return doc.text(source);
  }
  switch (ctx.printer().format().synth.literal_real) {
    case conf::FloatFormat::exp: return doc.text(fmt::format("{:e}", value));
    case conf::FloatFormat::prec: return doc.text(fmt::format("{:g}", value));
    default: return doc.text(fmt::format("{}", value));
  }
}

CommandRef<> print_literal_integer(ModelPrinterContext& ctx, const LiteralInteger& literal) {
  return ctx.doc().text(fmt::format("{:d}", literal.value()));
}

}  // namespace radude::sysml::printers
