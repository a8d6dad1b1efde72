// The error record of the TOML layer and its rendering.
#include <radude/sysml.conf/toml.hpp>

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace radude::toml {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

Error make(ErrorKind kind, const ErrorLocation& location) { return Error{std::move(kind), location.region()}; }

bool has_location(const ::toml::source_region& region) noexcept {
  return region.path != nullptr || region.end.line != 0 || region.end.column != 0;
}

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && text ? std::string(text.get()) : std::string(name);
}

void append_exception(fmt::detail::buffer<char>& out, const std::exception_ptr& exception) {
  std::string type = "exception";
  std::string what;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& caught) {
    type = demangle(typeid(caught).name());
    what = caught.what();
  } catch (...) {
    if (const std::type_info* info = abi::__cxa_current_exception_type()) type = demangle(info->name());
  }
  fmt::format_to(fmt::appender(out), "unexpected {}: {}", type, what);
}

}  // namespace

Error type_error(::toml::node_type expected, ::toml::node_type actual, ErrorLocation location) {
  return make(ErrorKind(std::in_place_index<1>, TypeMismatch{expected, actual}), location);
}

Error message_error(std::string_view text, ErrorLocation location) {
  return make(ErrorKind(std::in_place_index<0>, text), location);
}

Error value_error(std::span<const std::string_view> expected, ErrorLocation location) {
  return make(ErrorKind(std::in_place_index<2>, UnexpectedValue{expected}), location);
}

Error code_error(std::error_code code, ErrorLocation location) {
  return make(ErrorKind(std::in_place_index<3>, code), location);
}

Error exception_error(std::exception_ptr exception, ErrorLocation location) {
  if (!has_location(location.region())) std::rethrow_exception(exception);
  return make(ErrorKind(std::in_place_index<4>, std::move(exception)), location);
}

std::string_view type_name(::toml::node_type type) noexcept {
  static constexpr std::array<std::string_view, 10> names{
      "none", "table", "array", "string", "integer", "floating-point", "boolean", "date", "time", "date-time"};
  const auto index = static_cast<std::size_t>(type);
  return index < names.size() ? names[index] : "none";
}

void format_error(fmt::detail::buffer<char>& out, const Error& error) {
  auto it = fmt::appender(out);
  fmt::format_to(it, "[error] ");
  std::visit(Overloaded{
                 [&](std::string_view text) { out.append(text.data(), text.data() + text.size()); },
                 [&](const TypeMismatch& mismatch) {
                   fmt::format_to(it, "unexpected type: expected `{}` but got `{}`", type_name(mismatch.expected),
                                  type_name(mismatch.actual));
                 },
                 [&](const UnexpectedValue& value) {
                   fmt::format_to(it, "unexpected value: expected one of `{}`", fmt::join(value.expected, "`, `"));
                 },
                 [&](const std::error_code& code) {
                   std::ostringstream name;
                   name << code;
                   fmt::format_to(it, "unexpected error {}: {}", name.str(), code.message());
                 },
                 [&](const std::exception_ptr& exception) { append_exception(out, exception); },
             },
             error.kind);
  const auto& source = error.source;
  if (has_location(source)) {
    fmt::format_to(it, "\n --> {}:{}:{}", source.path ? std::string_view(*source.path) : std::string_view("<source>"),
                   source.begin.line, source.begin.column);
  }
}

std::string to_string(const Error& error) {
  fmt::basic_memory_buffer<char, 500> text;
  format_error(text, error);
  return std::string(text.data(), text.size());
}

bool is_not_found(const Error& error) noexcept {
  const auto* code = std::get_if<std::error_code>(&error.kind);
  return code != nullptr && *code == std::errc::no_such_file_or_directory;
}

}  // namespace radude::toml
