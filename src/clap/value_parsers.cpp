// Parsers of booleans, integers, reals, paths and patterns.
#include <radude/clap/value_parsers.hpp>

namespace radude::clap {
namespace {

std::string_view format_name(std::chars_format format) {
  switch (format) {
    case std::chars_format::scientific: return "scientific";
    case std::chars_format::fixed: return "fixed";
    case std::chars_format::general: return "general";
    case std::chars_format::hex: return "hex";
  }
  return "";
}

bool strip_prefix(std::string_view& text, std::string_view lower, std::string_view upper) {
  if (text.starts_with(lower) || text.starts_with(upper)) {
    text.remove_prefix(lower.size());
    return true;
  }
  return false;
}

}  // namespace

unsigned integer_base(std::string_view& text, IntegerBase base) noexcept {
  if ((base & explicit_base) != 0) {
    const auto radix = static_cast<unsigned>(base & 0xFFFFFFFFu);
    if (radix == 16) strip_prefix(text, "0x", "0X");
    else if (radix == 8) strip_prefix(text, "0", "0");
    else if (radix == 2) strip_prefix(text, "0b", "0B");
    return radix;
  }
  if (text.size() > 1 && strip_prefix(text, "0b", "0B")) return 2;
  if (text.size() > 1 && strip_prefix(text, "0x", "0X")) return 16;
  if (strip_prefix(text, "0", "0")) return 8;
  return 10;
}

std::string integer_error(std::string_view text, unsigned base, std::errc error, bool is_unsigned, std::int64_t lower,
                          std::uint64_t upper) {
  std::string message = fmt::format("could not parse `{}` as base `{}` integral: ", text, base);
  const bool negative = text.starts_with('-');
  if (error == std::errc::result_out_of_range) {
    message += negative ? fmt::format("value smaller than minimum of {}", lower)
                        : fmt::format("value larger than maximum of {}", upper);
  } else if (error == std::errc::invalid_argument) {
    message += is_unsigned && negative ? "expected non-negative value" : "invalid value";
  } else if (error == std::errc::argument_out_of_domain) {
    message += "did not consume all input";
  } else {
    message += "unknown error";
  }
  return message;
}

radude::expected<double, std::string> parse_floating(std::string_view text, std::chars_format format, double lower,
                                                     double upper) {
  std::string_view digits = text;
  if ((format & std::chars_format::hex) == std::chars_format::hex) {
    if (strip_prefix(digits, "0x", "0X") || format == std::chars_format::hex) {
      format = std::chars_format::hex;
    } else {
      format = format & ~std::chars_format::hex;
    }
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
  if (ec == std::errc() && end == digits.data() + digits.size()) return value;
  std::string message = fmt::format("could not parse `{}` as a {} floating point: ", text, format_name(format));
  if (ec == std::errc::result_out_of_range) {
    message += text.starts_with('-') ? fmt::format("value smaller than minimum of {}", lower)
                                     : fmt::format("value larger than maximum of {}", upper);
  } else if (ec == std::errc::invalid_argument) {
    message += "invalid value";
  } else if (ec == std::errc()) {
    message += "did not consume all input";
  } else {
    message += "unknown error";
  }
  return radude::unexpected(std::move(message));
}

detail::ActionResult argument<bool>::parse(const detail::ActionInput& input, bool& target, bool preset) {
  if (input.value == input.token) {
    target = preset;
  } else if (input.value == "true") {
    target = true;
  } else if (input.value == "false") {
    target = false;
  } else {
    target = preset;
  }
  return {};
}

detail::ActionResult argument<std::optional<std::filesystem::path>>::parse(
    const detail::ActionInput& input, std::optional<std::filesystem::path>& target) {
  target.reset();
  target.emplace(std::u8string_view(reinterpret_cast<const char8_t*>(input.value.data()), input.value.size()));
  return {};
}

detail::ActionResult argument<std::optional<std::filesystem::path>>::parse_wide(
    const detail::ActionInput& input, std::optional<std::filesystem::path>& target) {
  target.reset();
  target.emplace(input.wide_value);
  return {};
}

void argument<std::optional<std::filesystem::path>>::describe(detail::DescribeSink& sink,
                                                              const std::optional<std::filesystem::path>& value) {
  if (value) sink.default_("{}", value->string());
}

detail::ActionResult argument<std::vector<fs::PathPattern>>::parse(const detail::ActionInput& input,
                                                                   std::vector<fs::PathPattern>& target) {
  auto parsed = fs::parse_path_pattern(input.value, false);
  if (!parsed) return radude::unexpected(parsed.error());
  target.push_back(std::move(*parsed));
  return {};
}

void argument<std::vector<fs::PathPattern>>::describe(detail::DescribeSink& sink,
                                                      const std::vector<fs::PathPattern>& value) {
  if (value.empty()) return;
  std::vector<std::string> texts;
  for (const auto& entry : value) {
    if (const auto* path = std::get_if<std::filesystem::path>(&entry)) texts.push_back(path->string());
    else texts.push_back(fmt::format("{}", std::get<fs::GlobPattern>(entry)));
  }
  sink.default_("{}", fmt::join(texts, ", "));
}

}  // namespace radude::clap
